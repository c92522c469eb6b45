#pragma once
// The card names of a load, each kept once and known by its number, so that
// a line or an entry costs a number however long its name is.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace mervick {

/// Distinct names in the order they were first added; a name's number never
/// changes, so the structures that share a table stay valid as it grows.
class NameTable final {
public:
    NameTable() = default;
    /// A copy has its own index over its own names.
    NameTable(const NameTable& other);
    NameTable& operator=(const NameTable&) = delete;

    /// The number of `name`, added when it is new. Distinct names are found
    /// cards or a test's few, far below the number's range.
    std::uint32_t Add(std::string_view name);
    const std::string& operator[](std::uint32_t number) const { return m_names[number]; }
    std::size_t Size() const { return m_names.size(); }

private:
    // A deque keeps every name in place as it grows, so the index may hold
    // views of them.
    std::deque<std::string> m_names;
    std::unordered_map<std::string_view, std::uint32_t> m_index;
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
