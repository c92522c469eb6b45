#pragma once
// The card names of a load, each kept once and known by its number, so that
// a line or an entry costs a number however long its name is.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <mervick/text/byte_order.h>

namespace mervick {

/// Distinct names in the order they were first added; a name's number never
/// changes, and a name's bytes never move, so the structures that share a
/// table stay valid as it grows and a view of a name lives as long as the
/// table.
///
/// A load adds a name per line, so Add is the whole cost of naming a line:
/// - the names lie packed in a few large blocks, with no allocation per name;
/// - a name above every name so far (each name of a sorted deck list) is new
///   without a search: it is appended, and the hash index takes it only when
///   a name that is not above them all comes to be looked up;
/// - the index is one open-addressed array of numbers with their hashes: no
///   node per name, one probe in the common case.
class NameTable final {
public:
    NameTable() = default;
    /// A copy has its own names and index.
    NameTable(const NameTable& other);
    NameTable& operator=(const NameTable&) = delete;
    ~NameTable();

    /// The number of `name`, added when it is new. Distinct names are found
    /// cards or a test's few, far below the number's range.
    std::uint32_t Add(std::string_view name) {
        if (m_names.empty() || CompareBytes(name, m_names[m_greatest]) > 0) {
            m_greatest = Append(name);
            return m_greatest;
        }
        return AddBelowGreatest(name);
    }
    std::string_view operator[](std::uint32_t number) const { return m_names[number]; }
    std::size_t Size() const { return m_names.size(); }

private:
    std::uint32_t Append(std::string_view name) {
        const auto number = static_cast<std::uint32_t>(m_names.size());
        m_names.push_back(Keep(name));
        return number;
    }
    /// A copy of `name` in the blocks, where it stays.
    std::string_view Keep(std::string_view name) {
        if (name.size() > m_room) {
            NewBlock(name.size());
        }
        CopyBytes(m_free, name.data(), name.size());
        const std::string_view kept(m_free, name.size());
        m_free += name.size();
        m_room -= name.size();
        return kept;
    }
    void NewBlock(std::size_t atLeast);
    std::uint32_t AddBelowGreatest(std::string_view name);
    /// Puts the names added since the last call into the index.
    void IndexNewNames();
    void Grow();

    std::vector<std::string_view> m_names;
    std::uint32_t m_greatest = 0;  ///< the number of the name above all others
    std::size_t m_indexed = 0;     ///< names [0, m_indexed) are in the index
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;  ///< the unused end of the newest block
    std::size_t m_room = 0;  ///< its size
    std::size_t m_nextBlock = 1024;
    /// Open addressing, a power of two in size and at most half full: a slot
    /// holds the name's hash in its high half and its number + 1 in its low
    /// half, 0 when empty, so most probes decide without touching a name.
    std::vector<std::uint64_t> m_slots;
};

/// A table a structure may add to: its own, or a copy of one it shares.
/// Structures filled by one load share one table and add to it directly.
inline NameTable& OwnNames(std::shared_ptr<NameTable>& names) {
    if (!names) {
        names = std::make_shared<NameTable>();
    } else if (names.use_count() > 1) {
        names = std::make_shared<NameTable>(*names);
    }
    return *names;
}

}  // namespace mervick
