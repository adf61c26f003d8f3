/*
 * Runs a thread that fills a ring of aligned blocks from a RandomSource while the caller takes
 * them with next() and release(). Two counters under m_mutex track blocks filled and blocks
 * released; their difference never exceeds m_count, and block number n lives in slot n modulo
 * m_count. A failed or throwing fill sets m_failed and ends the thread, after which next() gives
 * nullptr once the filled blocks are used. next() keeps returning the same block until release().
 */
#include "common/shell/randomblocks.h"

#include <cstdlib>
#include <new>
#include <span>

#include "common/shell/securewipe.h"

namespace tw {

void RandomBlocks::FreeAligned::operator()(unsigned char* p) const
{
    std::free(p);
}

RandomBlocks::RandomBlocks(RandomSource& source, size_t blockSize, size_t count)
    : m_source(source),
      m_blockSize((blockSize + Alignment - 1) / Alignment * Alignment),
      m_count(count < 1 ? 1 : count)
{
    auto* memory = static_cast<unsigned char*>(std::aligned_alloc(Alignment, m_blockSize * m_count));
    if (!memory)
        throw std::bad_alloc();
    m_memory.reset(memory);
    m_thread = std::thread([this] { draw(); });
}

RandomBlocks::~RandomBlocks()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void RandomBlocks::draw()
{
    while (true) {
        size_t slot = 0;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_stop || m_produced - m_consumed < m_count; });
            if (m_stop)
                return;
            slot = m_produced % m_count;
        }
        // Only this thread writes the slot: the writer holds at most the blocks
        // from m_consumed on, and this one lies beyond them.
        bool filled = false;
        try {
            filled = m_source.fill(std::span<unsigned char>(m_memory.get() + slot * m_blockSize, m_blockSize));
        } catch (...) {
            filled = false;
        }
        {
            const std::lock_guard lock(m_mutex);
            if (filled)
                ++m_produced;
            else
                m_failed = true;
        }
        m_changed.notify_all();
        if (!filled)
            return;
    }
}

const unsigned char* RandomBlocks::next()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_produced > m_consumed || m_failed; });
    if (m_produced > m_consumed)
        return m_memory.get() + (m_consumed % m_count) * m_blockSize;
    return nullptr;
}

void RandomBlocks::release()
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_consumed;
    }
    m_changed.notify_all();
}

} // namespace tw
