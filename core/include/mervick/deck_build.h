#pragma once
// The random deck build, without any window: from the Selection, the
// settings, the headquarters text, five limits and a seed to a BuiltDeck.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/refine_vars.h>
#include <mervick/selection.h>

namespace mervick {

class CardData;
class Global;

/// The build's pseudo-random source: a 32-bit linear congruential generator.
class DeckRandom final {
public:
    explicit DeckRandom(std::uint32_t seed = 0) : m_state(seed) {}
    /// Milliseconds since midnight UTC: 0 to 86,399,999.
    static std::uint32_t SeedFromClock();
    /// Advances the state (S = S * 134775813 + 1 mod 2^32) and returns it;
    /// the uniform number r is that state / 2^32.
    std::uint32_t NextUniform() {
        m_state = m_state * 134775813u + 1u;
        return m_state;
    }
    std::uint32_t State() const { return m_state; }

private:
    std::uint32_t m_state;
};

/// floor(r * n) for r = m / 2^32, exactly: every one of the n entries is
/// equally likely. DrawIndex(2099557098, 5) == 2.
inline std::uint32_t DrawIndex(std::uint32_t m, std::uint32_t n) {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(m) * n) >> 32);
}

/// A strict "less than" over names for the sorted result list.
using NameOrder = std::function<bool(std::string_view, std::string_view)>;

/// Case-insensitive order (ASCII letters folded), ties broken by byte order,
/// so names equal byte for byte are always neighbours.
bool DefaultNameOrder(std::string_view a, std::string_view b);

using Pools = std::array<std::vector<std::string>, 5>;

/// The Pools as runs: one entry per passing selection entry, its count the
/// number of copies, so a count of millions costs no more than a count of 1.
using PoolRuns = std::array<std::vector<CardEntry>, 5>;

/// The copies each type may draw, as runs: per entry of a type whose total is
/// above 0, found and passing its filter and of a count above 0, in selection
/// order. Throws ConversionError or IoError from the lookups and filters.
PoolRuns BuildPoolRuns(const Selection& selection, const RefineSettings& settings, CardData& cards);

/// BuildPoolRuns with every copy spelled out.
Pools BuildPools(const Selection& selection, const RefineSettings& settings, CardData& cards);

/// A built deck: counted names in the order of the result list. The window
/// and `mervick-cli build` show it as DeckLines and save it from here.
using BuiltDeck = std::vector<CardEntry>;

/// Counts equal neighbours of the sorted names, each name cut to the
/// capacity of a card's name.
BuiltDeck CompactResult(const std::vector<std::string>& sortedNames);

/// The deck as the result list shows it: FormatDeckLine of each entry.
std::vector<std::string> DeckLines(const BuiltDeck& deck);

struct BuildRequest final {
    std::string hqText{kNormalHq};
    std::array<std::int32_t, 5> limits{};  ///< by DrawType; 0 or less draws nothing
    std::uint32_t seed = 0;
    NameOrder order = DefaultNameOrder;
};

/// The draw alone, with no card file: the headquarters of `request.hqText`
/// (Random draws one of `hqList`'s choices: its placeholder or one line), then each type's limit
/// drawn from its Pool without replacement, the names sorted by `request.order` and compacted.
/// Throws BuildError when a Pool runs out.
BuiltDeck DrawDeck(PoolRuns pools, const std::vector<CardEntry>& hqList,
                   const BuildRequest& request);

/// The whole build, one command that reads the card data file once:
/// BuildPoolRuns, then DrawDeck. Throws BuildError when a
/// Pool runs out, ConversionError or IoError from the filters and lookups.
BuiltDeck BuildDeck(const Selection& selection, const RefineSettings& settings, Global& global,
                    const BuildRequest& request);

}  // namespace mervick
