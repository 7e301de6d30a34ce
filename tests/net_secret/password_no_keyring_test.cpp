// A session bus on which no keyring was ever unlocked: the other store
// tests unlock one, and an unlocked keyring stays for the bus's life, so
// this one runs in a process and on a bus of its own.
#include <gtest/gtest.h>

#include "net/password_store.h"
#include "secret_tool.h"

// No keyring was unlocked on this bus: the store has no collection to put the
// item in, and says so instead of pretending it saved the password.
TEST(PasswordStoreNoKeyring, StoreReportsFailure) {
  ASSERT_TRUE(y3d_test::keep_prompts_off_screen());
  ASSERT_TRUE(y3d::password_store_ready());
  EXPECT_FALSE(y3d::store_password("Ann", "hunter2"));
  EXPECT_EQ(y3d::lookup_password("Ann"), "");
  y3d::clear_password();
}
