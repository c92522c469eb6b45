#pragma once
// The Selection: what a loaded deck list offers to draw from.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/selection/name_table.h>

namespace mervick {

class CardData;
class DeckLineList;
class DeckListReader;

/// The five drawable card types, always handled in this order.
enum class DrawType : std::uint8_t { Asset, Base, Enhancement, Intervention, Program };
inline constexpr std::array<DrawType, 5> kDrawTypes = {DrawType::Asset, DrawType::Base,
                                                       DrawType::Enhancement,
                                                       DrawType::Intervention, DrawType::Program};
inline constexpr std::size_t Index(DrawType type) {
    return static_cast<std::size_t>(type);
}
/// "asset", "base", "enhancement", "intervention", "program".
std::string_view TypeName(DrawType type);
/// The card type letter of a drawable type ('A', 'B', 'E', 'I', 'P').
char TypeLetter(DrawType type);

/// A counted card name; the name holds the card's whole `Name`.
struct CardEntry final {
    std::int32_t count = 0;
    std::string name;
    friend bool operator==(const CardEntry&, const CardEntry&) = default;
};

/// An entry of a CardEntries as it is read: its count and a view of its
/// name in the list's table, valid while the table lives. Converts to a
/// CardEntry (a copy).
struct CardEntryRef final {
    std::int32_t count;
    std::string_view name;
    operator CardEntry() const {  // NOLINT: a copy on request
        return CardEntry{count, std::string(name)};
    }
    friend bool operator==(const CardEntryRef& a, const CardEntry& b) {
        return a.count == b.count && a.name == b.name;
    }
};

/// A list of counted names that keeps each name once in a NameTable and an
/// entry as its count and its name's number: 8 bytes however long the name.
/// Reads as a std::vector<CardEntry> does (size, [], iteration yielding
/// CardEntryRef) and converts from and to one. Copies share the table until
/// one of them adds a name.
class CardEntries final {
public:
    using value_type = CardEntry;
    using reference = CardEntryRef;
    using const_reference = CardEntryRef;
    using size_type = std::size_t;
    class const_iterator;
    using iterator = const_iterator;

    CardEntries() = default;
    CardEntries(std::initializer_list<CardEntry> entries);
    CardEntries(const std::vector<CardEntry>& entries);  // NOLINT: reads as the vector it was
    operator std::vector<CardEntry>() const;             // NOLINT: the same, the other way

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    CardEntryRef operator[](std::size_t i) const {
        return CardEntryRef{m_entries[i].count, (*m_names)[m_entries[i].name]};
    }
    CardEntryRef front() const { return (*this)[0]; }
    CardEntryRef back() const { return (*this)[size() - 1]; }
    const_iterator begin() const;
    const_iterator end() const;

    void push_back(const CardEntry& entry);
    void clear() { m_entries.clear(); }

    /// For a load that fills several lists over one table: the table to
    /// share (the list must be empty), an entry by its name's number in it,
    /// the number of entry `i`'s name, and a new count for entry `i`.
    void ShareNames(std::shared_ptr<NameTable> names);
    void PushNumbered(std::int32_t count, std::uint32_t name) {
        m_entries.push_back({count, name});
    }
    std::uint32_t NameNumber(std::size_t i) const { return m_entries[i].name; }
    void SetCount(std::size_t i, std::int32_t count) { m_entries[i].count = count; }

    friend bool operator==(const CardEntries& a, const CardEntries& b);
    friend bool operator==(const CardEntries& a, const std::vector<CardEntry>& b);

private:
    struct Entry final {
        std::int32_t count;
        std::uint32_t name;  ///< number in m_names
    };
    std::vector<Entry> m_entries;
    std::shared_ptr<NameTable> m_names;
};

class CardEntries::const_iterator final {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = CardEntry;
    using difference_type = std::ptrdiff_t;
    using reference = CardEntryRef;
    using pointer = void;

    const_iterator() = default;
    const_iterator(const CardEntries* list, std::size_t at) : m_list(list), m_at(at) {}
    CardEntryRef operator*() const { return (*m_list)[m_at]; }
    CardEntryRef operator[](difference_type n) const {
        return (*m_list)[m_at + static_cast<std::size_t>(n)];
    }
    const_iterator& operator++() {
        ++m_at;
        return *this;
    }
    const_iterator operator++(int) { return {m_list, m_at++}; }
    const_iterator& operator--() {
        --m_at;
        return *this;
    }
    const_iterator operator--(int) { return {m_list, m_at--}; }
    const_iterator& operator+=(difference_type n) {
        m_at += static_cast<std::size_t>(n);
        return *this;
    }
    const_iterator& operator-=(difference_type n) {
        m_at -= static_cast<std::size_t>(n);
        return *this;
    }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
        return static_cast<difference_type>(a.m_at) - static_cast<difference_type>(b.m_at);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
        return a.m_at == b.m_at;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
        return a.m_at <=> b.m_at;
    }

private:
    const CardEntries* m_list = nullptr;
    std::size_t m_at = 0;
};

inline CardEntries::const_iterator CardEntries::begin() const {
    return {this, 0};
}
inline CardEntries::const_iterator CardEntries::end() const {
    return {this, size()};
}

