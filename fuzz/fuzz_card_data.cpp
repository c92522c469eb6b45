// Arbitrary card data bytes: damaged length bytes, partial records, blank or
// non-numeric statistics. The lookup over bytes is checked against the
// lookup rule written out plainly here; the file-backed lookup, the filters
// and the availability counts must agree with it and fail only cleanly.
//
// Input: one byte k, then k operation bytes, then the card data file.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/cards/card_record.h>
#include <mervick/cards/global.h>
#include <mervick/deck/counts.h>
#include <mervick/refine/filters.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/selection.h>
#include <mervick/text/errors.h>

#include "fuzz_support.h"

namespace {

using mervick::CardRecord;
using mervick::kRecordSize;
using mervick::LookupState;

// When threw is set, found stays false, so comparing two outcomes compares both flags at once.
struct Outcome final {
    bool threw = false;
    bool found = false;
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

// The record at index must lie wholly inside the file. Its first byte is the name length, capped
// at kNameCapacity so that a damaged length cannot stretch the name. The view points into the
// file's bytes and lasts no longer than they do.
std::string_view RecordName(std::span<const unsigned char> file, std::size_t index) {
    const unsigned char* record = file.data() + index * kRecordSize;
    const std::size_t length = std::min<std::size_t>(record[0], mervick::kNameCapacity);
    return {reinterpret_cast<const char*>(record + 1), length};
}

// The lookup rule as the card data format describes it.
Outcome ReferenceLookup(std::span<const unsigned char> file, std::string_view name,
                        LookupState& state) {
    const std::size_t size = file.size();
    // A file shorter than one record, even an empty one, counts as a failure rather than as a
    // missing name.
    if (size < kRecordSize)
        return {true, false};
    // A name sorting after the last one found resumes behind that record; any other name, a repeat
    // included, starts again from the first record.
    std::size_t p = mervick::detail::CompareNames(name, state.lastFoundName) > 0
                        ? static_cast<std::size_t>(state.resumePosition)
                        : 0;
    // Resuming at or past the end is a plain miss, with no record read.
    if (p * kRecordSize >= size)
        return {false, false};
    std::string_view last;
    for (;;) {
        // Some bytes remain here but less than a whole record. With two and a half records, a
        // search that reaches p = 2 fails, while a match in record 0 or 1 stops before the partial
        // one.
        if ((p + 1) * kRecordSize > size)
            return {true, false};
        last = RecordName(file, p);
        ++p;
        if (p * kRecordSize >= size || last == name)
            break;
    }
    if (last != name)
        return {false, false};
    // State changes on a match alone; misses and failures leave it as it was. p has already been
    // advanced, so it is the index of the record after the match.
    state.lastFoundName.Assign(name);
    state.resumePosition = static_cast<std::int32_t>(p);
    return {false, true};
}

// Accessors must keep their results within the field widths whatever bytes the record holds.
void CheckFieldBounds(const CardRecord& card) {
    if (card.Name().size() > mervick::kNameCapacity)
        std::abort();
    for (const std::string& text : {card.Hp(), card.Firepower(), card.Armor(), card.CyberAffinity(),
                                    card.MilitaryCost(), card.CovertCost(), card.CyberopsCost()}) {
        if (text.size() > 2)
            std::abort();
    }
    if (card.Stealth().size() != 1 || card.Perception().size() != 1)
        std::abort();
    // This holds in one direction only: a cost of "0" need not be reported as zero here, whereas
    // the military cost below must agree both ways.
    if (card.CyberopsCostIsZero() && card.CyberopsCost() != "0")
        std::abort();
    if (card.MilitaryCostIsZero() != (card.MilitaryCost() == "0"))
        std::abort();
}

// Each operation byte yields one name: op / 4 picks the record, wrapped to the record count, and
// op % 4 picks the change. Byte 9 takes record 2, if there are that many, and appends '~'. Without
// a whole record the base name is empty, which also avoids a modulo by zero.
std::vector<std::string> LookupNames(std::span<const unsigned char> ops,
                                     std::span<const unsigned char> file) {
    const std::size_t records = file.size() / kRecordSize;
    std::vector<std::string> names;
    for (unsigned char op : ops) {
        std::string name;
        if (records > 0)
            name = std::string(RecordName(file, (op / 4u) % records));
        switch (op % 4u) {
            case 0:
                break;
            case 1:
                name += '~';
                break;
            case 2:
                if (!name.empty())
                    name.pop_back();
                break;
            default:
                name.clear();
                break;
        }
        names.push_back(std::move(name));
    }
    return names;
}

// Counts through a Global on a real file against the same counts worked out
// with the byte lookup and the filters directly.
void CheckCounts(std::span<const unsigned char> file, const mervick::RefineSettings& settings) {
    // One directory serves all runs; the card file in it is written anew on each call.
    static mervick::fuzz::ScratchDir scratch;
    const auto path = scratch.Path() / "CardStat.Dat";
    mervick::fuzz::WriteFile(path, {reinterpret_cast<const char*>(file.data()), file.size()});

    mervick::Selection selection;
    const std::size_t records = file.size() / kRecordSize;
    // At most 64 whole records enter the selection; a trailing partial record is left out but
    // stays in the file for lookups to run into.
    for (std::size_t i = 0; i < records && i < 64; ++i) {
        const char type = static_cast<char>(file[i * kRecordSize + mervick::layout::kCardType]);
        for (mervick::DrawType drawType : mervick::kDrawTypes) {
            if (mervick::TypeLetter(drawType) != type)
                continue;
            // Counts cycle through 1, 2 and 3, so record 4 gets 2. A sum that counted entries
            // instead of copies would show up.
            const auto count = static_cast<std::int32_t>(i % 3) + 1;
            selection.lists[mervick::Index(drawType)].push_back(
                {count, std::string(RecordName(file, i))});
            // The total must grow along with the list, since it decides below whether a type is
            // looked up at all.
            selection.totals[mervick::Index(drawType)] += count;
        }
    }

    mervick::Global global;
    global.SetCardDataPath(path);
    mervick::CardData cards(global);
    const mervick::CardBytes keyed(file);
    // One state runs through all types, as the one inside global does, so both sides must visit
    // types and entries in the same order.
    LookupState state;
    CardRecord current;
    for (mervick::DrawType type : mervick::kDrawTypes) {
        std::optional<std::int32_t> expected = 0;
        bool expectedThrow = false;
        // A type without a positive total expects 0 and no lookup, leaving the state where the
        // previous type left it.
        if (selection.Total(type) > 0) {
            try {
                std::int32_t sum = 0;
                for (const mervick::CardEntry& entry : selection.List(type)) {
                    // The filter reads current, so it may run only after the lookup has found the
                    // entry.
                    if (mervick::detail::LookupInBytes(keyed, entry.name, state, current,
                                                       "bytes") &&
                        mervick::PassesFilter(type, current, settings)) {
                        sum += entry.count;
                    }
                }
                expected = sum;
            } catch (const mervick::Error&) {
                // Either the lookup or the filter may throw; the partial sum is dropped and only
                // the fact of failure is compared.
                expectedThrow = true;
            }
        }
        bool threw = false;
        std::int32_t counted = 0;
        try {
            counted = mervick::CountAvailable(type, selection, settings, cards);
        } catch (const mervick::Error& error) {
            threw = true;
            if (std::string_view(error.what()).empty())
                std::abort();
        }
        if (threw != expectedThrow)
            std::abort();
        if (!threw && counted != *expected)
            std::abort();
        // Both sides stopped at the same entry, so their lookup states match.
        if (global.Lookup().lastFoundName != state.lastFoundName ||
            global.Lookup().resumePosition != state.resumePosition) {
            std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // Capped at the bytes that follow the first. A first byte of 13 asks for 13 % 8 = 5
    // operations, but with size 4 gets 3, leaving an empty card file.
    const std::size_t opCount = std::min<std::size_t>(data[0] % 8u, size - 1);
    const std::span<const unsigned char> ops(data + 1, opCount);
    const std::span<const unsigned char> file(data + 1 + opCount, size - 1 - opCount);

    // Steps over whole records only, so each subspan has the full kRecordSize bytes.
    for (std::size_t i = 0; i + kRecordSize <= file.size(); i += kRecordSize) {
        CheckFieldBounds(CardRecord::FromBytes(file.subspan(i, kRecordSize)));
    }

    const mervick::CardBytes keyed(file);
    LookupState state;
    // Each side carries its own state from name to name, so a wrong resume position shows up in
    // this comparison or in a later lookup.
    LookupState expectedState;
    CardRecord current;
    for (const std::string& name : LookupNames(ops, file)) {
        const Outcome expected = ReferenceLookup(file, name, expectedState);
        Outcome got;
        try {
            got.found = mervick::detail::LookupInBytes(keyed, name, state, current, "fuzz input");
        } catch (const mervick::IoError& error) {
            got.threw = true;
            // The message must include the source label passed to the lookup.
            if (std::string_view(error.what()).find("fuzz input") == std::string_view::npos) {
                std::abort();
            }
        }
        if (got != expected)
            std::abort();
        // Compared after misses and failures too, since those must leave the state unchanged.
        if (state.lastFoundName != expectedState.lastFoundName ||
            state.resumePosition != expectedState.resumePosition) {
            std::abort();
        }
        if (got.found && current.NameView() != name)
            std::abort();
    }

    mervick::RefineSettings settings;
    mervick::ResetRefineSettings(settings);
    CheckCounts(file, settings);
    // A tighter set of settings reaches different fields of the same records.
    const unsigned char bits = opCount > 0 ? ops[0] : 0;
    // The first operation byte is reused as switches. 0x13 sets AssetMil and BaseNoResource,
    // leaves GlobalCyb off, sets AssetMinHp to 1 because bit 8 is clear, and allows rarity up to
    // kRare.
    settings.AssetMil = (bits & 1u) != 0;
    settings.BaseNoResource = (bits & 2u) != 0;
    settings.GlobalCyb = (bits & 4u) != 0;
    settings.AssetMinHp = (bits & 8u) != 0 ? 0 : 1;
    settings.MaxRarity =
        (bits & 16u) != 0 ? std::string(mervick::kRare) : std::string(mervick::kUncommon);
    CheckCounts(file, settings);
    return 0;
}
