#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "common/shell/entryidentity.h"

// Overwriting a file's content with random bytes before it is deleted. Only a
// regular file with a single name is ever written, opened without following a
// link and checked to be the file that was chosen; nothing else is opened for
// writing, so a link cannot redirect the wipe and a device node is never reached.
namespace tw {

class FileSystem;

// Where the random bytes come from.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Fills the buffer with fresh unpredictable bytes; false when the source failed.
    virtual bool fill(std::span<unsigned char> buffer) = 0;
};

// The cryptographic generator of OpenSSL (RAND_bytes).
class CryptoRandomSource final : public RandomSource {
public:
    bool fill(std::span<unsigned char> buffer) override;
};

// How a wipe of one file ended.
enum class WipeOutcome {
    Wiped,          // every pass written and flushed
    Missing,        // nothing stands at the path
    Link,           // the path is a symbolic link: nothing written through it
    NotAFile,       // a folder, device, FIFO or socket
    Changed,        // another file than the one chosen stands at the path now
    HardLinked,     // the file has further names whose content would change too
    ReadOnly,       // the read-only attribute is set
    Locked,         // another program holds it (exclusive lock refused)
    Denied,         // no permission to open it for reading and writing
    NoRandomData,   // the random source failed: nothing predictable was written
    WriteFailed,    // a write or a flush failed part-way
};

struct WipeOptions {
    int passes = 6;
    // Bytes written per write call, each time fresh random bytes. Large blocks
    // give the same result as small ones (every byte of every pass is new random
    // data) at a fraction of the calls.
    size_t blockSize = size_t(4) << 20;
    // The random source; nullptr means CryptoRandomSource.
    RandomSource* random = nullptr;
    // Called after each pass was flushed, with the pass number from 1.
    std::function<void(int pass)> afterPass;
};

struct WipeResult {
    WipeOutcome outcome = WipeOutcome::Missing;
    // The file lies on a copy-on-write file system (btrfs, bcachefs, ZFS): writing
    // in place puts the new bytes into new blocks, and the old ones may remain.
    bool copyOnWrite = false;
};

// Overwrites the regular file at a Windows path `options.passes` times with
// random bytes, flushing each pass to the disk (fdatasync). The file must be the
// entry `chosen` (the file the user listed). The size, name, attributes and time
// stamps stay; only the bytes are replaced.
WipeResult WipeFileContent(const FileSystem& fileSystem, std::string_view windowsPath, const EntryIdentity& chosen,
                           const WipeOptions& options = {});

// Removes the file at a Windows path when it is still the entry `chosen`.
bool DeleteWipedFile(FileSystem& fileSystem, std::string_view windowsPath, const EntryIdentity& chosen);

// True for the magic numbers (statfs f_type) of copy-on-write file systems.
bool IsCopyOnWriteFileSystem(uint64_t fileSystemType);

} // namespace tw
