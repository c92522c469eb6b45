/*
 * Counts how many copies of each card type a selection can supply under the filters and deck
 * rules, and fits the limits to those counts. A card has to be looked up first, because the filter
 * reads the current card that the lookup sets. ApplyAvailability then sets a limit's maximum,
 * switches it on or off and lowers a value that is too high. Recount applies each count as soon as
 * it is made, while CountTypesWithCopies gathers the counts first, so an error there leaves the
 * limits untouched.
 */
#include <algorithm>
#include <climits>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <mervick/cards/global.h>
#include <mervick/deck/counts.h>
#include <mervick/refine/filters.h>
#include <mervick/text/errors.h>
#include <mervick/text/text_to_integer.h>

namespace mervick {

// Equal bounds mean that no range is set, so the value passes unchanged: 7 within 0 to 0 stays 7,
// while 55 within 0 to 40 becomes 40.
std::int32_t ClampLimit(std::int32_t value, std::int32_t minimum, std::int32_t maximum) {
    if (minimum != maximum) {
        if (value < minimum) {
            return minimum;
        }
        if (value > maximum) {
            return maximum;
        }
    }
    return value;
}

std::int32_t LimitState::Value() const {
    return TryTextToInteger(m_text).value_or(m_minimum);
}

void LimitState::SetValue(std::int32_t value) {
    SetText(IntegerToText(ClampLimit(value, m_minimum, m_maximum)));
}

std::int32_t LimitState::SteppedValue(std::int32_t steps) const {
    // Widened, so that no step can overflow.
    const std::int64_t target = std::int64_t{Value()} + steps;
    // These fixed bounds make the cast lossless and still hold when minimum equals maximum, where
    // ClampLimit lets any value through.
    const auto kept =
        static_cast<std::int32_t>(std::clamp<std::int64_t>(target, kLowestLimit, kHighestLimit));
    return ClampLimit(kept, m_minimum, m_maximum);
}

void LimitState::SetText(std::string text) {
    // Setting the same text again makes no call, which also ends the recursion if onChange sets
    // the text it was just told about.
    if (text == m_text) {
        return;
    }
    m_text = std::move(text);
    if (onChange) {
        onChange();
    }
}

// Rewrites the text from its value: with a range of 0 to 40, "abc" becomes "0" and "55" becomes
// "40".
void LimitState::Clamp() {
    SetValue(Value());
}

void LimitState::SetEnabled(bool enabled) {
    if (enabled == m_enabled) {
        return;
    }
    m_enabled = enabled;
    if (onEnabledChange) {
        onEnabledChange();
    }
}

std::int32_t CountAvailable(DrawType type, const Selection& selection,
                            const RefineSettings& settings, CardData& cards) {
    if (selection.Total(type) <= 0) {
        return 0;
    }
    // Unsigned arithmetic wraps like the signed 32-bit sum it stands for,
    // without the undefined behaviour of a signed overflow.
    std::uint32_t sum = 0;
    for (const CardEntryRef entry : selection.List(type)) {
        if (cards.CardLookup(entry.name) && PassesFilter(type, cards.Current(), settings)) {
            sum += static_cast<std::uint32_t>(entry.count);
        }
    }
    return static_cast<std::int32_t>(sum);
}

std::int32_t CountAvailable(DrawType type, const Selection& selection,
                            const RefineSettings& settings, CardData& cards,
                            const DeckRules& rules) {
    if (rules.IsDefault()) {
        return CountAvailable(type, selection, settings, cards);
    }
    // The keys are views of names held in `start`, so its lines must stay put while this map is in
    // use.
    std::unordered_map<std::string_view, std::int64_t> started;
    std::int64_t sum = 0;
    StartCards start;
    if (rules.startFrom) {
        start = PlaceStartDeck(*rules.startFrom, selection, rules.maxCopies);
        for (const StartLine& line : start.lines[Index(type)]) {
            started[line.name] += line.count;
        }
        // Start copies count as available without passing the filters, since they go into the deck
        // without being drawn.
        sum = start.counts[Index(type)];
    }
    if (selection.Total(type) > 0) {
        // A card's copies are summed by name first: the cap holds per card,
        // however many entries the list gives it.
        std::vector<std::pair<std::string_view, std::int64_t>> passing;
        std::unordered_map<std::string_view, std::size_t> at;
        for (const CardEntryRef entry : selection.List(type)) {
            if (cards.CardLookup(entry.name) && PassesFilter(type, cards.Current(), settings) &&
                entry.count > 0) {
                const auto [place, added] = at.try_emplace(entry.name, passing.size());
                if (added) {
                    passing.emplace_back(entry.name, 0);
                }
                passing[place->second].second += entry.count;
            }
        }
        for (const auto& [name, copies] : passing) {
            const auto startedAt = started.find(name);
            const std::int64_t taken = startedAt == started.end() ? 0 : startedAt->second;
            // `sum` already holds the start copies. With 5 passing copies, 2 started and a cap of
            // 3, this gives min(5 - 2, 3 - 2) = 1, for 3 in all.
            std::int64_t allowed = copies - taken;
            if (rules.maxCopies) {
                allowed = std::min<std::int64_t>(allowed, *rules.maxCopies - taken);
            }
            // A start deck may hold more copies than pass the filters; 1 passing and 2 started
            // give -1, which must not reduce the other cards' share.
            sum += std::max<std::int64_t>(allowed, 0);
        }
    }
    // A limit holds four typed characters; no count past what 32 bits hold.
    return static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
}

void ApplyAvailability(LimitState& limit, std::int32_t count) {
    // The maximum goes first because the check below reads it. A value within the count stays as
    // it is, so a limit lowered from 40 to 25 does not rise again when the count grows.
    limit.SetMaximum(count);
    limit.SetEnabled(count != 0);
    if (limit.Value() > limit.Maximum()) {
        limit.SetValue(limit.Maximum());
    }
}

std::int32_t Count(DrawType type, const Selection& selection, const RefineSettings& settings,
                   CardData& cards, LimitState& limit) {
    const std::int32_t count = CountAvailable(type, selection, settings, cards);
    ApplyAvailability(limit, count);
    return count;
}

std::array<std::int32_t, 5> LimitValues(const Limits& limits) {
    std::array<std::int32_t, 5> values{};
    for (std::size_t i = 0; i < limits.size(); ++i) {
        values[i] = limits[i].Value();
    }
    return values;
}

std::int64_t LimitTotal(const Limits& limits) {
    std::int64_t sum = 0;
    for (const LimitState& limit : limits) {
        sum += limit.Value();
    }
    return sum;
}

void Recount(std::span<const DrawType> types, const Selection& selection,
             const RefineSettings& settings, Global& global, Limits& limits) {
    CardData cards(global);
    for (const DrawType type : types) {
        Count(type, selection, settings, cards, limits[Index(type)]);
    }
}

void Recount(std::span<const DrawType> types, const Selection& selection,
             const RefineSettings& settings, Global& global, Limits& limits,
             const DeckRules& rules) {
    CardData cards(global);
    for (const DrawType type : types) {
        ApplyAvailability(limits[Index(type)],
                          CountAvailable(type, selection, settings, cards, rules));
    }
}

Availability CountTypesWithCopies(const Selection& selection, const RefineSettings& settings,
                                  CardData& cards, const DeckRules& rules) {
    Availability available;
    for (const DrawType type : kDrawTypes) {
        if (selection.Total(type) <= 0) {
            continue;
        }
        try {
            available[Index(type)] = CountAvailable(type, selection, settings, cards, rules);
        } catch (const Error& error) {
            throw Error("counting the " + std::string(TypeName(type)) + " cards: " + error.what());
        }
    }
    return available;
}

void ApplyLoadAvailability(const Availability& available, Limits& limits) {
    for (std::size_t i = 0; i < limits.size(); ++i) {
        if (available[i]) {
            ApplyAvailability(limits[i], *available[i]);
        } else {
            // An uncounted type is merely switched off: its text and maximum stay, whereas a
            // counted 0 also sets the maximum to 0.
            limits[i].SetEnabled(false);
        }
    }
}

}  // namespace mervick
