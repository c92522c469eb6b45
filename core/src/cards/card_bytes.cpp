#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <mervick/cards/card_bytes.h>
#include <mervick/cards/card_record.h>
#include <mervick/text/byte_order.h>

namespace mervick {
namespace {

/// The key of a name of `length` bytes at `name`: its length and its last
/// eight bytes (a shorter name's bytes, the rest zero), mixed into 32 bits.
/// Neighbours in a sorted file share their first bytes and often their
/// lengths, rarely their last eight bytes, so their keys differ.
std::uint32_t KeyOf(const unsigned char* name, std::size_t length) noexcept {
    std::uint64_t word = 0;
    if (length >= 8) {
        word = LoadWord(name + length - 8);
    } else {
        std::array<unsigned char, 8> bytes{};
        std::copy_n(name, length, bytes.begin());
        word = LoadWord(bytes.data());
    }
    // The fold keeps every byte in the low half; the multiplication carries
    // the low half into the high one.
    word = (word ^ (word >> 32)) + length;
    return static_cast<std::uint32_t>((word * 0x9E3779B97F4A7C15u) >> 32);
}

/// The length a record's `Name` has: its length byte, a damaged one above
/// the capacity taken as the capacity.
std::size_t NameLength(const unsigned char* record) noexcept {
    return std::min<std::size_t>(record[layout::kName], kNameCapacity);
}

/// The index of the first of `keys` at or after `from` that equals `key`;
/// keys.size() when none does, `from` itself when it lies past them. The
/// keys are compared sixteen at a time where the processor allows it (SSE2,
/// on every x86-64 processor).
std::size_t FindKey(std::span<const std::uint32_t> keys, std::uint32_t key,
                    std::size_t from) noexcept {
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(key));
    // A bit per key of four that equals `key`.
    const auto equal = [&](std::size_t at) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys.data() + at));
        return static_cast<unsigned>(
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, wanted))));
    };
    for (; i + 16 <= keys.size(); i += 16) {
        const unsigned found =
            equal(i) | (equal(i + 4) << 4) | (equal(i + 8) << 8) | (equal(i + 12) << 12);
        if (found != 0) {
            return i + static_cast<std::size_t>(std::countr_zero(found));
        }
    }
#endif
    while (i < keys.size() && keys[i] != key) {
        ++i;
    }
    return i;
}

/// Starts loading the cache lines a record spans (112 bytes span two or
/// three), without waiting for them.
void PrefetchRecord(const unsigned char* record) noexcept {
#if defined(__GNUC__)
    __builtin_prefetch(record);
    __builtin_prefetch(record + 64);
    __builtin_prefetch(record + kRecordSize - 1);
#else
    (void)record;
#endif
}

const unsigned char* AsBytes(std::string_view name) noexcept {
    return reinterpret_cast<const unsigned char*>(name.data());
}

std::unique_ptr<unsigned char[]> CopyOf(std::span<const unsigned char> bytes) {
    auto copy = std::make_unique_for_overwrite<unsigned char[]>(bytes.size());
    if (!bytes.empty()) {
        std::memcpy(copy.get(), bytes.data(), bytes.size());
    }
    return copy;
}

}  // namespace

CardBytes::CardBytes(std::unique_ptr<unsigned char[]> bytes, std::size_t size)
    : m_bytes(std::move(bytes)),
      m_size(size),
      m_records(size / kRecordSize),
      m_keys(std::make_unique_for_overwrite<std::uint32_t[]>(m_records)),
      m_keyed((m_records + kBlockRecords - 1) / kBlockRecords) {}

std::span<const std::uint32_t> CardBytes::KeysThroughBlockOf(std::size_t record) const noexcept {
    const std::size_t block = record / kBlockRecords;
    const std::size_t end = std::min(m_records, (block + 1) * kBlockRecords);
    if (!m_keyed[block]) {
        for (std::size_t r = block * kBlockRecords; r < end; ++r) {
            const unsigned char* bytes = m_bytes.get() + r * kRecordSize;
            m_keys[r] = KeyOf(bytes + layout::kName + 1, NameLength(bytes));
        }
        m_keyed[block] = true;
    }
    return {m_keys.get(), end};
}

CardBytes::CardBytes(std::span<const unsigned char> bytes)
    : CardBytes(CopyOf(bytes), bytes.size()) {}

std::size_t CardBytes::Find(std::string_view name, std::size_t start) const noexcept {
    if (name.size() > kNameCapacity) {
        return std::max(start, Records());  // longer than any `Name` can be
    }
    const unsigned char* wanted = AsBytes(name);
    const std::uint32_t key = KeyOf(wanted, name.size());
    std::size_t p = start;
    while (p < Records()) {
        const std::span<const std::uint32_t> keys = KeysThroughBlockOf(p);
        p = FindKey(keys, key, p);
        if (p == keys.size()) {
            continue;  // on to the next block
        }
        const unsigned char* record = m_bytes.get() + p * kRecordSize;
        // The record is most likely the one found, which the lookup copies
        // whole: ask for all its cache lines at once, not one after another.
        PrefetchRecord(record);
        if (NameLength(record) == name.size() &&
            SameBytes(record + layout::kName + 1, wanted, name.size())) {
            return p;
        }
        ++p;
    }
    return p;
}

}  // namespace mervick
