#include <utility>

#include <mervick/counts.h>
#include <mervick/filters.h>
#include <mervick/global.h>
#include <mervick/text_to_integer.h>

namespace mervick {

std::int32_t LimitState::Value() const {
    return TryTextToInteger(m_text).value_or(m_minimum);
}

void LimitState::SetValue(std::int32_t value) {
    // The minimum is tested first, then the maximum. With a maximum below the
    // minimum (a negative count) a value above the maximum therefore becomes
    // that negative maximum, which draws nothing, as the window's spin edit does.
    if (m_minimum != m_maximum) {
        if (value < m_minimum) {
            value = m_minimum;
        } else if (value > m_maximum) {
            value = m_maximum;
        }
    }
    SetText(IntegerToText(value));
}

void LimitState::SetText(std::string text) {
    if (text == m_text) {
        return;
    }
    m_text = std::move(text);
    if (onChange) {
        onChange();
    }
}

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
                            const RefineSettings& settings, Global& global) {
    if (selection.Total(type) <= 0) {
        return 0;
    }
    // Unsigned arithmetic wraps like the signed 32-bit sum it stands for,
    // without the undefined behaviour of a signed overflow.
    std::uint32_t sum = 0;
    const Global::Session session(global);
    for (const CardEntry& entry : selection.List(type)) {
        if (global.CardLookup(entry.name) && PassesFilter(type, global.Current(), settings)) {
            sum += static_cast<std::uint32_t>(entry.count);
        }
    }
    return static_cast<std::int32_t>(sum);
}

void ApplyAvailability(LimitState& limit, std::int32_t count) {
    limit.SetMaximum(count);
    limit.SetEnabled(count != 0);
    if (limit.Value() > limit.Maximum()) {
        limit.SetValue(limit.Maximum());
    }
}

std::int32_t Count(DrawType type, const Selection& selection, const RefineSettings& settings,
                   Global& global, LimitState& limit) {
    const std::int32_t count = CountAvailable(type, selection, settings, global);
    ApplyAvailability(limit, count);
    return count;
}

}  // namespace mervick
