#pragma once
// Availability counts and the limits they bound.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <mervick/deck/deck_rules.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/selection.h>

namespace mervick {

class CardData;
class Global;

/// The one clamp of a limit: into [minimum, maximum] while the two differ,
/// the minimum tested first; the value as it is while they are equal. With a
/// maximum below the minimum (a negative count) a value above the maximum
/// therefore becomes that maximum, which draws nothing.
std::int32_t ClampLimit(std::int32_t value, std::int32_t minimum, std::int32_t maximum);

/// What a limit's four typed characters can hold. A step never leaves this
/// range, so a limit the player reaches is one a deck list's five-character
/// count field holds too.
inline constexpr std::int32_t kLowestLimit = -999;
inline constexpr std::int32_t kHighestLimit = 9999;

/// A limit as plain data, the model behind a limit spin edit. Its text is the
/// truth (a player may type "-" or "12"); its value is that text read as a
/// whole number, or the minimum when it is not one.
class LimitState final {
public:
    std::int32_t Value() const;
    const std::string& Text() const { return m_text; }
    std::int32_t Minimum() const { return m_minimum; }
    std::int32_t Maximum() const { return m_maximum; }
    bool Enabled() const { return m_enabled; }

    /// Sets the value: clamped into [minimum, maximum] while the two differ,
    /// taken as it is while they are equal. Notifies when the text changes.
    void SetValue(std::int32_t value);
    /// The value `steps` away from Value(), kept within kLowestLimit to
    /// kHighestLimit and then clamped as SetValue clamps it.
    std::int32_t SteppedValue(std::int32_t steps) const;
    /// SetValue(SteppedValue(steps)): an arrow key, an arrow button, the wheel.
    void Step(std::int32_t steps) { SetValue(SteppedValue(steps)); }
    /// Sets the text as typed; notifies when it changes.
    void SetText(std::string text);
    /// Brings a typed value back within the bounds (focus loss).
    void Clamp();
    void SetMaximum(std::int32_t maximum) { m_maximum = maximum; }
    void SetMinimum(std::int32_t minimum) { m_minimum = minimum; }
    void SetEnabled(bool enabled);

    /// Called after every change of the text.
    std::function<void()> onChange;
    /// Called after a change of the enabled flag.
    std::function<void()> onEnabledChange;

private:
    std::string m_text = "0";
    std::int32_t m_minimum = 0;
    std::int32_t m_maximum = 0;
    bool m_enabled = false;
};

/// The five limits, by DrawType.
using Limits = std::array<LimitState, 5>;

/// The limits' values, by DrawType.
std::array<std::int32_t, 5> LimitValues(const Limits& limits);

/// The running total of the five limits, summed wide so that five large
/// limits cannot wrap into a negative total.
std::int64_t LimitTotal(const Limits& limits);

/// The number of copies of `type` in the selection that pass its filter
/// (a wrapping signed 32-bit sum). 0 without a lookup when the type's total
/// is not above 0. Throws ConversionError or IoError.
std::int32_t CountAvailable(DrawType type, const Selection& selection,
                            const RefineSettings& settings, CardData& cards);

/// CountAvailable under `rules`. With default rules it is CountAvailable.
/// With a cap of K, each card (its entries of a count above 0 in the type's
/// list, summed by name) that passes adds min(copies, K) instead of its
/// copies. With a start deck placed by PlaceStartDeck (which throws
/// BuildError for one the selection cannot give), its copies of the type
/// count whether they pass or not, and a passing card adds only what the
/// start deck leaves of it (under the cap, K less the start deck's copies).
std::int32_t CountAvailable(DrawType type, const Selection& selection,
                            const RefineSettings& settings, CardData& cards,
                            const DeckRules& rules);

/// The availability update of a limit: the count becomes its maximum, the
/// limit is enabled exactly when the count is not 0, and a value above the
/// count is lowered to it.
void ApplyAvailability(LimitState& limit, std::int32_t count);

/// CountAvailable then ApplyAvailability; returns the count.
std::int32_t Count(DrawType type, const Selection& selection, const RefineSettings& settings,
                   CardData& cards, LimitState& limit);

/// Count for each of `types`: the recount after a refinement dialog's Ok,
/// one command that reads the card data file once.
void Recount(std::span<const DrawType> types, const Selection& selection,
             const RefineSettings& settings, Global& global, Limits& limits);

/// Recount under `rules` (a Rules dialog's Ok recounts every type so).
void Recount(std::span<const DrawType> types, const Selection& selection,
             const RefineSettings& settings, Global& global, Limits& limits,
             const DeckRules& rules);

/// Per type, its availability count when the selection holds copies of it
/// (its total is above 0), std::nullopt otherwise.
using Availability = std::array<std::optional<std::int32_t>, 5>;

/// The counts a load runs: CountAvailable for each type with copies. A
/// failure is an Error whose message names the type first ("counting the
/// asset cards: card 'Drone', field Hp: 'x' is not a valid integer value").
Availability CountTypesWithCopies(const Selection& selection, const RefineSettings& settings,
                                  CardData& cards, const DeckRules& rules = {});

/// A load's counts onto the limits: ApplyAvailability for each type with
/// copies; the limit of a type without copies is only disabled (its value
/// stays as it was).
void ApplyLoadAvailability(const Availability& available, Limits& limits);

}  // namespace mervick
