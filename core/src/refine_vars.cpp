/*
 * Ties the text name of each refinement field to the RefineSettings member it controls, through
 * one table of member pointers. SetRefineField searches that table to write a single setting from
 * text, and RefineFields hands out the same table, which ResetRefineSettings walks to find the
 * flags. Bounds and the rarity get their starting values from explicit assignments instead, so a
 * new bound needs both a table row and a line in the reset, while a new flag needs only its row.
 */
#include <array>

#include <mervick/refine_vars.h>
#include <mervick/text_to_integer.h>

namespace mervick {

void ResetRefineSettings(RefineSettings& settings) {
    for (const RefineField& field : RefineFields()) {
        // Bound rows and the MaxRarity row carry a null flag pointer, which must not be
        // dereferenced.
        if (field.flag != nullptr) {
            settings.*field.flag = true;
        }
    }
    settings.BaseMaxHp = 99;
    settings.BaseMinHp = 1;
    settings.AssetMaxHp = 99;
    settings.AssetMinHp = 1;
    settings.AssetMaxFp = 99;
    settings.AssetMinFp = 1;
    settings.AssetMaxStealth = 99;
    settings.AssetMinStealth = 1;
    settings.AssetMaxPerc = 99;
    settings.AssetMinPerc = 1;
    settings.AssetMaxCa = 99;
    settings.AssetMinCa = 1;
    settings.AssetMaxArmor = 99;
    settings.AssetMinArmor = 1;
    settings.ProgramMaxCa = 99;
    settings.ProgramMinCa = 1;
    settings.MaxRarity = std::string(kVeryRare);
}

namespace {

using RS = RefineSettings;

constexpr RefineField Flag(std::string_view name, bool RS::*member) {
    return RefineField{name, member, nullptr, false};
}
constexpr RefineField Bound(std::string_view name, std::int32_t RS::*member) {
    return RefineField{name, nullptr, member, false};
}

// The size covers 16 flags, 16 bounds and the rarity, and must change along with the rows: too
// small does not compile, too large leaves blank rows at the end.
constexpr std::array<RefineField, 33> kFields = {
    Flag("BaseNoResource", &RS::BaseNoResource),
    Flag("BaseMil", &RS::BaseMil),
    Flag("BaseCov", &RS::BaseCov),
    Flag("BaseCyb", &RS::BaseCyb),
    Flag("AssetMil", &RS::AssetMil),
    Flag("AssetCov", &RS::AssetCov),
    Flag("AssetCyb", &RS::AssetCyb),
    Flag("EnhanceMil", &RS::EnhanceMil),
    Flag("EnhanceCov", &RS::EnhanceCov),
    Flag("EnhanceCyb", &RS::EnhanceCyb),
    Flag("GlobalMil", &RS::GlobalMil),
    Flag("GlobalCov", &RS::GlobalCov),
    Flag("GlobalCyb", &RS::GlobalCyb),
    Flag("IntervenMil", &RS::IntervenMil),
    Flag("IntervenCov", &RS::IntervenCov),
    Flag("IntervenCyb", &RS::IntervenCyb),
    Bound("BaseMaxHp", &RS::BaseMaxHp),
    Bound("BaseMinHp", &RS::BaseMinHp),
    Bound("AssetMaxHp", &RS::AssetMaxHp),
    Bound("AssetMinHp", &RS::AssetMinHp),
    Bound("AssetMaxFp", &RS::AssetMaxFp),
    Bound("AssetMinFp", &RS::AssetMinFp),
    Bound("AssetMaxStealth", &RS::AssetMaxStealth),
    Bound("AssetMinStealth", &RS::AssetMinStealth),
    Bound("AssetMaxPerc", &RS::AssetMaxPerc),
    Bound("AssetMinPerc", &RS::AssetMinPerc),
    Bound("AssetMaxCa", &RS::AssetMaxCa),
    Bound("AssetMinCa", &RS::AssetMinCa),
    Bound("AssetMaxArmor", &RS::AssetMaxArmor),
    Bound("AssetMinArmor", &RS::AssetMinArmor),
    Bound("ProgramMaxCa", &RS::ProgramMaxCa),
    Bound("ProgramMinCa", &RS::ProgramMinCa),
    RefineField{"MaxRarity", nullptr, nullptr, true},
};

}  // namespace

// The table has static storage, so the span stays valid after the call.
std::span<const RefineField> RefineFields() {
    return kFields;
}

// Returns nullopt once the value is stored, or a message when the name is unknown or the value
// does not convert; settings are then unchanged. Matching is exact, so "True" is refused for a
// flag.
std::optional<std::string> SetRefineField(RefineSettings& settings, std::string_view name,
                                          std::string_view value) {
    for (const RefineField& field : kFields) {
        if (field.name != name) {
            continue;
        }
        if (field.flag != nullptr) {
            if (value == "true" || value == "1") {
                settings.*field.flag = true;
            } else if (value == "false" || value == "0") {
                settings.*field.flag = false;
            } else {
                return "field " + std::string(name) + " takes true, false, 1 or 0, not '" +
                       std::string(value) + "'";
            }
            return std::nullopt;
        }
        if (field.bound != nullptr) {
            const std::optional<std::int32_t> number = TryTextToInteger(value);
            if (!number) {
                return "field " + std::string(name) + " takes a whole number, not '" +
                       std::string(value) + "'";
            }
            settings.*field.bound = *number;
            return std::nullopt;
        }
        // Reached by a row with both pointers null, which only MaxRarity has. Another such row
        // would also write here.
        settings.MaxRarity = std::string(value);
        return std::nullopt;
    }
    return "unknown refinement field '" + std::string(name) + "'";
}

}  // namespace mervick
