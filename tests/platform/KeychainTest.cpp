/*
 * Checks the Keychain generic-password store on a temporary volume. A user has a keychain only
 * once the keychains folder exists, and the store is a single file in that folder that find, add
 * and delete all share. Failures come back as a KeychainStatus whose code and message the tests
 * pin down, with ok() false. The store is written with mode 0600 and leaves no temporary behind. A
 * store that cannot be parsed or read is treated as empty, is reported on the journal's console,
 * and is moved aside to a .damaged name on the next successful write. Service and password text
 * must be valid UTF-8.
 */
#include "platform/Keychain.h"

#include "platform/Journal.h"
#include "platform/testing/JournalRecorder.h"
#include "platform/testing/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::permissionsOf;

// Tests run on a temporary volume from TempVolumeTest, and setVolumeRoot can point it elsewhere.
// journal_ is held for the whole test, while consoleLines reads the Journal singleton directly.
class KeychainTest : public testing::TempVolumeTest {
 protected:
  testing::JournalRecorder journal_;

  // Creating the keychains folder is all it takes for keychainCount to report 1. ASSERT_TRUE here
  // only returns from this helper, not from the calling test.
  static void giveTheUserAKeychain() { ASSERT_TRUE(createFolders(Keychain::keychainsFolder().POSIXPath())); }
  static std::string storePath() { return Keychain::storeFile().POSIXPath(); }
  // Console entries in journal order; the damaged-store test counts them to see how many
  // operations reported damage.
  static std::vector<std::string> consoleLines() {
    std::vector<std::string> lines;
    for (const JournalEntry& entry : Journal::instance().entries()) {
      if (entry.kind == "console") lines.push_back(entry.text);
    }
    return lines;
  }
  static std::string find(const std::string& service) {
    std::string secret = "<none>";
    Keychain::findGenericPassword(service, secret);
    return secret;
  }
};

// With no keychains folder, every operation fails with the same code and message, leaves its
// output argument alone, and creates nothing.
TEST_F(KeychainTest, WithoutAKeychainFolderTheUserHasNoKeychain) {
  EXPECT_EQ(Keychain::keychainCount(), 0);
  std::string secret = "untouched";
  const KeychainStatus statuses[] = {
      Keychain::unlockDefault(),
      Keychain::addGenericPassword("Varnolt", "secret"),
      Keychain::findGenericPassword("Varnolt", secret),
      Keychain::deleteGenericPassword("Varnolt"),
  };
  for (const KeychainStatus& status : statuses) {
    EXPECT_EQ(status.code, -25294);
    EXPECT_EQ(status.message, "The specified keychain could not be found.");
    EXPECT_FALSE(status.ok());
  }
  EXPECT_EQ(secret, "untouched");
  EXPECT_FALSE(Keychain::keychainsFolder().Exists()) << "the store never makes the user a keychain";
}

TEST_F(KeychainTest, AddFindAndDelete) {
  giveTheUserAKeychain();
  EXPECT_EQ(Keychain::keychainCount(), 1);
  EXPECT_TRUE(Keychain::unlockDefault().ok());

  // Quote, backslash, space, a two-byte UTF-8 sequence, newline, tab and braces, all of which the
  // store has to carry through intact.
  const std::string awkward = "p\"a\\ss w\xC3\xB6rd\n\t{}";
  EXPECT_TRUE(Keychain::addGenericPassword("Varnolt", "admin password").ok());
  EXPECT_TRUE(Keychain::addGenericPassword("Other", awkward).ok());
  // An empty service and an empty password are valid and are stored like any other.
  EXPECT_TRUE(Keychain::addGenericPassword("", "").ok());
  EXPECT_EQ(find("Varnolt"), "admin password");
  EXPECT_EQ(find("Other"), awkward);
  EXPECT_EQ(find(""), "");

  // After a delete, find and a second delete both return the item-not-found code, and find leaves
  // its output as it was.
  EXPECT_TRUE(Keychain::deleteGenericPassword("Varnolt").ok());
  std::string secret = "untouched";
  const KeychainStatus missing = Keychain::findGenericPassword("Varnolt", secret);
  EXPECT_EQ(missing.code, -25300);
  EXPECT_EQ(missing.message, "The specified item could not be found in the keychain.");
  EXPECT_EQ(secret, "untouched");
  EXPECT_EQ(Keychain::deleteGenericPassword("Varnolt").code, -25300);
  EXPECT_EQ(find("Other"), awkward) << "deleting one item leaves the others";
  // Successful operations write nothing to the console.
  EXPECT_TRUE(consoleLines().empty());
}

TEST_F(KeychainTest, ASecondItemForAServiceIsRefused) {
  giveTheUserAKeychain();
  ASSERT_TRUE(Keychain::addGenericPassword("Varnolt", "first").ok());
  // Adding to a service that already has an item fails and keeps the first password.
  const KeychainStatus duplicate = Keychain::addGenericPassword("Varnolt", "second");
  EXPECT_EQ(duplicate.code, -25299);
  EXPECT_EQ(duplicate.message, "The specified item already exists in the keychain.");
  EXPECT_EQ(find("Varnolt"), "first");
}

TEST_F(KeychainTest, TheStoreIsPrivateToTheUser) {
  giveTheUserAKeychain();
  ASSERT_TRUE(Keychain::addGenericPassword("Varnolt", "secret").ok());
  // The store is created readable and writable by its owner only.
  EXPECT_EQ(permissionsOf(storePath()), 0600u);

  ASSERT_EQ(chmod(storePath().c_str(), 0644), 0);
  ASSERT_TRUE(Keychain::addGenericPassword("Another", "secret").ok());
  EXPECT_EQ(permissionsOf(storePath()), 0600u) << "a widened mode is narrowed again on the next write";
  EXPECT_EQ(Keychain::keychainsFolder().Count(), 1) << "no temporary is left behind";
}

