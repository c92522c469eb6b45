// The whole road of a deck: a deck list written to a file, loaded, counted,
// built under fuzzed settings, limits, headquarters text and seed, saved and
// loaded again. A build fails exactly when some limit asks for more copies
// than its Pool holds; a built deck holds what was asked for, in order, and
// comes back from its saved file line for line.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <fuzzer/FuzzedDataProvider.h>
#include <set>
#include <string>
#include <vector>

#include <mervick/cards/global.h>
#include <mervick/deck/counts.h>
#include <mervick/deck/deck_build.h>
#include <mervick/deck/deck_save.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/deck_list.h>
#include <mervick/selection/selection.h>
#include <mervick/text/errors.h>

#include "fuzz_support.h"

namespace {

using mervick::tools::CardFields;

struct Fixture final {
    mervick::fuzz::ScratchDir dir;
    std::filesystem::path cards = dir.Path() / "CardStat.Dat";
    std::filesystem::path deckList = dir.Path() / "selection.txt";
    std::filesystem::path saved = dir.Path() / "saved.txt";
    std::vector<std::string> names;
    Fixture() {
        std::vector<CardFields> set = mervick::fuzz::HostileCardSet();
        // A statistic that is no number fails the filters that read it.
        CardFields blank = mervick::fuzz::Card("Blank Fire", 'A');
        blank.firepower = "";
        set.push_back(blank);
        CardFields rare = mervick::fuzz::Card("Very Rare Gem", 'I');
        rare.rarity = 'V';
        set.push_back(rare);
        for (const CardFields& card : set)
            names.push_back(card.name);
        mervick::fuzz::WriteFile(cards, mervick::fuzz::CardFileBytes(set));
    }
};

const Fixture& TheFixture() {
    static const Fixture fixture;
    return fixture;
}

void FuzzSettings(FuzzedDataProvider& in, mervick::RefineSettings& settings) {
    mervick::ResetRefineSettings(settings);
    if (!in.ConsumeBool())
        return;
    for (const mervick::RefineField& field : mervick::RefineFields()) {
        if (field.flag != nullptr) {
            settings.*field.flag = in.ConsumeBool();
        } else if (field.bound != nullptr) {
            settings.*field.bound = in.ConsumeIntegralInRange<std::int32_t>(-2, 100);
        } else {
            static const char* const kCeilings[] = {"Very Rare", "Rare", "Uncommon",
                                                    "Common",    "",     "rare"};
            settings.MaxRarity = kCeilings[in.ConsumeIntegralInRange<std::size_t>(0, 5)];
        }
    }
}

bool Loads(const std::filesystem::path& path, mervick::Global& global,
           mervick::Selection& selection, mervick::DeckLineList& cardList) {
    mervick::InputStream file = mervick::OpenDeckListFile(path);
    mervick::DeckListReader reader(file, path.string());
    mervick::HqChoices hq;
    mervick::CardData cards(global);
    try {
        mervick::LoadSelection(reader, cards, selection, cardList, hq);
    } catch (const mervick::ConversionError&) {
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fixture& fixture = TheFixture();
    FuzzedDataProvider in(data, size);

    // The selection, written as a deck list file.
    mervick::BuiltDeck lines;
    const auto lineCount = in.ConsumeIntegralInRange<std::size_t>(0, 24);
    for (std::size_t i = 0; i < lineCount; ++i) {
        const auto pick = in.ConsumeIntegralInRange<std::size_t>(0, fixture.names.size());
        const std::string name = pick < fixture.names.size() ? fixture.names[pick] : "Not A Card";
        const auto count = in.ConsumeIntegralInRange<std::int32_t>(-2, 6);
        lines.push_back({count, name});
    }
    mervick::fuzz::WriteFile(fixture.deckList, mervick::DeckFileBytes(lines));

    mervick::RefineSettings settings;
    FuzzSettings(in, settings);
    mervick::BuildRequest request;
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            request.hqText = std::string(mervick::kNormalHq);
            break;
        case 1:
            request.hqText = std::string(mervick::kRandomHq);
            break;
        case 2:
            request.hqText = "HQ Two";
            break;
        default:
            request.hqText = in.ConsumeRandomLengthString(60);
            break;
    }
    request.seed = in.ConsumeIntegral<std::uint32_t>();
    const bool clampLimits = in.ConsumeBool();
    for (std::int32_t& limit : request.limits)
        limit = in.ConsumeIntegralInRange(-1, 40);

    mervick::Global global;
    global.SetCardDataPath(fixture.cards);
    mervick::Selection selection;
    mervick::DeckLineList cardList;
    if (!Loads(fixture.deckList, global, selection, cardList))
        std::abort();

    mervick::Pools pools;
    try {
        mervick::CardData cards(global);
        for (mervick::DrawType type : mervick::kDrawTypes) {
            const std::int32_t count = mervick::CountAvailable(type, selection, settings, cards);
            std::int32_t& limit = request.limits[mervick::Index(type)];
            if (clampLimits)
                limit = std::min(limit, count);
        }
        pools = mervick::BuildPools(selection, settings, cards);
    } catch (const mervick::ConversionError&) {
        // Only the card with the blank statistic can cause this.
        try {
            (void)mervick::BuildDeck(selection, settings, global, request);
        } catch (const mervick::ConversionError&) {
            return 0;
        }
        std::abort();
    }

    bool exhausted = false;
    std::int64_t drawn = 0;
    for (mervick::DrawType type : mervick::kDrawTypes) {
        const std::int32_t limit = request.limits[mervick::Index(type)];
        if (limit > 0)
            drawn += limit;
        exhausted =
            exhausted || limit > static_cast<std::int64_t>(pools[mervick::Index(type)].size());
    }

    mervick::BuiltDeck result;
    try {
        result = mervick::BuildDeck(selection, settings, global, request);
    } catch (const mervick::BuildError&) {
        if (!exhausted)
            std::abort();
        return 0;
    }
    if (exhausted)
        std::abort();

    // What the deck holds: the limits' copies, drawn from the Pools, plus the
    // headquarters text where one is added.
    std::multiset<std::string> available;
    for (const auto& pool : pools)
        available.insert(pool.begin(), pool.end());
    const bool hqAdded =
        request.hqText != mervick::kNormalHq && request.hqText != mervick::kRandomHq;
    if (hqAdded)
        available.insert(request.hqText.substr(0, mervick::kNameCapacity));
    if (request.hqText == mervick::kRandomHq) {
        for (const auto& entry : selection.hqList)
            available.emplace(entry.name);
    }
    std::int64_t total = 0;
    std::string previous;
    for (std::size_t i = 0; i < result.size(); ++i) {
        const std::int32_t count = result[i].count;
        const std::string& name = result[i].name;
        if (count < 1)
            std::abort();
        if (static_cast<std::int64_t>(available.count(name)) < count)
            std::abort();
        // Names are in order; only a headquarters text cut to the name capacity
        // may meet a card of the same name.
        if (i > 0 && mervick::DefaultNameOrder(name, previous))
            std::abort();
        previous = name;
        total += count;
    }
    if (total != drawn + (hqAdded ? 1 : 0) &&
        (request.hqText != mervick::kRandomHq || (total != drawn && total != drawn + 1))) {
        std::abort();
    }

    // A headquarters text with a line break would save a line of its own:
    // the save refuses it.
    const bool plainNames = std::none_of(
        result.begin(), result.end(),
        [](const mervick::CardEntry& entry) { return mervick::HoldsLineBreak(entry.name); });
    if (!plainNames) {
        try {
            mervick::SaveDeckFile(fixture.saved, result);
        } catch (const mervick::FormatError&) {
            return 0;
        }
        std::abort();
    }
    // Saved, the file holds exactly the deck's bytes and loads back line for line.
    mervick::SaveDeckFile(fixture.saved, result);
    if (mervick::fuzz::ReadFile(fixture.saved) != mervick::DeckFileBytes(result))
        std::abort();
    mervick::Selection again;
    mervick::DeckLineList againList;
    if (!Loads(fixture.saved, global, again, againList))
        std::abort();
    std::vector<std::string> expected;
    for (const mervick::CardEntry& entry : result) {
        if (std::find(fixture.names.begin(), fixture.names.end(), entry.name) !=
            fixture.names.end()) {
            expected.push_back(mervick::FormatDeckLine(entry.count, entry.name));
        }
    }
    if (againList.Texts() != expected)
        std::abort();
    return 0;
}
