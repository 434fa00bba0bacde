/*
 * Tests the keychain helpers that add, read and delete a password stored under a service name, and
 * the console line each failure writes. giveTheUserAKeychain must come first for any operation to
 * succeed; without it every call fails, logs its own line and answers false, empty or nothing.
 * console() returns the lines logged so far and clearJournal empties them between steps, and
 * storedPassword reads the store directly, with nullopt meaning no item.
 */
#include "settings/KeychainStore.h"

#include "tests/support/SettingsVolume.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using testsupport::SettingsVolumeTest;

class KeychainStoreTest : public SettingsVolumeTest {};

// A missing item reads as empty text, with one retrieve error line and no other signal.
TEST_F(KeychainStoreTest, AMissingItemReadsAsEmptyWithOneConsoleLine) {
  giveTheUserAKeychain();
  EXPECT_EQ(settings::getKeychainPassword("Varnolt"), "");
  EXPECT_THAT(console(),
              ElementsAre("Keychain error on retrieve:The specified item could not be found in the "
                          "keychain."));
}

// Adding never overwrites an item: the second add answers false and logs, and the first password
// stays, so replacing a password needs a delete first.
TEST_F(KeychainStoreTest, ASecondAddIsRefusedAndTheFirstPasswordStays) {
  giveTheUserAKeychain();
  EXPECT_TRUE(settings::addKeychainPassword("Varnolt", "first"));
  EXPECT_THAT(console(), IsEmpty());

  EXPECT_FALSE(settings::addKeychainPassword("Varnolt", "second"));
  EXPECT_THAT(console(),
              ElementsAre("Keychain error on add:The specified item already exists in the keychain."));
  EXPECT_EQ(settings::getKeychainPassword("Varnolt"), "first");
}

TEST_F(KeychainStoreTest, DeleteRemovesTheItemAndADeleteOfNothingIsLogged) {
  giveTheUserAKeychain();
  ASSERT_TRUE(settings::addKeychainPassword("Varnolt", "secret"));
  // A successful delete logs nothing, and afterwards the item is gone from the store itself, not
  // only from what get answers.
  settings::deleteKeyChainItem("Varnolt");
  EXPECT_THAT(console(), IsEmpty());
  EXPECT_EQ(settings::getKeychainPassword("Varnolt"), "");
  EXPECT_EQ(storedPassword(), std::nullopt);

  // The journal is cleared so that only the second delete's line is checked.
  clearJournal();
  settings::deleteKeyChainItem("Varnolt");
  EXPECT_THAT(console(), ElementsAre(StartsWith("Keychain error on delete:")));
}

// Only the add reports "No keychain"; get and delete log their own operation errors instead.
TEST_F(KeychainStoreTest, WithoutAKeychainEveryOperationSaysSoAndAnswersNeutrally) {
  EXPECT_FALSE(settings::addKeychainPassword("Varnolt", "secret"));
  EXPECT_EQ(settings::getKeychainPassword("Varnolt"), "");
  settings::deleteKeyChainItem("Varnolt");
  EXPECT_THAT(console(), ElementsAre("Keychain error: No keychain", StartsWith("Keychain error on retrieve:"),
                                     StartsWith("Keychain error on delete:")));
  // The failed add does not create a keychain store file on the way.
  EXPECT_FALSE(platform::Keychain::storeFile().Exists());
}

// Deleting one service's item leaves another service's item and password in place.
TEST_F(KeychainStoreTest, ItemsAreKeptApartByServiceName) {
  giveTheUserAKeychain();
  ASSERT_TRUE(settings::addKeychainPassword("Other", "other secret"));
  EXPECT_TRUE(settings::addKeychainPassword("Varnolt", "secret"));
  settings::deleteKeyChainItem("Varnolt");
  EXPECT_EQ(settings::getKeychainPassword("Other"), "other secret");
}

}  // namespace
