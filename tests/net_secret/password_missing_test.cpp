// This process cannot load libsecret: dlopen is interposed here and refuses
// that one library, as on a desktop without it.
#include <dlfcn.h>

#include <cstring>

#include <gtest/gtest.h>

#include "net/password_store.h"
#include "secret_tool.h"

extern "C" void* dlopen(const char* file, int mode) {
  using DLOPEN = void* (*)(const char*, int);
  static DLOPEN real = reinterpret_cast<DLOPEN>(dlsym(RTLD_NEXT, "dlopen"));
  if (file && std::strstr(file, "libsecret")) return nullptr;
  return real(file, mode);
}

TEST(PasswordStoreMissing, IsOffAndStoresNothing) {
  ASSERT_TRUE(y3d_test::unlock_keyring());
  EXPECT_FALSE(y3d::password_store_ready());
  EXPECT_FALSE(y3d::store_password("Ann", "hunter2"));
  EXPECT_EQ(y3d_test::stored_secret(), "");
  EXPECT_EQ(y3d::lookup_password("Ann"), "");
  y3d::clear_password();
  // The load is not retried on later calls.
  EXPECT_FALSE(y3d::password_store_ready());
}
