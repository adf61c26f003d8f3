/*
 * Computes MD5 digests for a list of messages, either sixteen at a time in the 32-bit lanes of
 * AVX-512 registers or one after another through OpenSSL's EVP interface. Md5Many sorts the
 * messages into those two groups. LaneHasher keeps sixteen lanes busy: each lane walks one
 * message, either through its own read buffer or straight through a mapping, and hands every run
 * of whole blocks to sixteenLanes. A message's last partial block, its padding and its length go
 * through the scalar finish, so only whole blocks take the vector path. Work on mapped memory runs
 * under RunOnMapped, and messages cut off when a mapping shrinks are hashed again through OpenSSL.
 */
#include "filetools/md5lanes.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include <immintrin.h>
#include <openssl/evp.h>

#include "filetools/mappedcompare.h"

// GCC 12 warns inside its own AVX-512 headers about the undefined start values
// of gathers and inserts, which every lane then overwrites.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace tw {
namespace {

// Additive constant of each of the 64 steps, indexed by step number in both scalarBlock and
// sixteenLanes.
constexpr uint32_t K[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// Left-rotation amount of each step; every entry lies between 4 and 23, inside the 1 to 31 that
// rotl needs.
constexpr int Shift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                           5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                           4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                           6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
// Starting state words a, b, c, d, which take writes into a lane's column before its message's
// first block.
constexpr uint32_t Init[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

// Index of the message word that step i adds.
constexpr int wordOf(int i)
{
    // Steps 0 to 15 take the words in order and the later rounds permute them: step 17 gives (85 +
    // 1) % 16 = 6, step 33 gives (99 + 5) % 16 = 8, and step 50 gives 350 % 16 = 14.
    return i < 16 ? i : i < 32 ? (5 * i + 1) % 16 : i < 48 ? (3 * i + 5) % 16 : (7 * i) % 16;
}

uint32_t rotl(uint32_t x, int s)
{
    // s must be 1 to 31, because a shift of 0 would turn the right shift into one by 32, which is
    // undefined behavior.
    return (x << s) | (x >> (32 - s));
}

uint32_t loadLe(const unsigned char* p)
{
    // Builds the word least significant byte first, so the result depends neither on the host's
    // byte order nor on the pointer's alignment.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One 64-byte block into one state.
void scalarBlock(uint32_t state[4], const unsigned char* block)
{
    // The block's sixteen message words are read once, so that each step can index them through
    // wordOf.
    uint32_t m[16];
    for (int j = 0; j < 16; ++j)
        m[j] = loadLe(block + 4 * j);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Each step computes a new b from a, the round function of b, c and d, the step constant and
    // one message word, then shifts the other three words along by one place.
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        if (i < 16)
            f = (b & c) | (~b & d);
        else if (i < 32)
            f = (d & b) | (~d & c);
        else if (i < 48)
            f = b ^ c ^ d;
        else
            f = c ^ (b | ~d);
        const uint32_t next = b + rotl(a + f + K[i] + m[wordOf(i)], Shift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // Adding back the words held before the block carries the state over into the next block.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// Sixteen 32-bit lanes fill one 512-bit register.
constexpr int Lanes = 16;

// blocks 64-byte blocks of sixteen messages: lane l reads from data[l] on, moving
// on by step[l] bytes per block (0 for a lane without a message). The state is
// held lane-wise: state[w][l] is word w of lane l.
__attribute__((target("avx512f"))) void sixteenLanes(uint32_t state[4][Lanes], const unsigned char* const data[Lanes],
                                                    const int64_t step[Lanes], size_t blocks)
{
    // Each register holds one state word for all sixteen lanes, which is the column layout of
    // state[w][l].
    __m512i a = _mm512_loadu_si512(state[0]);
    __m512i b = _mm512_loadu_si512(state[1]);
    __m512i c = _mm512_loadu_si512(state[2]);
    __m512i d = _mm512_loadu_si512(state[3]);
    // Addresses relative to lane 0, eight lanes per index vector.
    const unsigned char* base = data[0];
    // A gather takes one base pointer plus per-lane 64-bit offsets, so every lane's address is
    // turned into a distance from lane 0's address.
    int64_t offsets[Lanes];
    for (int l = 0; l < Lanes; ++l)
        offsets[l] = data[l] - base;
    // low serves lanes 0 to 7 and high serves lanes 8 to 15, and each gather yields eight 32-bit
    // words.
    __m512i low = _mm512_loadu_si512(offsets);
    __m512i high = _mm512_loadu_si512(offsets + 8);
    // Each lane advances by its step per block: 64 for a busy lane, 0 for an idle one, which
    // therefore rereads the same 64 bytes on every block.
    const __m512i lowStep = _mm512_loadu_si512(step);
    const __m512i highStep = _mm512_loadu_si512(step + 8);
    for (size_t block = 0; block < blocks; ++block) {
        __m512i m[16];
        for (int j = 0; j < 16; ++j) {
            // Gathers word j of every lane's current block: the scale is 1 because the offsets are
            // in bytes, and base + 4 * j picks the word within the block.
            const __m256i lo = _mm512_i64gather_epi32(low, base + 4 * j, 1);
            const __m256i hi = _mm512_i64gather_epi32(high, base + 4 * j, 1);
            // Lanes 0 to 7 go in the lower 256 bits and lanes 8 to 15 in the upper, matching the
            // state layout.
            m[j] = _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
        }
        // Kept for the feed-forward addition after the 64 steps, as in scalarBlock.
        const __m512i a0 = a, b0 = b, c0 = c, d0 = d;
#pragma GCC unroll 64
        // Full unrolling makes i, and with it wordOf(i), K[i] and Shift[i], a constant in each
        // copy of the body.
        for (int i = 0; i < 64; ++i) {
            __m512i f;
            // Uses one three-input bitwise function of b, c and d per group of sixteen steps, in
            // scalarBlock's order of rounds; each immediate is that function's truth table.
            if (i < 16)
                f = _mm512_ternarylogic_epi32(b, c, d, 0xCA);
            else if (i < 32)
                f = _mm512_ternarylogic_epi32(b, c, d, 0xE4);
            else if (i < 48)
                f = _mm512_ternarylogic_epi32(b, c, d, 0x96);
            else
                f = _mm512_ternarylogic_epi32(b, c, d, 0x39);
            __m512i sum = _mm512_add_epi32(a, f);
            sum = _mm512_add_epi32(sum, _mm512_add_epi32(m[wordOf(i)], _mm512_set1_epi32(static_cast<int>(K[i]))));
            // Rotates each lane by the same Shift[i].
            sum = _mm512_rolv_epi32(sum, _mm512_set1_epi32(Shift[i]));
            const __m512i next = _mm512_add_epi32(b, sum);
            a = d;
            d = c;
            c = b;
            b = next;
        }
        a = _mm512_add_epi32(a, a0);
        b = _mm512_add_epi32(b, b0);
        c = _mm512_add_epi32(c, c0);
        d = _mm512_add_epi32(d, d0);
        // Moves each busy lane on to its next 64 bytes for the next block, while idle lanes stay
        // in place.
        low = _mm512_add_epi64(low, lowStep);
        high = _mm512_add_epi64(high, highStep);
    }
    // Written back so that LaneHasher can read a finished lane's column or pass the state into the
    // next call.
    _mm512_storeu_si512(state[0], a);
    _mm512_storeu_si512(state[1], b);
    _mm512_storeu_si512(state[2], c);
    _mm512_storeu_si512(state[3], d);
}

// The last bytes of a message (fewer than 64), the padding and the length.
Md5Digest finish(uint32_t state[4], const unsigned char* tail, size_t tailLength, uint64_t size)
{
    // Two zeroed blocks give room for up to 63 tail bytes, the 0x80 marker and the 8-byte length.
    unsigned char last[128] = {};
    std::memcpy(last, tail, tailLength);
    last[tailLength] = 0x80;
    // The marker and the length must fit after the tail. A tail of 55 bytes fits in one block
    // (marker at 55, length at 56 to 63); a tail of 56 does not, so the length moves to bytes 120
    // to 127 of a second block.
    const size_t total = tailLength < 56 ? 64 : 128;
    const uint64_t bits = size * 8;
    for (int i = 0; i < 8; ++i)
        last[total - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    // One or two scalar blocks end the message, continuing from the lane's state.
    for (size_t offset = 0; offset < total; offset += 64)
        scalarBlock(state, last + offset);
    Md5Digest digest{};
    // Each state word goes out least significant byte first, starting with word a.
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 4; ++i)
            digest[4 * w + i] = static_cast<unsigned char>(state[w] >> (8 * i));
    return digest;
}

// Bytes buffered per lane for a message that is read rather than mapped.
constexpr size_t LaneBuffer = 256u << 10;
// Marks a lane that has no message and is therefore idle.
constexpr size_t NoMessage = static_cast<size_t>(-1);

// Feeds up to sixteen messages at once through sixteenLanes and gives a lane the next message from
// the list as soon as it finishes one. Digests are written straight into the caller's vector by
// message index, and messages cut short by a shrinking mapping collect in unfinished().
class LaneHasher {
public:
    // Each lane's buffer is a LaneBuffer-sized slice of one zero-filled allocation. digests is
    // kept by reference and indexed by message, so it must outlive the hasher and have an entry
    // for every index in messages.
    LaneHasher(const Md5Source& source, std::vector<size_t> messages, std::vector<std::optional<Md5Digest>>& digests)
        : m_source(source), m_messages(std::move(messages)), m_digests(digests), m_memory(new unsigned char[Lanes * LaneBuffer + 64]())
    {
        for (int l = 0; l < Lanes; ++l)
            m_lanes[l].buffer = m_memory.get() + l * LaneBuffer;
    }

    // False when a mapped message shrank under a lane: the messages not finished
    // then are those of unfinished() and are left to the caller.
    bool run()
    {
        // Each pass gives every lane a whole block or takes it out of play, runs the kernel for as
        // many blocks as the shortest busy lane holds, then moves the busy lanes on.
        for (;;) {
            int active = 0;
            size_t blocks = static_cast<size_t>(-1);
            for (int l = 0; l < Lanes; ++l) {
                prepare(l);
                const Lane& lane = m_lanes[l];
                if (lane.message == NoMessage)
                    continue;
                ++active;
                // After prepare every busy lane holds at least 64 bytes, so blocks is at least 1.
                // For example, lanes holding 300 and 130 bytes give min(4, 2) = 2 blocks, and the
                // first lane keeps 172 bytes for the next pass.
                blocks = std::min(blocks, (lane.end - lane.pos) / 64);
            }
            if (active == 0)
                return true;
            const unsigned char* data[Lanes];
            int64_t step[Lanes];
            for (int l = 0; l < Lanes; ++l) {
                const Lane& lane = m_lanes[l];
                const bool busy = lane.message != NoMessage;
                // A mapped lane's pos counts from the start of the mapping and a read lane's from
                // the start of its buffer; idle lanes point at the zeroed m_idle.
                data[l] = busy ? (lane.mapped ? lane.mapped : lane.buffer) + lane.pos : m_idle;
                step[l] = busy ? 64 : 0;
            }
            KernelCall call{m_state, data, step, blocks};
            // On SIGBUS the kernel stopped part-way and left the busy lanes' states partly
            // updated. Every busy message and every message not yet taken goes back to the caller,
            // and the busy lanes' messages are closed.
            if (!RunOnMapped(&KernelCall::run, &call)) {
                for (Lane& lane : m_lanes)
                    if (lane.message != NoMessage) {
                        m_unfinished.push_back(lane.message);
                        release(lane);
                    }
                while (m_next < m_messages.size())
                    m_unfinished.push_back(m_messages[m_next++]);
                return false;
            }
            // The busy lanes move past the hashed blocks only after a complete call.
            for (Lane& lane : m_lanes)
                if (lane.message != NoMessage)
                    lane.pos += blocks * 64;
        }
    }

    // This list can be non-empty even when run answered true, because a failed tail copy in
    // prepare adds its message without stopping the run.
    const std::vector<size_t>& unfinished() const { return m_unfinished; }

private:
    // Packs the kernel's arguments so they can pass through RunOnMapped's single void* context.
    struct KernelCall {
        uint32_t (*state)[Lanes];
        const unsigned char* const* data;
        const int64_t* step;
        size_t blocks;
        static void run(void* context)
        {
            auto* call = static_cast<KernelCall*>(context);
            sixteenLanes(call->state, call->data, call->step, call->blocks);
        }
    };
    // Copies a mapped lane's tail under RunOnMapped, so that finish works on a local copy and
    // never touches the mapping itself.
    struct TailCopy {
        unsigned char* target;
        const unsigned char* source;
        size_t length;
        static void run(void* context)
        {
            auto* copy = static_cast<TailCopy*>(context);
            std::memcpy(copy->target, copy->source, copy->length);
        }
    };

    // For a read message, buffer[pos, end) holds the bytes not yet hashed and read counts what the
    // source has delivered. For a mapped message, read and end equal size from the start and pos
    // walks through the mapping.
    struct Lane {
        size_t message = NoMessage;
        const unsigned char* mapped = nullptr; // the whole message, when mapped
        uint64_t size = 0;
        uint64_t read = 0; // bytes of the message read so far
        unsigned char* buffer = nullptr;
        size_t pos = 0;
        size_t end = 0;
    };

    // Gives the lane at least one whole block, finishing its message and taking
    // the next one as needed; leaves it without a message when none is left.
    void prepare(int l)
    {
        Lane& lane = m_lanes[l];
        // Loops because finishing or dropping a message frees the lane for the next one, which may
        // itself be too short for a block.
        for (;;) {
            if (lane.message == NoMessage && !take(l))
                return;
            const size_t available = lane.end - lane.pos;
            if (available >= 64)
                return;
            const uint64_t remaining = lane.size - lane.read;
            // The whole message has arrived and fewer than 64 bytes are left, so they are its
            // tail; a message of size 0 arrives here with an empty tail.
            if (remaining == 0) {
                // finish works on a copy of the lane's column; take resets the column when the
                // lane gets its next message.
                uint32_t state[4] = {m_state[0][l], m_state[1][l], m_state[2][l], m_state[3][l]};
                unsigned char tail[64];
                const unsigned char* from = (lane.mapped ? lane.mapped : lane.buffer) + lane.pos;
                TailCopy copy{tail, from, available};
                // A failed copy leaves the message without a digest and hands it to unfinished(),
                // and the lane is released either way.
                if (lane.mapped && !RunOnMapped(&TailCopy::run, &copy))
                    m_unfinished.push_back(lane.message);
                else
                    m_digests[lane.message] = finish(state, lane.mapped ? tail : from, available, lane.size);
                release(lane);
                continue;
            }
            // The unhashed bytes (fewer than 64) move to the front, so the refill lands right
            // after them.
            std::memmove(lane.buffer, lane.buffer + lane.pos, available);
            lane.pos = 0;
            lane.end = available;
            // Fills the rest of the buffer, or less at the message's end; for example, 40 bytes
            // left over with 1,000,000 still to read gives a read of 262,104 bytes.
            const size_t length = static_cast<size_t>(std::min<uint64_t>(LaneBuffer - available, remaining));
            if (!m_source.read(lane.message, lane.read, lane.buffer + available, length)) {
                m_digests[lane.message] = std::nullopt;
                release(lane);
                continue;
            }
            lane.read += length;
            lane.end += length;
        }
    }

    bool take(int l)
    {
        while (m_next < m_messages.size()) {
            const size_t message = m_messages[m_next++];
            // A message whose open fails is skipped and keeps the nullopt it holds in digests.
            if (m_source.open && !m_source.open(message))
                continue;
            Lane& lane = m_lanes[l];
            lane.message = message;
            lane.size = m_source.sizes[message];
            lane.read = 0;
            lane.pos = lane.end = 0;
            // With a mapping the whole message is available at once, so prepare never reads it and
            // the kernel walks the mapping directly.
            lane.mapped = m_source.map ? m_source.map(message) : nullptr;
            if (lane.mapped)
                lane.read = lane.end = lane.size;
            // Restarts this lane's state column, which still holds the previous message's or the
            // idle lane's leftover words.
            for (int w = 0; w < 4; ++w)
                m_state[w][l] = Init[w];
            return true;
        }
        return false;
    }

    void release(Lane& lane)
    {
        // close pairs with the open done in take, whether the message finished, failed or was cut
        // off.
        if (m_source.close)
            m_source.close(lane.message);
        lane.message = NoMessage;
        lane.mapped = nullptr;
    }

    const Md5Source& m_source;
    std::vector<size_t> m_messages;
    std::vector<std::optional<Md5Digest>>& m_digests;
    std::unique_ptr<unsigned char[]> m_memory;
    Lane m_lanes[Lanes];
    alignas(64) uint32_t m_state[4][Lanes] = {};
    // The 64 zero bytes that idle lanes hash over and over; the result is never used as a digest.
    alignas(64) unsigned char m_idle[64] = {};
    // Index into m_messages of the next message to take.
    size_t m_next = 0;
    std::vector<size_t> m_unfinished;
};

// Hashes each message in turn with OpenSSL through one LaneBuffer-sized buffer; a message whose
// open or any read fails gets no digest.
void openSslMany(const Md5Source& source, const std::vector<size_t>& messages,
                 std::vector<std::optional<Md5Digest>>& digests)
{
    std::vector<unsigned char> buffer(LaneBuffer);
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    for (size_t message : messages) {
        if (source.open && !source.open(message))
            continue;
        // One context serves all messages, and each Init restarts it.
        EVP_DigestInit_ex(context, EVP_md5(), nullptr);
        bool ok = true;
        // A size of 0 skips the loop and yields the digest of the empty message.
        for (uint64_t offset = 0; ok && offset < source.sizes[message]; offset += buffer.size()) {
            const size_t length = static_cast<size_t>(std::min<uint64_t>(buffer.size(), source.sizes[message] - offset));
            ok = source.read(message, offset, buffer.data(), length);
            if (ok)
                EVP_DigestUpdate(context, buffer.data(), length);
        }
        Md5Digest digest{};
        unsigned int length = 0;
        // The context is finalized even after a failed read, but the digest is then dropped.
        EVP_DigestFinal_ex(context, digest.data(), &length);
        if (ok)
            digests[message] = digest;
        if (source.close)
            source.close(message);
    }
    EVP_MD_CTX_free(context);
}

} // namespace

bool Md5LanesAvailable()
{
    // The CPU check runs once, and later calls return the stored answer.
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}

std::vector<std::optional<Md5Digest>> Md5Many(const Md5Source& source, Md5Engine engine)
{
    // One entry per message, each nullopt until a digest is stored.
    std::vector<std::optional<Md5Digest>> digests(source.sizes.size());
    std::vector<size_t> laneMessages;
    std::vector<size_t> singleMessages;
    // On a processor without AVX-512, even a forced Lanes falls back to OpenSSL for every message.
    const bool lanes = (engine == Md5Engine::Lanes || engine == Md5Engine::Automatic) && Md5LanesAvailable();
    if (lanes) {
        // A lane costs as much when the others idle: a message larger than a
        // sixteenth of all would run alone at the end, slower than one MD5 on
        // its own, and so would messages too few to fill the lanes.
        uint64_t total = 0;
        for (uint64_t size : source.sizes)
            total += size;
        // Under Automatic, fewer than eight messages all go to OpenSSL.
        const bool few = engine == Md5Engine::Automatic && source.sizes.size() < Lanes / 2;
        for (size_t message = 0; message < source.sizes.size(); ++message) {
            // For example, twenty messages totalling 1,600 bytes send any message over 100 bytes
            // to OpenSSL. Forcing Lanes sends every message to the lanes.
            const bool alone = engine == Md5Engine::Automatic && (few || source.sizes[message] > total / Lanes);
            (alone ? singleMessages : laneMessages).push_back(message);
        }
    } else {
        for (size_t message = 0; message < source.sizes.size(); ++message)
            singleMessages.push_back(message);
    }
    if (!laneMessages.empty()) {
        LaneHasher lanes(source, std::move(laneMessages), digests);
        // The return value is not used, because unfinished() also lists messages whose tail copy
        // failed while the run went on.
        lanes.run();
        // What a shrinking mapped file cut off is read again, without mappings.
        if (!lanes.unfinished().empty()) {
            // Each cut-off message has no digest stored yet and is opened again and read from its
            // start.
            Md5Source reading = source;
            reading.map = nullptr;
            std::vector<size_t> again = lanes.unfinished();
            openSslMany(reading, again, digests);
        }
    }
    openSslMany(source, singleMessages, digests);
    return digests;
}

} // namespace tw
