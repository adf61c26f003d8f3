/*
 * Tests the batched MD5 routine Md5Many against OpenSSL for each engine choice: lanes, OpenSSL and
 * automatic. Messages are served from memory through an Md5Source holding their sizes and a read
 * callback, and optionally a map callback that hands out the bytes in place. A list of failing
 * messages makes reads past offset 0 fail for those messages. The lanes engine is skipped where
 * the processor lacks AVX-512.
 */
#include "filetools/md5lanes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>
#include <string>

namespace tw::test {
namespace {

Md5Digest openSsl(const std::string& bytes)
{
    Md5Digest digest{};
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
    return digest;
}

Md5Source memorySource(const std::vector<std::string>& messages, std::vector<size_t>* failing = nullptr)
{
    Md5Source source;
    for (const std::string& message : messages)
        source.sizes.push_back(message.size());
    // The lambda keeps references to messages and failing, so both must outlive every use of the
    // source.
    source.read = [&messages, failing](size_t message, uint64_t offset, unsigned char* buffer, size_t length) {
        // Only reads at a nonzero offset fail, so a message read in one call from offset 0 still
        // gets its digest.
        if (failing && std::find(failing->begin(), failing->end(), message) != failing->end() && offset > 0)
            return false;
        std::copy_n(messages[message].data() + offset, length, buffer);
        return true;
    };
    return source;
}

// Messages of every length around the block and padding bounds, and long ones of
// unequal lengths, so that lanes finish at different blocks and take new messages.
std::vector<std::string> randomMessages()
{
    // A fixed seed gives the same messages on every run.
    std::mt19937 random(20261212);
    std::vector<std::string> messages;
    const auto make = [&](size_t size) {
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        messages.push_back(std::move(bytes));
    };
    // Indices 0 to 200 hold sizes 0 to 200, indices 201 to 240 hold the random lengths below
    // 700000, and index 241 holds the 3 MiB message.
    for (size_t size = 0; size <= 200; ++size)
        make(size);
    for (int i = 0; i < 40; ++i)
        make(random() % 700000);
    make(3u << 20);
    return messages;
}

class Md5EngineTest : public ::testing::TestWithParam<Md5Engine> {};

TEST_P(Md5EngineTest, DigestsEqualOpenSslOnRandomInputs)
{
    if (GetParam() == Md5Engine::Lanes && !Md5LanesAvailable())
        GTEST_SKIP() << "no AVX-512 on this processor";
    const std::vector<std::string> messages = randomMessages();
    const auto digests = Md5Many(memorySource(messages), GetParam());
    ASSERT_EQ(digests.size(), messages.size());
    for (size_t i = 0; i < messages.size(); ++i) {
        ASSERT_TRUE(digests[i]) << "message " << i;
        EXPECT_EQ(*digests[i], openSsl(messages[i])) << "message " << i << " of " << messages[i].size() << " bytes";
    }
}

TEST_P(Md5EngineTest, AMessageThatCannotBeReadHasNoDigestAndTheOthersAreRight)
{
    if (GetParam() == Md5Engine::Lanes && !Md5LanesAvailable())
        GTEST_SKIP() << "no AVX-512 on this processor";
    const std::vector<std::string> messages = randomMessages();
    // Index 241 is the 3 MiB message and always fails. Index 230 is one of the random lengths and
    // fails only if it is over 256 KiB.
    std::vector<size_t> failing = {messages.size() - 1, 230};
    const auto digests = Md5Many(memorySource(messages, &failing), GetParam());
    for (size_t i = 0; i < messages.size(); ++i) {
        // The test expects messages up to 256 KiB to be read in a single call from offset 0, so
        // only larger ones meet a failing read.
        const bool fails = (i == failing[0] || i == failing[1]) && messages[i].size() > (256u << 10);
        if (fails) {
            EXPECT_FALSE(digests[i]) << "message " << i;
        } else {
            ASSERT_TRUE(digests[i]) << "message " << i;
            EXPECT_EQ(*digests[i], openSsl(messages[i])) << "message " << i;
        }
    }
    EXPECT_FALSE(digests.back());
}

INSTANTIATE_TEST_SUITE_P(Engines, Md5EngineTest,
                         ::testing::Values(Md5Engine::Lanes, Md5Engine::OpenSsl, Md5Engine::Automatic),
                         [](const auto& info) {
                             // Names each instance so that test output shows the engine.
                             return info.param == Md5Engine::Lanes     ? "Lanes"
                                    : info.param == Md5Engine::OpenSsl ? "OpenSsl"
                                                                       : "Automatic";
                         });

// Messages the source hands over as memory are read in place; the others are copied.
TEST(Md5Lanes, MessagesInMemoryAndCopiedOnesMixGiveTheSameDigests)
{
    if (!Md5LanesAvailable())
        GTEST_SKIP() << "no AVX-512 on this processor";
    const std::vector<std::string> messages = randomMessages();
    Md5Source source = memorySource(messages);
    // Every third message, starting with message 0, has no mapping and is read through the read
    // callback instead.
    source.map = [&messages](size_t message) -> const unsigned char* {
        if (message % 3 == 0)
            return nullptr;
        return reinterpret_cast<const unsigned char*>(messages[message].data());
    };
    const auto digests = Md5Many(source, Md5Engine::Lanes);
    for (size_t i = 0; i < messages.size(); ++i) {
        ASSERT_TRUE(digests[i]) << "message " << i;
        EXPECT_EQ(*digests[i], openSsl(messages[i])) << "message " << i;
    }
}

TEST(Md5Lanes, KnownDigests)
{
    const std::vector<std::string> messages = {"", "abc", "message digest"};
    // The default engine is used here, and each digest is turned into lowercase hex to compare
    // with the expected texts.
    const auto digests = Md5Many(memorySource(messages));
    const char* expected[] = {"d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72",
                              "f96b697d7cb7938d525a2f31aaf161d0"};
    for (size_t i = 0; i < messages.size(); ++i) {
        std::string text;
        for (unsigned char byte : *digests[i]) {
            static const char* hex = "0123456789abcdef";
            text += hex[byte >> 4];
            text += hex[byte & 15];
        }
        EXPECT_EQ(text, expected[i]);
    }
}

} // namespace
} // namespace tw::test
