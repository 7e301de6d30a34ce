// This process cannot load libdbus by name: dlopen is interposed here and
// refuses that one library, as on a desktop without it.
#include <dlfcn.h>

#include <cstring>

#include <gtest/gtest.h>

#include "a11y/a11y_bridge.h"
#include "a11y_session.h"
#include "ui/ui_access.h"

using namespace a11y_test;

extern "C" void* dlopen(const char* file, int mode) {
  using DLOPEN = void* (*)(const char*, int);
  static DLOPEN real = reinterpret_cast<DLOPEN>(dlsym(RTLD_NEXT, "dlopen"));
  if (file && std::strstr(file, "libdbus")) return nullptr;
  return real(file, mode);
}

TEST(A11yMissing, StaysOffSilentlyAndAnnouncementsDoNotPileUp) {
  set_accessibility(true);
  const std::string address = accessibility_bus();
  ASSERT_FALSE(address.empty());
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  y3d::start_a11y(nullptr);
  for (int pass = 0; pass < 40; pass++) {
    for (const char* text : {"One", "Two", "Three"}) y3d::ui_announce(text);
    y3d::pump_a11y();
    // Every pass takes the whole queue, so none is left for the next.
    std::string left;
    ASSERT_FALSE(y3d::ui_take_announcement(&left)) << left;
  }
  y3d::stop_a11y();
  y3d::start_a11y(nullptr);
  y3d::pump_a11y();
  y3d::stop_a11y();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(registry_children(address), "(@a(so) [],)\n");
}
