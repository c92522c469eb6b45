// Arbitrary deck list bytes loaded against a small card data file with
// hostile names. A load either succeeds with a consistent Selection or fails
// with one of the program's own errors; the line-by-line reader must agree
// with the whole load on how far it gets.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/cards/global.h>
#include <mervick/deck/counts.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/deck_list.h>
#include <mervick/selection/selection.h>
#include <mervick/text/errors.h>

#include "fuzz_support.h"

namespace {

// dir must stay declared before cards, whose initializer calls dir.Path(); members are initialized
// in declaration order.
struct Fixture final {
    mervick::fuzz::ScratchDir dir;
    std::filesystem::path cards = dir.Path() / "CardStat.Dat";
    Fixture() {
        mervick::fuzz::WriteFile(cards,
                                 mervick::fuzz::CardFileBytes(mervick::fuzz::HostileCardSet()));
    }
};

// Built on the first run and shared by all later ones, so the card file is written once per
// process.
const Fixture& TheFixture() {
    static const Fixture fixture;
    return fixture;
}

// foundLines comes from a separate pass of the reader over the same bytes, which makes it an
// independent measure of what the load recorded.
void CheckSelection(const mervick::Selection& selection, const mervick::DeckLineList& cardList,
                    const mervick::HqChoices& hq, std::size_t foundLines) {
    if (cardList.Size() != foundLines)
        std::abort();
    std::size_t recorded = 0;
    std::size_t hqLines = 0;
    // Entry 0 is a blank placeholder, so counting starts at 1. Headquarters entries add their
    // count, whereas the draw types below add one per entry, whatever its count.
    for (std::size_t i = 1; i < selection.hqList.size(); ++i) {
        hqLines += static_cast<std::size_t>(selection.hqList[i].count);
        recorded += static_cast<std::size_t>(selection.hqList[i].count);
    }
    for (mervick::DrawType type : mervick::kDrawTypes) {
        // Counts may be negative or very large; summing them unsigned wraps without undefined
        // behavior, and the result is then compared with the total as a signed value.
        std::uint32_t sum = 0;
        for (const mervick::CardEntry& entry : selection.List(type)) {
            sum += static_cast<std::uint32_t>(entry.count);
            if (entry.name.size() > mervick::kNameCapacity)
                std::abort();
        }
        if (static_cast<std::int32_t>(sum) != selection.Total(type))
            std::abort();
        recorded += selection.List(type).size();
    }
    // An inequality, because a found line may end up in neither kind of list.
    if (recorded > foundLines)
        std::abort();
    if (selection.hqList.empty() || !(selection.hqList[0] == mervick::CardEntry{}))
        std::abort();
    for (std::size_t i = 1; i < selection.hqList.size(); ++i) {
        // Repeats of a headquarters must be merged into one entry's count, so equal neighbors are
        // an error.
        if (selection.hqList[i].count < 1 ||
            (i > 1 && selection.hqList[i].name == selection.hqList[i - 1].name))
            std::abort();
    }
    if (hq.text != mervick::kNormalHq)
        std::abort();
    // With no headquarters a single item is expected, otherwise two more than the copies: three
    // copies give five items.
    const std::size_t expectedItems = hqLines == 0 ? 1 : hqLines + 2;
    if (hq.items.size() != expectedItems)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fixture& fixture = TheFixture();
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // The reader on its own: how many lines it reads, how many it finds.
    std::size_t foundLines = 0;
    bool readerFailed = false;
    {
        // This pass has its own Global, so its lookup state cannot carry over into the full load
        // below.
        mervick::Global global;
        global.SetCardDataPath(fixture.cards);
        std::istringstream in(bytes);
        mervick::DeckListReader reader(in, "fuzz input");
        mervick::CardData cards(global);
        try {
            while (!reader.AtEnd()) {
                const mervick::DeckLineRead line = reader.ReadDeckLine(cards);
                // A name as read may be one byte over the capacity, unlike the names in a loaded
                // Selection, which must fit it.
                if (line.name.size() > mervick::kNameCapacity + 1)
                    std::abort();
                if (line.found) {
                    ++foundLines;
                    if (cards.Current().NameView() != line.name)
                        std::abort();
                }
            }
        } catch (const mervick::ConversionError&) {
            // A ConversionError is the one failure accepted; any other exception escapes and ends
            // the run as a crash.
            readerFailed = true;
        }
    }

    mervick::Global global;
    global.SetCardDataPath(fixture.cards);
    std::istringstream in(bytes);
    mervick::DeckListReader reader(in, "fuzz input");
    mervick::Selection selection;
    mervick::DeckLineList cardList;
    // A stale line planted before the load: unless the load clears the list, its size will not
    // match foundLines.
    cardList.Add(1, "left over");
    mervick::HqChoices hq;
    bool loadFailed = false;
    mervick::CardData cards(global);
    try {
        mervick::LoadSelection(reader, cards, selection, cardList, hq);
    } catch (const mervick::ConversionError&) {
        loadFailed = true;
    }
    if (loadFailed != readerFailed)
        std::abort();
    // After a failed load the selection may be partly filled, so none of its rules are checked.
    if (loadFailed)
        return 0;
    CheckSelection(selection, cardList, hq, foundLines);

    // The availability counts of what was loaded, on the default settings.
    mervick::RefineSettings settings;
    mervick::ResetRefineSettings(settings);
    for (mervick::DrawType type : mervick::kDrawTypes) {
        // Summed in 64 bits so that large counts cannot overflow before the comparison with
        // INT32_MAX.
        std::int64_t positive = 0;
        bool anyNegative = false;
        for (const mervick::CardEntry& entry : selection.List(type)) {
            if (entry.count > 0)
                positive += entry.count;
            anyNegative = anyNegative || entry.count < 0;
        }
        const std::int32_t count = mervick::CountAvailable(type, selection, settings, cards);
        // Entries of 3 and 2 allow a result from 0 to 5, depending on the filters; a total of zero
        // or less must give exactly 0.
        if (selection.Total(type) <= 0 && count != 0)
            std::abort();
        // Negative counts may wrap the sum; without them it is bounded.
        if (!anyNegative && positive <= INT32_MAX && (count < 0 || count > positive)) {
            std::abort();
        }
    }
    return 0;
}
