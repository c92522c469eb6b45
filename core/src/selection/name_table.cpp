/*
 * Gives each distinct name a number and finds that number again through a hash table with linear
 * probing. A slot packs the name's hash into its high 32 bits and the number plus one into its low
 * 32, so 0 can mean empty. Names can be appended before they are indexed; m_indexed marks how far
 * the slots have caught up, and AddBelowGreatest closes that gap before it searches.
 */
#include <algorithm>

#include <mervick/selection/name_table.h>

namespace mervick {
namespace {

/// A hash of a name eight bytes at a time: names are short (a card's is at
/// most 45 bytes), so a few multiplications spread them well enough for a
/// table that compares whole names on a hash match.
std::uint32_t HashName(std::string_view name) noexcept {
    constexpr std::uint64_t kMix = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hash = name.size() * kMix;
    const auto mix = [&hash](std::uint64_t word) {
        hash = (hash ^ word) * kMix;
        hash ^= hash >> 29;
    };
    const std::size_t size = name.size();
    if (size >= 8) {
        // A 20-byte name mixes the words at 0 and 8, then the one at 12, which overlaps by four
        // bytes.
        for (std::size_t i = 0; i + 8 < size; i += 8) {
            mix(LoadWord(name.data() + i));
        }
        mix(LoadWord(name.data() + size - 8));  // the last eight, overlapping
    } else {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i < size; ++i) {
            word = (word << 8) | static_cast<unsigned char>(name[i]);
        }
        mix(word);
    }
    return static_cast<std::uint32_t>(hash >> 32);
}

constexpr std::size_t kLargestBlock = 64 * 1024;

}  // namespace

// Slots hold numbers, not addresses, so they can be copied as they are, provided the names are
// kept in the same order.
NameTable::NameTable(const NameTable& other)
    : m_greatest(other.m_greatest), m_indexed(other.m_indexed), m_slots(other.m_slots) {
    m_names.reserve(other.m_names.size());
    for (const std::string_view name : other.m_names) {
        m_names.push_back(Keep(name));
    }
}

NameTable::~NameTable() = default;

// Earlier blocks stay where they are, so names already stored in them do not move. A request above
// the planned size gets a block of its own length.
void NameTable::NewBlock(std::size_t atLeast) {
    const std::size_t size = std::max(m_nextBlock, atLeast);
    m_blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
    m_free = m_blocks.back().get();
    m_room = size;
    m_nextBlock = std::min(m_nextBlock * 2, kLargestBlock);
}

// The slot count stays a power of two, as the mask requires. Stored hashes are reused, so no name
// is read again.
void NameTable::Grow() {
    std::vector<std::uint64_t> slots(std::max<std::size_t>(16, m_slots.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (const std::uint64_t slot : m_slots) {
        if (slot != 0) {
            std::size_t at = static_cast<std::size_t>(slot >> 32) & mask;
            while (slots[at] != 0) {
                at = (at + 1) & mask;
            }
            slots[at] = slot;
        }
    }
    m_slots = std::move(slots);
}

void NameTable::IndexNewNames() {
    for (; m_indexed < m_names.size(); ++m_indexed) {
        // Keeps at least half the slots empty, so every probe ends: 16 slots take eight names, and
        // the ninth doubles them.
        if ((m_indexed + 1) * 2 > m_slots.size()) {
            Grow();
        }
        const std::uint32_t hash = HashName(m_names[m_indexed]);
        const std::size_t mask = m_slots.size() - 1;
        std::size_t at = hash & mask;
        while (m_slots[at] != 0) {
            at = (at + 1) & mask;
        }
        m_slots[at] = (std::uint64_t{hash} << 32) | (m_indexed + 1);
    }
}

std::uint32_t NameTable::AddBelowGreatest(std::string_view name) {
    IndexNewNames();
    // Growing has to happen before the probe, because it would move the slot that the probe
    // settles on.
    if ((m_names.size() + 1) * 2 > m_slots.size()) {
        Grow();
    }
    const std::uint32_t hash = HashName(name);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = hash & mask;
    for (; m_slots[at] != 0; at = (at + 1) & mask) {
        const std::uint64_t slot = m_slots[at];
        if (static_cast<std::uint32_t>(slot >> 32) == hash) {
            const auto number = static_cast<std::uint32_t>(slot) - 1;
            if (m_names[number] == name) {
                return number;
            }
        }
    }
    // Below the greatest name, so it stays the greatest.
    const std::uint32_t number = Append(name);
    m_slots[at] = (std::uint64_t{hash} << 32) | (number + 1);
    // The new name is already in its slot, so IndexNewNames must not insert it again.
    m_indexed = m_names.size();
    return number;
}

}  // namespace mervick
