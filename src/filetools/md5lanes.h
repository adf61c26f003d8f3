#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// MD5 (RFC 1321) of many messages at once. On processors with AVX-512 sixteen
// messages are hashed side by side, one in each 32-bit lane of the vector
// registers: a single MD5 is a chain of dependent steps that leaves most of a
// core idle, sixteen independent chains fill it. Elsewhere each message goes
// through OpenSSL's MD5 in turn. The digests are the same either way.
namespace tw {

using Md5Digest = std::array<unsigned char, 16>;

// Where the messages come from: read(message, offset, buffer, length) fills the
// buffer with exactly length bytes of that message from offset on and answers
// false when it cannot (the message then has no digest).
struct Md5Source {
    std::vector<uint64_t> sizes;
    std::function<bool(size_t message, uint64_t offset, unsigned char* buffer, size_t length)> read;
    // Called once per message before its first read and after its last one (to open and close files).
    std::function<bool(size_t message)> open;
    std::function<void(size_t message)> close;
    // Optionally, after open: the whole message mapped into memory (nullptr when it
    // is not), which the lanes then read without a copy; close releases it.
    std::function<const unsigned char*(size_t message)> map;
};

// How the digests are computed: Automatic uses the lanes where they pay (many
// messages of comparable sizes) and OpenSSL for the rest; Lanes and OpenSsl force
// one way (for tests).
enum class Md5Engine { Automatic, Lanes, OpenSsl };

// True when the processor can hash sixteen messages side by side.
bool Md5LanesAvailable();

// The digest of every message of the source, in order; nullopt for a message that
// could not be read.
std::vector<std::optional<Md5Digest>> Md5Many(const Md5Source& source, Md5Engine engine = Md5Engine::Automatic);

} // namespace tw
