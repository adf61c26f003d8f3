#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>

namespace tw {

class RandomSource;

// Blocks of random bytes drawn ahead on a thread of their own, so that drawing
// the next block overlaps writing the current one. A ring of buffers, each
// aligned for direct I/O; a block is never refilled while it is being written.
class RandomBlocks {
public:
    // Alignment of every buffer (and so of direct writes from them).
    static constexpr size_t Alignment = 4096;

    RandomBlocks(RandomSource& source, size_t blockSize, size_t count = 3);
    // Stops drawing and waits for the thread.
    ~RandomBlocks();
    RandomBlocks(const RandomBlocks&) = delete;
    RandomBlocks& operator=(const RandomBlocks&) = delete;

    size_t blockSize() const { return m_blockSize; }
    // The next block of fresh bytes, waiting for it when needed; nullptr once the
    // source failed. The block stays untouched until release().
    const unsigned char* next();
    // The block returned by next() is used up.
    void release();

private:
    struct FreeAligned {
        void operator()(unsigned char* p) const;
    };
    void draw();

    RandomSource& m_source;
    size_t m_blockSize;
    size_t m_count;
    std::unique_ptr<unsigned char, FreeAligned> m_memory;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_produced = 0;
    size_t m_consumed = 0;
    bool m_failed = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace tw