TEST_F(KeychainTest, ADamagedStoreReadsAsEmptyAndIsKeptAside) {
  // Damage covers unparsable text, empty or truncated input, the wrong top-level shape, entries of
  // the wrong type or missing a field, a repeated service, and a service that is not UTF-8.
  const std::string cases[] = {
      "garbage",
      "",
      "{\"genericPasswords\": [",
      "[]",
      "{\"items\": []}",
      "{\"genericPasswords\": {}}",
      "{\"genericPasswords\": [\"Varnolt\"]}",
      "{\"genericPasswords\": [{\"service\": 1, \"password\": \"x\"}]}",
      "{\"genericPasswords\": [{\"service\": \"Varnolt\"}]}",
      "{\"genericPasswords\": [{\"service\": \"Varnolt\", \"password\": null}]}",
      "{\"genericPasswords\": [{\"service\": \"a\", \"password\": \"1\"}, {\"service\": \"a\", \"password\": "
      "\"2\"}]}",
      "{\"genericPasswords\": [{\"service\": \"\xFF\", \"password\": \"x\"}]}",
  };
  for (const std::string& damage : cases) {
    // Each case gets a fresh volume and a cleared journal, so neither files nor console lines from
    // the previous case carry over.
    testing::TempFolder volume;
    setVolumeRoot(volume.path());
    giveTheUserAKeychain();
    Journal::instance().clear();
    ASSERT_TRUE(writeFileAtomically(storePath(), damage, 0600));

    std::string secret = "untouched";
    // A damaged store reads as empty: find and delete both miss, each reports one console line,
    // and the file is left byte for byte.
    EXPECT_EQ(Keychain::findGenericPassword("a", secret).code, -25300) << damage;
    EXPECT_EQ(Keychain::deleteGenericPassword("a").code, -25300) << damage;
    EXPECT_EQ(readFile(storePath()), damage) << "failed operations write nothing";
    ASSERT_EQ(consoleLines().size(), 2u) << damage;
    EXPECT_THAT(consoleLines()[0], HasSubstr("damaged"));

    // The first successful write moves the damaged file to .damaged and starts a new store. It
    // logs one more console line, and the find after it logs none.
    EXPECT_TRUE(Keychain::addGenericPassword("Varnolt", "new").ok()) << damage;
    EXPECT_EQ(find("Varnolt"), "new");
    EXPECT_EQ(readFile(storePath() + ".damaged"), damage);
    EXPECT_EQ(consoleLines().size(), 3u) << "a good store says nothing";
  }
}

// An existing .damaged file is kept, and the next damaged store goes to .damaged.1 instead.
TEST_F(KeychainTest, AnEarlierDamagedStoreIsNotOverwritten) {
  giveTheUserAKeychain();
  ASSERT_TRUE(writeFileAtomically(storePath() + ".damaged", "first damage"));
  ASSERT_TRUE(writeFileAtomically(storePath(), "second damage"));
  EXPECT_TRUE(Keychain::addGenericPassword("Varnolt", "new").ok());
  EXPECT_EQ(readFile(storePath() + ".damaged"), "first damage");
  EXPECT_EQ(readFile(storePath() + ".damaged.1"), "second damage");
}

TEST_F(KeychainTest, AStoreThatCannotBeReadIsMovedAsideBeforeItIsReplaced) {
  giveTheUserAKeychain();
  // A folder at the store path cannot be read as a file. It reads as empty, and when the add
  // writes a new store it is moved aside whole, still a folder.
  ASSERT_TRUE(createFolders(storePath()));
  EXPECT_EQ(find("Varnolt"), "<none>");
  EXPECT_TRUE(Keychain::addGenericPassword("Varnolt", "new").ok());
  EXPECT_TRUE(FolderItem(storePath() + ".damaged").Directory());
  EXPECT_EQ(find("Varnolt"), "new");
}

TEST_F(KeychainTest, AFailedWriteIsAKeychainErrorAndChangesNothing) {
  // A keychain folder on a file system nobody may write, the superuser
  // included.
  if (!FolderItem("/sys").Directory()) GTEST_SKIP() << "no /sys";
  // The symlink needs the folder that will hold it. keychainsFolder then points into /sys, so the
  // user has a keychain but every write there fails.
  ASSERT_TRUE(createFolders(homeFolder().Child("Library").POSIXPath()));
  ASSERT_EQ(symlink("/sys", Keychain::keychainsFolder().POSIXPath().c_str()), 0);
  ASSERT_EQ(Keychain::keychainCount(), 1);
  const KeychainStatus status = Keychain::addGenericPassword("Varnolt", "secret");
  // The write failure comes back as errWriteFailed with a message, and nothing is stored.
  EXPECT_EQ(status.code, Keychain::errWriteFailed);
  EXPECT_FALSE(status.message.empty());
  EXPECT_EQ(find("Varnolt"), "<none>");
}

TEST_F(KeychainTest, TextThatIsNotUtf8IsRefused) {
  giveTheUserAKeychain();
  ASSERT_TRUE(Keychain::addGenericPassword("Varnolt", "kept").ok());
  // A service holding a byte that is not valid UTF-8, and a password ending in an unfinished
  // two-byte sequence, are both refused with errBadParameter, and the store is left as it was.
  EXPECT_EQ(Keychain::addGenericPassword("bad\xFF", "x").code, Keychain::errBadParameter);
  EXPECT_EQ(Keychain::addGenericPassword("Other", "\xC3").code, Keychain::errBadParameter);
  EXPECT_EQ(find("Varnolt"), "kept");
  EXPECT_EQ(find("Other"), "<none>");
}

}  // namespace
}  // namespace platform
