#pragma once
// Availability counts and the limits they bound.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <mervick/refine_vars.h>
#include <mervick/selection.h>

namespace mervick {

class Global;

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

/// The number of copies of `type` in the selection that pass its filter
/// (a wrapping signed 32-bit sum). 0 without a lookup when the type's total
/// is not above 0. Throws ConversionError or IoError.
std::int32_t CountAvailable(DrawType type, const Selection& selection,
                            const RefineSettings& settings, Global& global);

/// The availability update of a limit: the count becomes its maximum, the
/// limit is enabled exactly when the count is not 0, and a value above the
/// count is lowered to it.
void ApplyAvailability(LimitState& limit, std::int32_t count);

/// CountAvailable then ApplyAvailability; returns the count. The family
/// CountAssets ... CountPrograms is this function with the type fixed.
std::int32_t Count(DrawType type, const Selection& selection, const RefineSettings& settings,
                   Global& global, LimitState& limit);

}  // namespace mervick
