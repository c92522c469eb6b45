#pragma once
// The refinement settings: the parameters of the card filters. One instance
// per run, owned by the caller, reset by every selection load.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <mervick/text/errors.h>

namespace mervick {

inline constexpr std::string_view kVeryRare = "Very Rare";
inline constexpr std::string_view kRare = "Rare";
inline constexpr std::string_view kUncommon = "Uncommon";
inline constexpr std::string_view kCommon = "Common";

/// The 33 settings in their declaration order. Value-initialised (zero,
/// false, empty) until the first ResetRefineSettings.
struct RefineSettings final {
    bool BaseNoResource = false;
    bool BaseMil = false;
    bool BaseCov = false;
    bool BaseCyb = false;
    bool AssetMil = false;
    bool AssetCov = false;
    bool AssetCyb = false;
    bool EnhanceMil = false;
    bool EnhanceCov = false;
    bool EnhanceCyb = false;
    bool GlobalMil = false;
    bool GlobalCov = false;
    bool GlobalCyb = false;
    bool IntervenMil = false;
    bool IntervenCov = false;
    bool IntervenCyb = false;
    std::int32_t BaseMaxHp = 0;
    std::int32_t BaseMinHp = 0;
    std::int32_t AssetMaxHp = 0;
    std::int32_t AssetMinHp = 0;
    std::int32_t AssetMaxFp = 0;
    std::int32_t AssetMinFp = 0;
    std::int32_t AssetMaxStealth = 0;
    std::int32_t AssetMinStealth = 0;
    std::int32_t AssetMaxPerc = 0;
    std::int32_t AssetMinPerc = 0;
    std::int32_t AssetMaxCa = 0;
    std::int32_t AssetMinCa = 0;
    std::int32_t AssetMaxArmor = 0;
    std::int32_t AssetMinArmor = 0;
    std::int32_t ProgramMaxCa = 0;
    std::int32_t ProgramMinCa = 0;
    std::string MaxRarity;

    friend bool operator==(const RefineSettings&, const RefineSettings&) = default;
};

/// Every permission true, every range kRangeLowest..kRangeHighest, MaxRarity
/// "Very Rare".
void ResetRefineSettings(RefineSettings& settings);

/// Whether `text` is one of the four ceilings "Common", "Uncommon", "Rare",
/// "Very Rare" (byte for byte). Any other MaxRarity lets no card pass.
bool IsRarityCeiling(std::string_view text);

/// The three resources a card may cost or produce.
enum class Resource : std::uint8_t { Military, Covert, Cyberops };

/// The general dialog's rule for one resource: the general permission and
/// the asset, base, enhancement and intervention permissions of that
/// resource all take `allowed` (programs follow GlobalCyb in their filter).
void SetGeneralPermission(RefineSettings& settings, Resource resource, bool allowed);

/// What the general dialog's Ok writes.
struct GeneralRefine final {
    std::string maxRarity{kVeryRare};
    bool mil = true;
    bool cov = true;
    bool cyb = true;
};

/// The general dialog's Ok: MaxRarity, then SetGeneralPermission for each
/// resource.
void ApplyGeneralRefine(RefineSettings& settings, const GeneralRefine& general);

/// The bounds every statistic range takes, in the window and on the command
/// line alike: a card statistic is one or two digits.
inline constexpr std::int32_t kRangeLowest = 1;
inline constexpr std::int32_t kRangeHighest = 99;

/// One field of RefineSettings by its name, for tools that set fields by
/// name (the command line's --set FIELD=VALUE) and for the dialogs' bindings.
struct RefineField final {
    std::string_view name;
    bool RefineSettings::*flag = nullptr;           ///< set for the 16 booleans
    std::int32_t RefineSettings::*bound = nullptr;  ///< set for the 16 range bounds
    bool isRarity = false;                          ///< MaxRarity
    std::int32_t lowest = 0;                        ///< a bound's smallest value
    std::int32_t highest = 0;                       ///< a bound's largest value
};

/// All 33 fields in declaration order.
std::span<const RefineField> RefineFields();

/// A statistic range: two bound fields of RefineFields() whose minimum may not
/// exceed their maximum. Reset puts the minimum at its lowest and the maximum
/// at its highest.
struct RefineRange final {
    const RefineField* minimum;
    const RefineField* maximum;
};

/// The eight ranges, base HP first, in declaration order of their maxima.
std::span<const RefineRange> RefineRanges();

/// The range one of whose two bounds is `bound`; null for any other member.
const RefineRange* RangeOf(std::int32_t RefineSettings::*bound);

/// Sets field `name` from `value` (booleans: true/false/1/0; bounds: a whole
/// number within the field's lowest..highest; MaxRarity: any text), that field
/// alone, so a minimum may pass its maximum for a while. A value it refuses
/// is the problem, and leaves the settings alone.
Problem SetRefineField(RefineSettings& settings, std::string_view name, std::string_view value);

/// The first range whose minimum exceeds its maximum, explained with both
/// field names and values; no problem when every range holds min <= max.
Problem CheckRefineRanges(const RefineSettings& settings);

/// SetRefineField as the dialogs' Ok applies it: a general permission
/// (GlobalMil, GlobalCov, GlobalCyb) goes through SetGeneralPermission, so a
/// later per-type field can still open one type again.
Problem ApplyRefineField(RefineSettings& settings, std::string_view name, std::string_view value);

}  // namespace mervick
