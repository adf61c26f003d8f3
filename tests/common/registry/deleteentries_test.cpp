/*
 * Tests Registry::deleteEntries, which takes a batch of deletions spread over several hives and
 * returns one bool per deletion, in order. SetUp writes known keys and values into the user,
 * machine and classes hives. Each test then opens a new registry, deletes, and checks either the
 * results, a fresh reload of the files, or the raw file bytes. A hive that refuses changes fails
 * only its own deletions, and an empty batch writes nothing.
 */
#include <gtest/gtest.h>

#include "registrytestfixture.h"

namespace tw {
namespace {

class DeleteEntries : public test::RegistryTest {
protected:
    // Gives three user keys K0 to K2 each with values a and b, a machine key with path and a
    // default value, and two empty class keys.
    void SetUp() override
    {
        auto registry = openRegistry();
        for (int i = 0; i < 3; ++i) {
            auto key = registry->createKey(RegRoot::CurrentUser, "Software\\App\\K" + std::to_string(i));
            ASSERT_TRUE(key);
            key->writeString("a", "1");
            key->writeString("b", "2");
        }
        auto machine = registry->createKey(RegRoot::LocalMachine, "Software\\Tool");
        ASSERT_TRUE(machine);
        machine->writeString("path", "C:\\x.exe");
        machine->writeString("", "default");
        ASSERT_TRUE(registry->createKey(RegRoot::ClassesRoot, ".abc"));
        ASSERT_TRUE(registry->createKey(RegRoot::ClassesRoot, ".def"));
    }
};

TEST_F(DeleteEntries, RemovesWhatEachDeletionNamesInBothHives)
{
    auto registry = openRegistry();
    // Deletions may start with a backslash and differ in case from the stored key, as with
    // SOFTWARE here.
    const std::vector<RegDeletion> deletions = {
        {RegRoot::CurrentUser, "\\Software\\App\\K0", "a", DeleteKeyToo::No},
        {RegRoot::CurrentUser, "\\Software\\App\\K2", "b", DeleteKeyToo::No},
        {RegRoot::CurrentUser, "\\Software\\App\\K2", "missing", DeleteKeyToo::No},
        {RegRoot::LocalMachine, "\\SOFTWARE\\Tool", "path", DeleteKeyToo::No},
        {RegRoot::ClassesRoot, "\\.abc", "", DeleteKeyToo::Yes},
        {RegRoot::CurrentUser, "\\Software\\Nowhere", "a", DeleteKeyToo::No},
    };
    std::string error;
    const std::vector<bool> results = registry->deleteEntries(deletions, &error);
    // A missing value or key gives false without setting the error text. The .abc entry is false
    // as the key holds no value named "", yet the reload shows the key itself removed.
    EXPECT_EQ(results, (std::vector<bool>{true, true, false, true, false, false}));
    EXPECT_EQ(error, "");

    // What a fresh load of the files holds.
    auto reloaded = openRegistry();
    EXPECT_FALSE(reloaded->openKey(RegRoot::CurrentUser, "Software\\App\\K0")->hasValue("a"));
    EXPECT_TRUE(reloaded->openKey(RegRoot::CurrentUser, "Software\\App\\K0")->hasValue("b"));
    EXPECT_TRUE(reloaded->openKey(RegRoot::CurrentUser, "Software\\App\\K1")->hasValue("a"));
    EXPECT_FALSE(reloaded->openKey(RegRoot::CurrentUser, "Software\\App\\K2")->hasValue("b"));
    EXPECT_FALSE(reloaded->openKey(RegRoot::LocalMachine, "Software\\Tool")->hasValue("path"));
    EXPECT_TRUE(reloaded->openKey(RegRoot::LocalMachine, "Software\\Tool")->hasValue(""));
    EXPECT_FALSE(reloaded->keyExists(RegRoot::ClassesRoot, ".abc"));
    EXPECT_TRUE(reloaded->keyExists(RegRoot::ClassesRoot, ".def"));
}

TEST_F(DeleteEntries, AHiveThatRefusesChangesIsLeftAsItWas)
{
    const std::string userBefore = test::fileBytes(userReg());
    auto registry = openRegistry();
    // The refusal of a hive is the same test every writer meets; here the user
    // hive is made unparsable, which refuses changes in the same way.
    test::writeBytes(userReg(), userBefore + "\n[broken\n");
    const std::string broken = test::fileBytes(userReg());
    const std::vector<bool> results = registry->deleteEntries(
        {{RegRoot::CurrentUser, "Software\\App\\K0", "a", DeleteKeyToo::No},
         {RegRoot::LocalMachine, "Software\\Tool", "path", DeleteKeyToo::No}});
    // Only the user hive's deletion fails; the machine hive's deletion in the same batch still
    // succeeds.
    EXPECT_EQ(results, (std::vector<bool>{false, true}));
    EXPECT_EQ(test::fileBytes(userReg()), broken);
}

TEST_F(DeleteEntries, AnEmptyBatchChangesNoFile)
{
    const std::string userBefore = test::fileBytes(userReg());
    const std::string machineBefore = test::fileBytes(systemReg());
    auto registry = openRegistry();
    // No deletions give an empty result and leave both hive files byte for byte unchanged.
    EXPECT_TRUE(registry->deleteEntries({}).empty());
    EXPECT_EQ(test::fileBytes(userReg()), userBefore);
    EXPECT_EQ(test::fileBytes(systemReg()), machineBefore);
}

} // namespace
} // namespace tw
