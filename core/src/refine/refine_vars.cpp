/*
 * Gives the refinement settings a table of names, so that a field can be set, reset and checked
 * through data instead of one branch per member. Each table entry holds a pointer to a member of
 * RefineSettings, and the range and resource tables group those members into minimum and maximum
 * pairs and into permissions. A named value goes through SetRefineField, which parses and stores
 * it; ApplyRefineField does the same and then spreads a general permission to the card types.
 * Ranges are checked apart from setting, by CheckRefineRanges, so a minimum and a maximum can
 * arrive in either order. The tables are constant, and the caller owns the settings that change.
 */
#include <array>
#include <string>

#include <mervick/refine/refine_vars.h>
#include <mervick/text/messages.h>
#include <mervick/text/text_to_integer.h>

namespace mervick {

bool IsRarityCeiling(std::string_view text) {
    return text == kCommon || text == kUncommon || text == kRare || text == kVeryRare;
}

namespace {

using RS = RefineSettings;

/// Per resource: the general permission, then the four per-type ones.
struct ResourceFlags final {
    bool RS::*general;
    std::array<bool RS::*, 4> perType;
};

// The rows must stand in the order of the Resource values: SetGeneralPermission uses the value as
// an index, and ApplyRefineField turns an index back into a Resource. BaseNoResource belongs to no
// resource, so no general permission changes it.
constexpr std::array<ResourceFlags, 3> kResourceFlags = {{
    {&RS::GlobalMil, {&RS::AssetMil, &RS::BaseMil, &RS::EnhanceMil, &RS::IntervenMil}},
    {&RS::GlobalCov, {&RS::AssetCov, &RS::BaseCov, &RS::EnhanceCov, &RS::IntervenCov}},
    {&RS::GlobalCyb, {&RS::AssetCyb, &RS::BaseCyb, &RS::EnhanceCyb, &RS::IntervenCyb}},
}};

// Exactly one of flag, bound and the closing text mark is set in an entry; SetRefineField picks
// its parser by which pointer is not null.
constexpr RefineField Flag(std::string_view name, bool RS::*member) {
    return RefineField{name, member, nullptr, false};
}
constexpr RefineField Bound(std::string_view name, std::int32_t RS::*member) {
    return RefineField{name, nullptr, member, false, kRangeLowest, kRangeHighest};
}

// The size is written out: 16 flags, 16 bounds and one text field make 33. An entry too many does
// not compile, but a size larger than the list would leave blank entries at the end.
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

// The reference points into kFields, which has static storage, so the ranges may keep its address.
constexpr const RefineField& Named(std::string_view name) {
    for (const RefineField& field : kFields) {
        if (field.name == name) {
            return field;
        }
    }
    throw "no such refinement field";  // fails the constant evaluation
}

constexpr RefineRange Range(std::string_view minimum, std::string_view maximum) {
    return RefineRange{&Named(minimum), &Named(maximum)};
}

// Being constexpr, the table makes a misspelt name stop the build. A new bound needs its pair here
// as well, or ResetRefineSettings would leave it at its old value and CheckRefineRanges would not
// see it.
constexpr std::array<RefineRange, 8> kRanges = {
    Range("BaseMinHp", "BaseMaxHp"),         Range("AssetMinHp", "AssetMaxHp"),
    Range("AssetMinFp", "AssetMaxFp"),       Range("AssetMinStealth", "AssetMaxStealth"),
    Range("AssetMinPerc", "AssetMaxPerc"),   Range("AssetMinCa", "AssetMaxCa"),
    Range("AssetMinArmor", "AssetMaxArmor"), Range("ProgramMinCa", "ProgramMaxCa"),
};

}  // namespace

void ResetRefineSettings(RefineSettings& settings) {
    for (const RefineField& field : kFields) {
        if (field.flag != nullptr) {
            settings.*field.flag = true;
        }
    }
    // A field entry does not say which end of a range it is, so the bounds are reset through the
    // pairs: minimum to its lowest, maximum to its highest.
    for (const RefineRange& range : kRanges) {
        settings.*range.minimum->bound = range.minimum->lowest;
        settings.*range.maximum->bound = range.maximum->highest;
    }
    settings.MaxRarity = std::string(kVeryRare);
}

// Overwrites the per-type choices, so order matters: AssetMil set to true after military is
// refused stays true, while set before it is lost.
void SetGeneralPermission(RefineSettings& settings, Resource resource, bool allowed) {
    const ResourceFlags& flags = kResourceFlags[static_cast<std::size_t>(resource)];
    settings.*flags.general = allowed;
    for (bool RS::*flag : flags.perType) {
        settings.*flag = allowed;
    }
}

void ApplyGeneralRefine(RefineSettings& settings, const GeneralRefine& general) {
    settings.MaxRarity = general.maxRarity;
    SetGeneralPermission(settings, Resource::Military, general.mil);
    SetGeneralPermission(settings, Resource::Covert, general.cov);
    SetGeneralPermission(settings, Resource::Cyberops, general.cyb);
}

std::span<const RefineField> RefineFields() {
    return kFields;
}

std::span<const RefineRange> RefineRanges() {
    return kRanges;
}

// Accepts either end of a pair; a bound that is in no range gives null.
const RefineRange* RangeOf(std::int32_t RefineSettings::*bound) {
    for (const RefineRange& range : kRanges) {
        if (range.minimum->bound == bound || range.maximum->bound == bound) {
            return &range;
        }
    }
    return nullptr;
}

namespace {

const RefineField* FieldNamed(std::string_view name) {
    for (const RefineField& field : kFields) {
        if (field.name == name) {
            return &field;
        }
    }
    return nullptr;
}

}  // namespace

// An empty Problem means success. On failure the settings are left as they were. Names and flag
// words must match exactly, so "True" is refused.
Problem SetRefineField(RefineSettings& settings, std::string_view name, std::string_view value) {
    if (const RefineField* found = FieldNamed(name)) {
        const RefineField& field = *found;
        if (field.flag != nullptr) {
            if (value == "true" || value == "1") {
                settings.*field.flag = true;
            } else if (value == "false" || value == "0") {
                settings.*field.flag = false;
            } else {
                return Problem("field " + std::string(name) + " takes true, false, 1 or 0, not " +
                               Quoted(value));
            }
            return {};
        }
        if (field.bound != nullptr) {
            const std::optional<std::int32_t> number = TryTextToInteger(value);
            // Text too large for 32 bits, such as 99999999999, gives no number; asking
            // IsBeyondIntegerRange lets it be reported as outside the range before the test below
            // calls it no whole number.
            const bool outside = number ? *number < field.lowest || *number > field.highest
                                        : IsBeyondIntegerRange(value);
            if (outside) {
                return Problem("field " + std::string(name) + ": " +
                               OutsideRange(value, field.lowest, field.highest));
            }
            if (!number) {
                return Problem("field " + std::string(name) + ": " + Quoted(value) +
                               " is not a whole number");
            }
            settings.*field.bound = *number;
            return {};
        }
        // With neither pointer set, the entry is taken to be MaxRarity; a second text field would
        // need its own branch here.
        settings.MaxRarity = std::string(value);
        return {};
    }
    return Problem("unknown refinement field " + Quoted(name));
}

// Equal ends pass, and the first crossed pair in table order is the one reported: AssetMinHp 5
// with AssetMaxHp 3 fails.
Problem CheckRefineRanges(const RefineSettings& settings) {
    for (const RefineRange& range : kRanges) {
        const std::int32_t minimum = settings.*range.minimum->bound;
        const std::int32_t maximum = settings.*range.maximum->bound;
        if (minimum > maximum) {
            return Problem(std::string(range.minimum->name) + " " + std::to_string(minimum) +
                           " is above " + std::string(range.maximum->name) + " " +
                           std::to_string(maximum) +
                           "; a range needs its minimum at or below its maximum");
        }
    }
    return {};
}

Problem ApplyRefineField(RefineSettings& settings, std::string_view name, std::string_view value) {
    if (Problem problem = SetRefineField(settings, name, value)) {
        return problem;
    }
    // Not null here, because SetRefineField has already refused unknown names.
    const RefineField* field = FieldNamed(name);
    for (std::size_t i = 0; i < kResourceFlags.size(); ++i) {
        bool RS::*general = kResourceFlags[i].general;
        // Bounds and MaxRarity have a null flag, which matches no row. For "GlobalCov" with "0",
        // row 1 matches and the false just stored is copied to the four per-type covert flags.
        if (field->flag == general) {
            SetGeneralPermission(settings, static_cast<Resource>(i), settings.*general);
        }
    }
    return {};
}

}  // namespace mervick
