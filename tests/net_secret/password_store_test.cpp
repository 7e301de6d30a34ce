/*
 * Passwords go through the store into a real keyring, and secret-tool reads them back as a
 * separate client. One item holds the name, a line feed and the password. The keyring outlasts a
 * single test, so items left in it are visible to the next one.
 */
#include "net/password_store.h"

#include <gtest/gtest.h>

#include "secret_tool.h"

using y3d_test::run_output;
using y3d_test::stored_secret;

TEST(PasswordStore, StoresFindsForSameNameOnlyAndClears) {
  ASSERT_TRUE(y3d_test::unlock_keyring());
  ASSERT_TRUE(y3d::password_store_ready());

  EXPECT_TRUE(y3d::store_password("Ann", "hunter2"));
  EXPECT_EQ(stored_secret(), "Ann\nhunter2");
  std::string items = run_output("secret-tool search --all program yorvane");
  EXPECT_NE(items.find("label = Yorvane"), std::string::npos) << items;
  EXPECT_NE(items.find("com.yorvane.Yorvane.Password"), std::string::npos) << items;

  // The whole name must match, ignoring case: "An" finds nothing although "Ann" begins with it.
  struct CASE {
    const char* name;
    const char* answer;
  } cases[] = {{"Ann", "hunter2"}, {"ANN", "hunter2"}, {"ann", "hunter2"},
               {"Bob", ""},        {"An", ""},         {"", ""}};
  for (const CASE& c : cases) EXPECT_EQ(y3d::lookup_password(c.name), c.answer) << c.name;

  y3d::clear_password();
  EXPECT_EQ(stored_secret(), "");
  EXPECT_EQ(y3d::lookup_password("Ann"), "");
}

TEST(PasswordStore, SecondCharacterReplacesFirstAndLineFeedsSurvive) {
  ASSERT_TRUE(y3d_test::unlock_keyring());
  ASSERT_TRUE(y3d::store_password("Ann", "first"));
  ASSERT_TRUE(y3d::store_password("Bob", "two\nlines\n"));
  // Only the first line feed separates name from password; later ones, even a trailing one, belong
  // to the password.
  EXPECT_EQ(y3d::lookup_password("bob"), "two\nlines\n");
  EXPECT_EQ(y3d::lookup_password("Ann"), "");
  // One item, not two: the store replaced it.
  std::string items = run_output("secret-tool search --all program yorvane");
  size_t count = 0;
  for (size_t at = items.find("label = "); at != std::string::npos; at = items.find("label = ", at + 1))
    ++count;
  EXPECT_EQ(count, 1u) << items;
  y3d::clear_password();
}

TEST(PasswordStore, SecretWithoutLineFeedAnswersNothing) {
  ASSERT_TRUE(y3d_test::unlock_keyring());
  // Stays -1 if the pipe cannot be opened, which fails the check below.
  int status = -1;
  // The sh -c wrapper puts the whole pipeline under run_output's env prefix.
  run_output("sh -c 'printf Ann | secret-tool store --label=Yorvane program yorvane'", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(y3d::lookup_password("Ann"), "");
  EXPECT_EQ(y3d::lookup_password(""), "");
}