/// Each type's list against lists written out as vectors (a test's).
bool operator==(const std::array<CardEntries, 5>& a,
                const std::array<std::vector<CardEntry>, 5>& b);

struct Selection final {
    /// By DrawType, in deck list order. Of a run of lines of one card in a
    /// type's list, the first is an entry of its own (its lookup may resume
    /// past a record of that name) and the rest are one entry of their
    /// summed count while their counts stay at or above 0 (or below) and the
    /// sum fits: each of them asks again for the name just asked for and
    /// finds what the line before it found. So every count, filter and draw
    /// comes out as it would from the lines one by one, in any card data
    /// file, and a list repeating a card millions of times holds two entries.
    std::array<CardEntries, 5> lists;
    std::array<std::int32_t, 5> totals{};  ///< sums of the lists' counts (wrapping)
    /// Entry 0 is the placeholder {0, ""} for the normal headquarters and one
    /// choice of the Random draw; then one entry per run of neighbouring
    /// headquarters lines naming one card, in line order, its count the
    /// number of those lines: as many choices, each one a line.
    CardEntries hqList{CardEntry{}};

    const CardEntries& List(DrawType type) const { return lists[Index(type)]; }
    std::int32_t Total(DrawType type) const { return totals[Index(type)]; }
};

inline constexpr std::string_view kRandomHq = "Random";
inline constexpr std::string_view kNormalHq = "Normal HQ";

/// The rows of the headquarters box: names in runs of repeated rows, each
/// run a name's number and where it ends, so a list of a million
/// headquarters lines costs 8 bytes a run and no string a row. Reads as a
/// std::vector<std::string_view> does (size, [], iteration; each view valid
/// while the rows live) and compares with a std::vector<std::string>.
class HqItems final {
public:
    using value_type = std::string_view;
    using reference = std::string_view;
    using const_reference = std::string_view;
    using size_type = std::size_t;
    class const_iterator;
    using iterator = const_iterator;

    HqItems() = default;
    HqItems(std::initializer_list<std::string> items);
    HqItems(const std::vector<std::string>& items);  // NOLINT: reads as the vector it was

    std::size_t size() const { return m_runs.empty() ? 0 : m_runs.back().end; }
    bool empty() const { return m_runs.empty(); }
    /// Row `row`'s name: a search over the runs.
    std::string_view operator[](std::size_t row) const;
    const_iterator begin() const;
    const_iterator end() const;

    /// `copies` rows of `name`.
    void Append(std::string_view name, std::uint32_t copies = 1);
    /// For a load: the table to share (the rows must be empty), and rows by
    /// their name's number in it.
    void ShareNames(std::shared_ptr<NameTable> names);
    void AppendNumbered(std::uint32_t name, std::uint32_t copies);

    friend bool operator==(const HqItems& a, const HqItems& b);
    friend bool operator==(const HqItems& a, const std::vector<std::string>& b);

private:
    friend class const_iterator;
    struct Run final {
        std::uint32_t end;   ///< the row after the run's last
        std::uint32_t name;  ///< number in m_names
    };
    std::vector<Run> m_runs;
    std::shared_ptr<NameTable> m_names;
};

class HqItems::const_iterator final {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using reference = std::string_view;
    using pointer = void;

    const_iterator() = default;
    const_iterator(const HqItems* items, std::size_t run, std::size_t row)
        : m_items(items), m_run(run), m_row(row) {}
    std::string_view operator*() const { return (*m_items->m_names)[m_items->m_runs[m_run].name]; }
    const_iterator& operator++() {
        if (++m_row == m_items->m_runs[m_run].end) {
            ++m_run;
        }
        return *this;
    }
    const_iterator operator++(int) {
        const_iterator was = *this;
        ++*this;
        return was;
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
        return a.m_row == b.m_row;
    }

private:
    const HqItems* m_items = nullptr;
    std::size_t m_run = 0;
    std::size_t m_row = 0;
};

inline HqItems::const_iterator HqItems::begin() const {
    return {this, 0, 0};
}
inline HqItems::const_iterator HqItems::end() const {
    return {this, m_runs.size(), size()};
}

/// What the headquarters box offers after a load.
struct HqChoices final {
    HqItems items{std::string(kNormalHq)};
    std::string text{kNormalHq};
    friend bool operator==(const HqChoices&, const HqChoices&) = default;
};

/// Called now and then during a load with the lines read so far; returning
/// false stops the load (LoadSelection then throws LoadCancelled).
using LoadProgress = std::function<bool(std::int64_t linesRead)>;

/// A load stopped by its LoadProgress.
struct LoadCancelled final {};

/// Reads the whole deck list into `selection`, `cardList` (one line per
/// found card, with the card's full `Name`) and `hqChoices`. Lines whose name
/// matches no card are skipped. On a failure the outputs are left partly
/// filled and the exception (ConversionError or IoError) passes on.
void LoadSelection(DeckListReader& reader, CardData& cards, Selection& selection,
                   DeckLineList& cardList, HqChoices& hqChoices, const LoadProgress& progress = {});

}  // namespace mervick
