// mervick-cli: the deck builder's load, build and card data check without a
// window, for scripts and for repeating a build from its seed.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <iomanip>
#include <iostream>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <mervick/cards/global.h>
#include <mervick/commands/build_command.h>
#include <mervick/commands/command_texts.h>
#include <mervick/commands/commands.h>
#include <mervick/deck/deck_build.h>
#include <mervick/deck/deck_rules.h>
#include <mervick/deck/deck_save.h>
#include <mervick/deck/deck_statistics.h>
#include <mervick/files/command_line.h>
#include <mervick/files/file_io.h>
#include <mervick/files/locations.h>
#include <mervick/files/native_path.h>
#include <mervick/files/program_paths.h>
#include <mervick/files/system_error.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/selection.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>
#include <mervick/text/terminal_text.h>

#include "card_check.h"

namespace mervick::cli {
namespace {

namespace fs = std::filesystem;

enum ExitCode : int {
    kOk = 0,
    kBuildFailed = 1,
    kUsage = 2,
    kInvalidDeck = 3,
    kNoCardData = 4,
    kSaveFailed = 5,
    kUnreadableCardData = 6,  // something is there but cannot be read as card data
    kOutOfMemory = 7,
    kOutputFailed = 8,  // standard output could not be written, or its reader left
};
constexpr int kDamagedCardData = 1;

/// How the CLI ends a command that failed: not an error kind of its own but
/// the core's failure (an exception of errors.h) or a check's Problem,
/// caught where it arises and carried to Main with the exit code it maps
/// to; `message` holds every line to show on standard error, the core's
/// finished text unchanged.
struct Exit final {
    int code;
    std::string message;
};

struct Options final {
    std::string cards;
    std::string selection;
    std::vector<std::string> sets;
    bool json = false;
    bool stats = false;
    std::array<std::int32_t, 5> limits{};
    std::string hq{kNormalHq};
    std::optional<std::uint32_t> seed;
    std::string out;
    std::optional<std::int32_t> maxCopies;
    std::string startFrom;
    std::vector<std::string> keep;  ///< --keep values, each checked by ParseKeepArgument
    std::optional<std::int32_t> decks;
    std::string outDir;
    bool force = false;
};

/// The --set assignments, each checked before any file is read. A range is
/// judged once all of them are applied, as one --set may lower a maximum that
/// the next one lowers its minimum below.
std::vector<std::pair<std::string, std::string>> ParseSets(const std::vector<std::string>& sets) {
    std::vector<std::pair<std::string, std::string>> parsed;
    RefineSettings scratch;
    ResetRefineSettings(scratch);
    for (const std::string& set : sets) {
        const std::size_t equals = set.find('=');
        if (equals == std::string::npos) {
            throw Exit{kUsage, "--set expects FIELD=VALUE, not " + Quoted(set)};
        }
        std::string name = set.substr(0, equals);
        std::string value = set.substr(equals + 1);
        if (const Problem problem = ApplyRefineField(scratch, name, value)) {
            throw Exit{kUsage, "--set " + set + ": " + problem.text()};
        }
        parsed.emplace_back(std::move(name), std::move(value));
    }
    if (const Problem problem = CheckRefineRanges(scratch)) {
        throw Exit{kUsage, "--set: " + problem.text()};
    }
    return parsed;
}

/// A ceiling the window would also take, but under which no card passes.
/// Only the last MaxRarity counts: it is the one the counts run under.
void WarnAboutRarity(const std::vector<std::pair<std::string, std::string>>& sets) {
    const std::string* rarity = nullptr;
    for (const auto& [name, value] : sets) {
        if (name == "MaxRarity") {
            rarity = &value;
        }
    }
    if (rarity != nullptr && !IsRarityCeiling(*rarity)) {
        std::cerr << ForTerminal("warning: MaxRarity " + Quoted(*rarity) +
                                 " is none of \"Common\", \"Uncommon\", \"Rare\", "
                                 "\"Very Rare\": no card passes it")
                  << '\n';
    }
}

void UseCardData(Global& global, const std::string& cards) {
    Problem problem;
    if (cards.empty()) {
        try {
            const Locations locations =
                FindLocations(ProgramDirectory(), LocationEnvironment::FromProcess());
            if (locations.userCardDataProblem) {
                std::cerr << MessageToUtf8("warning: " + locations.userCardDataProblem.text())
                          << '\n';
            }
            global.StartupCheck(locations.programDirectory, locations.cardDataFile);
            problem = global.StartupProblem();
        } catch (const IoError&) {
            problem = Problem(std::string(kMissingCardDataMessage), ProblemKind::Missing);
        }
    } else {
        const fs::path path = PathFromBytes(cards);
        global.SetCardDataPath(path);
        problem = JudgeCardDataPath(path);
    }
    if (problem) {
        throw Exit{problem.kind() == ProblemKind::Missing ? kNoCardData : kUnreadableCardData,
                   problem.text()};
    }
}

struct Loaded final {
    LoadedSelection loaded;
    RefineSettings settings;
};

/// The load command's flow, with the --set assignments applied in their
/// order after the reset, as the dialogs' Ok would apply them.
Loaded Load(Global& global, const Options& options) {
    const auto sets = ParseSets(options.sets);
    WarnAboutRarity(sets);
    Loaded result;
    // Only the cap changes what a load counts; a deck to start from is
    // read for the build.
    DeckRules rules;
    rules.maxCopies = options.maxCopies;
    try {
        result.loaded = LoadSelectionFile(
            PathFromBytes(options.selection), result.settings, global,
            [&sets](RefineSettings& settings) {
                for (const auto& [name, value] : sets) {
                    ApplyRefineField(settings, name, value);
                }
            },
            {}, rules);
    } catch (const DeckFileError& error) {
        throw Exit{kInvalidDeck, error.message() + "\n" + error.what()};
    } catch (const std::bad_alloc&) {
        const DeckFileError error =
            LoadFailure(PathFromBytes(options.selection), std::string(kListBeyondMemoryMessage));
        throw Exit{kInvalidDeck, error.message() + "\n" + error.what()};
    }
    return result;
}

std::array<std::int32_t, 5> Available(const LoadedSelection& loaded) {
    std::array<std::int32_t, 5> counts{};
    for (const DrawType type : kDrawTypes) {
        counts[Index(type)] = loaded.available[Index(type)].value_or(0);
    }
    return counts;
}

nlohmann::json ByType(const std::array<std::int32_t, 5>& values) {
    nlohmann::json object = nlohmann::json::object();
    for (const DrawType type : kDrawTypes) {
        object[std::string(TypeName(type))] = values[Index(type)];
    }
    return object;
}

/// `count` texts as dump(2) writes an array member at `indent` spaces, one
/// text at a time. A list of millions of lines (card list lines, a choice per
/// headquarters line) is never a JSON value, nor one string: besides the
/// memory, a JSON array's destructor allocates as long a list again, and an
/// allocation failing there, in a destructor, ends the program on the spot.
void PrintJsonTexts(std::size_t count, const std::function<std::string(std::size_t)>& text,
                    std::size_t indent) {
    std::cout << '[';
    if (count == 0) {
        std::cout << ']';
        return;
    }
    const std::string inner(indent + 2, ' ');
    for (std::size_t i = 0; i < count; ++i) {
        std::cout << (i == 0 ? "\n" : ",\n") << inner
                  << nlohmann::json(Latin1ToUtf8(text(i))).dump();
    }
    std::cout << '\n' << std::string(indent, ' ') << ']';
}

/// A small object member as dump(2) writes it at `indent` spaces.
void PrintJsonObject(const nlohmann::json& object, std::size_t indent) {
    const std::string text = object.dump(2);
    for (const char c : text) {
        std::cout << c;
        if (c == '\n') {
            std::cout << std::string(indent, ' ');
        }
    }
}

/// The figures as the "stats" member: the names of DeckStatistics, the
/// histogram as [value, copies] pairs from the lowest value.
nlohmann::json StatisticsJson(const DeckStatistics& statistics) {
    nlohmann::json byRarity = nlohmann::json::object();
    for (const auto& [letter, copies] : statistics.byRarity) {
        byRarity[Latin1ToUtf8(std::string(1, letter))] = copies;
    }
    nlohmann::json resources = nlohmann::json::object();
    for (const Resource resource : kResources) {
        const ResourceFigures& figures = statistics.resources[Index(resource)];
        resources[std::string(ResourceName(resource))] = {
            {"costing", figures.costing},
            {"costNotANumber", figures.costNotANumber},
            {"costSum", figures.costSum},
            {"producing", figures.producing}};
    }
    nlohmann::json spreads = nlohmann::json::array();
    for (const StatisticSpread& spread : statistics.spreads) {
        nlohmann::json histogram = nlohmann::json::array();
        for (const auto& [value, copies] : spread.histogram) {
            histogram.push_back({value, copies});
        }
        const auto figure = [&spread](std::int32_t value) {
            return spread.copies > 0 ? nlohmann::json(value) : nlohmann::json(nullptr);
        };
        spreads.push_back({{"copies", spread.copies},
                           {"field", std::string(spread.field)},
                           {"histogram", std::move(histogram)},
                           {"maximum", figure(spread.maximum)},
                           {"median", figure(spread.median)},
                           {"minimum", figure(spread.minimum)},
                           {"notANumber", spread.notANumber},
                           {"type", std::string(TypeName(spread.type))}});
    }
    nlohmann::json types = nlohmann::json::object();
    for (const DrawType type : kDrawTypes) {
        types[std::string(TypeName(type))] = statistics.byType[Index(type)];
    }
    return {{"byRarity", std::move(byRarity)},   {"byType", std::move(types)},
            {"copies", statistics.copies},       {"headquarters", statistics.headquarters},
            {"notFound", statistics.notFound},   {"otherType", statistics.otherType},
            {"resources", std::move(resources)}, {"statistics", std::move(spreads)}};
}

/// The figures under a heading, each line of the table indented.
void PrintStatistics(std::string_view heading, const DeckStatistics& statistics) {
    std::cout << heading << '\n';
    const std::string text = StatisticsText(statistics);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        std::cout << "  " << std::string_view(text).substr(start, end + 1 - start);
        start = end + 1;
    }
}

/// The statistics a command computes after its own work: a failure is told
/// as that command's failure would be.
template <class Compute>
auto ComputeStatistics(int code, const Compute& compute) -> decltype(compute()) {
    try {
        return compute();
    } catch (const Error& error) {
        throw Exit{code, error.what()};
    }
}

void PrintLoaded(const LoadedSelection& loaded, bool json,
                 const std::optional<DeckStatistics>& statistics) {
    const std::array<std::int32_t, 5> available = Available(loaded);
    if (json) {
        // The members in dump's order (by name), written as dump(2) would.
        const HqItems& items = loaded.hqChoices.items;
        std::cout << "{\n  \"available\": ";
        PrintJsonObject(ByType(available), 2);
        std::cout << ",\n  \"cardList\": ";
        PrintJsonTexts(
            loaded.cardList.Size(), [&](std::size_t i) { return loaded.cardList.Text(i); }, 2);
        std::cout << ",\n  \"hqChoices\": {\n    \"items\": ";
        PrintJsonTexts(
            items.size(), [&](std::size_t i) { return std::string(items[i]); }, 4);
        std::cout << ",\n    \"text\": "
                  << nlohmann::json(Latin1ToUtf8(loaded.hqChoices.text)).dump() << "\n  },";
        if (statistics) {
            std::cout << "\n  \"stats\": ";
            PrintJsonObject(StatisticsJson(*statistics), 2);
            std::cout << ',';
        }
        std::cout << "\n  \"totals\": ";
        PrintJsonObject(ByType(loaded.selection.totals), 2);
        std::cout << "\n}\n";
        return;
    }
    std::cout << "Card list:\n";
    for (std::size_t i = 0; i < loaded.cardList.Size(); ++i) {
        std::cout << "  " << ForTerminal(loaded.cardList.Text(i)) << '\n';
    }
    std::cout << "Headquarters (shown: " << ForTerminal(loaded.hqChoices.text) << "):\n";
    for (const std::string_view item : loaded.hqChoices.items) {
        std::cout << "  " << ForTerminal(item) << '\n';
    }
    std::cout << std::left << std::setw(14) << "Type" << std::right << std::setw(8) << "Total"
              << std::setw(11) << "Available" << '\n';
    for (const DrawType type : kDrawTypes) {
        std::cout << std::left << std::setw(14) << TypeName(type) << std::right << std::setw(8)
                  << loaded.selection.Total(type) << std::setw(11) << available[Index(type)]
                  << '\n';
    }
    if (statistics) {
        PrintStatistics("Statistics of the copies the selection offers:", *statistics);
    }
}

int RunLoad(const Options& options) {
    Global global;
    UseCardData(global, options.cards);
    const Loaded loaded = Load(global, options);
    std::optional<DeckStatistics> statistics;
    if (options.stats) {
        statistics = ComputeStatistics(kInvalidDeck, [&] {
            CardData cards(global);
            return SelectionStatistics(loaded.loaded.selection, loaded.settings, cards);
        });
    }
    PrintLoaded(loaded.loaded, options.json, statistics);
    return kOk;
}

/// The rules of `build`: the cap, and the deck to start from read whole.
DeckRules ReadRules(const Options& options) {
    DeckRules rules;
    rules.maxCopies = options.maxCopies;
    if (!options.startFrom.empty()) {
        try {
            rules.startFrom = ReadStartDeck(PathFromBytes(options.startFrom));
        } catch (const DeckFileError& error) {
            throw Exit{kInvalidDeck, error.message() + "\n" + error.what()};
        }
    }
    return rules;
}

/// `build --decks N`: the decks printed one after another (JSON: an array
/// of them), and saved into --out-dir when it is given.
int RunBuildSeveral(const Options& options, const Loaded& loaded, Global& global,
                    const BuildRequest& request) {
    std::vector<BuiltDeck> decks;
    try {
        decks =
            BuildDecks(loaded.loaded.selection, loaded.settings, global, request, *options.decks);
    } catch (const std::bad_alloc&) {
        throw;  // memory gone, as anywhere outside a load: exit 7
    } catch (const std::exception& error) {
        throw Exit{kBuildFailed, std::string(kBuildProblemMessage) + "\n" + error.what()};
    }
    std::vector<DeckStatistics> statistics;
    if (options.stats) {
        statistics = ComputeStatistics(kBuildFailed, [&] {
            CardData cards(global);
            std::vector<DeckStatistics> each;
            for (const BuiltDeck& deck : decks) {
                each.push_back(
                    BuiltDeckStatistics(deck, loaded.loaded.selection, loaded.settings, cards));
            }
            return each;
        });
    }
    if (options.json) {
        // As dump(2) writes {"decks": [[lines], ...], "seed": N}, and
        // "stats": [{...}, ...] after them.
        std::cout << "{\n  \"decks\": [";
        for (std::size_t i = 0; i < decks.size(); ++i) {
            const std::vector<std::string> lines = DeckLines(decks[i]);
            std::cout << (i == 0 ? "\n    " : ",\n    ");
            PrintJsonTexts(
                lines.size(), [&lines](std::size_t at) { return lines[at]; }, 4);
        }
        std::cout << (decks.empty() ? "]" : "\n  ]") << ",\n  \"seed\": " << request.seed;
        if (options.stats) {
            nlohmann::json each = nlohmann::json::array();
            for (const DeckStatistics& deck : statistics) {
                each.push_back(StatisticsJson(deck));
            }
            std::cout << ",\n  \"stats\": ";
            PrintJsonObject(each, 2);
        }
        std::cout << "\n}\n";
    } else {
        for (std::size_t i = 0; i < decks.size(); ++i) {
            std::cout << "Deck " << i + 1 << ":\n";
            for (const std::string& line : DeckLines(decks[i])) {
                std::cout << "  " << ForTerminal(line) << '\n';
            }
            if (options.stats) {
                PrintStatistics("Statistics of deck " + std::to_string(i + 1) + ":", statistics[i]);
            }
        }
    }
    if (!options.outDir.empty()) {
        std::cout.flush();
        // The folder Windows writes into, named as --out names its file.
        const fs::path folder = SavedPath(PathFromBytes(options.outDir));
        try {
            SaveSeveralDecks(folder, decks, options.force);
        } catch (const IoError& error) {
            // Only a refusal of what is there is --force's to lift.
            const bool there = error.kind() == ProblemKind::AlreadyExists;
            throw Exit{kSaveFailed,
                       std::string(error.what()) + (there ? "\n--force replaces files of your own "
                                                            "that are there"
                                                          : "")};
        } catch (const Error& error) {
            throw Exit{kSaveFailed, error.what()};
        }
        std::cerr << MessageToUtf8(SavedDecksMessage(decks.size(), folder)) << '\n';
    }
    return kOk;
}

/// One built deck as `build` prints it, with its statistics when asked.
void PrintBuiltDeck(const std::vector<std::string>& lines, std::uint32_t seed,
                    const std::optional<DeckStatistics>& statistics, bool json) {
    if (json) {
        std::cout << "{\n  \"deck\": ";
        PrintJsonTexts(
            lines.size(), [&lines](std::size_t at) { return lines[at]; }, 2);
        std::cout << ",\n  \"seed\": " << seed;
        if (statistics) {
            std::cout << ",\n  \"stats\": ";
            PrintJsonObject(StatisticsJson(*statistics), 2);
        }
        std::cout << "\n}\n";
        return;
    }
    for (const std::string& line : lines) {
        std::cout << ForTerminal(line) << '\n';
    }
    if (statistics) {
        PrintStatistics("Statistics:", *statistics);
    }
}

int RunBuild(const Options& options) {
    if (options.out == "-" && options.json) {
        throw Exit{kUsage, "--out - and --json would both write standard output; choose one"};
    }
    if (options.out == "-" && options.stats) {
        throw Exit{kUsage, "--out - and --stats would both write standard output; choose one"};
    }
    Global global;
    UseCardData(global, options.cards);
    const Loaded loaded = Load(global, options);

    BuildChoices choices{.hqText = options.hq,
                         .limits = options.limits,
                         .seed = options.seed.value_or(DeckRandom::SeedFromClock()),
                         .rules = ReadRules(options)};
    for (const std::string& kept : options.keep) {
        choices.keep.push_back(ParseKeepArgument(kept));
    }
    const BuildRequest request = MakeBuildRequest(choices);
    std::cerr << "Seed " << request.seed << " (repeat this build with --seed " << request.seed
              << ")\n";
    if (options.decks) {
        return RunBuildSeveral(options, loaded, global, request);
    }
    BuiltDeck deck;
    try {
        deck = BuildDeck(loaded.loaded.selection, loaded.settings, global, request);
    } catch (const std::bad_alloc&) {
        throw;  // memory gone, as anywhere outside a load: exit 7
    } catch (const std::exception& error) {
        throw Exit{kBuildFailed, std::string(kBuildProblemMessage) + "\n" + error.what()};
    }

    std::optional<DeckStatistics> statistics;
    if (options.stats) {
        statistics = ComputeStatistics(kBuildFailed, [&] {
            CardData cards(global);
            return BuiltDeckStatistics(deck, loaded.loaded.selection, loaded.settings, cards);
        });
    }

    // "--out -" makes the deck list file the whole of standard output.
    const bool toStandardOutput = options.out == "-";
    if (!toStandardOutput) {
        PrintBuiltDeck(DeckLines(deck), request.seed, statistics, options.json);
    }
    if (!options.out.empty()) {
        // What was printed goes first, when the file is written to the same
        // place (--out /dev/stdout).
        std::cout.flush();
        std::string where = "standard output";
        try {
            // No deadline: like any program writing into a pipe, this waits
            // for its reader (--out /dev/stdout | less).
            if (toStandardOutput) {
                SaveDeckToStandardOutput(deck);
            } else {
                where = QuotedPath(SaveDeckFile(PathFromBytes(options.out), deck));
            }
        } catch (const OutputError&) {
            throw;  // standard output's failure, as any other print's
        } catch (const Error& error) {
            throw Exit{kSaveFailed, error.what()};
        }
        std::cerr << MessageToUtf8("Saved " + std::to_string(deck.size()) + " lines to " + where)
                  << '\n';
    }
    return kOk;
}

int RunCheck(const Options& options) {
    Global global;
    UseCardData(global, options.cards);
    const fs::path& path = global.CardDataPath();
    std::optional<InputFile> file;
    try {
        file.emplace(path);
    } catch (const IoError& error) {
        // There a moment ago, gone now: still the missing file.
        FileIdentity ignored;
        if (!PathIdentity(path, ignored)) {
            throw Exit{kNoCardData, std::string(kMissingCardDataMessage)};
        }
        throw Exit{kUnreadableCardData, error.what()};
    }
    // Read a piece at a time: the check holds one record at most, whatever
    // the file's size.
    CardDataCheck check([](const DamagedRecord& record) {
        std::cout << "record " << record.index << " '" << ForTerminal(record.name) << "':";
        const char* separator = " ";
        for (const std::string& problem : record.problems) {
            std::cout << separator << ForTerminal(problem);
            separator = "; ";
        }
        std::cout << '\n';
    });
    std::vector<char> buffer(256 * 1024);
    std::uint64_t size = 0;
    try {
        while (const std::size_t count = file->Read(buffer)) {
            check.Feed(std::string_view(buffer.data(), count));
            size += count;
        }
    } catch (const IoError& error) {
        throw Exit{kUnreadableCardData, error.what()};
    }
    check.Finish();
    const bool empty = check.WholeRecords() == 0;
    // Every record may be sound in a file no lookup reads.
    const bool tooLarge = size > kMaxCardDataBytes;
    std::cout << MessageToUtf8(QuotedPath(path)) << ": " << check.WholeRecords()
              << " whole records, " << check.Damaged() << " damaged"
              << (empty ? " (no whole record: every lookup fails)" : "")
              << (tooLarge ? "; " + CardDataTooLarge(size) + ": every lookup refuses it" : "")
              << '\n';
    return check.Damaged() == 0 && !empty && !tooLarge ? kOk : kDamagedCardData;
}

/// Every value an option takes must say something: an empty one is refused
/// instead of quietly standing for the default.
constexpr const char* kEmptyValue = "the value is empty";
const CLI::Validator kNotEmpty(
    [](std::string& value) { return value.empty() ? std::string(kEmptyValue) : ""; }, "",
    "NOT EMPTY");

/// A text that ends up as a deck list line's name may not hold the line
/// break that would end that line and begin another.
const CLI::Validator kNoLineBreak(
    [](std::string& value) {
        return HoldsLineBreak(value)
                   ? Quoted(value) + " holds a line break, which a deck list line cannot hold"
                   : std::string();
    },
    "", "NO LINE BREAK");

/// A card's text as the card data holds it: on Windows the letters typed go
/// back to their Latin-1 bytes (CardTextArgument).
const CLI::Validator kCardText(
    [](std::string& value) {
        try {
            value = CardTextArgument(value);
            return std::string();
        } catch (const FormatError& error) {
            return "the value " + std::string(error.what());
        }
    },
    "", "CARD TEXT");

/// A --keep value: a card's text, then a count and a name (ParseKeepArgument).
const CLI::Validator kKeptCard(
    [](std::string& value) {
        try {
            ParseKeepArgument(value);
            return std::string();
        } catch (const FormatError& error) {
            return std::string(error.what());
        }
    },
    "", "COUNT NAME");

/// A decimal whole number (an optional sign, then digits) from `lowest` to
/// `highest`, judged before the conversion, so that a word and a number out
/// of range each get a message of their own ("-1 is outside 0..4294967295").
/// A transform: the value is handed on in its plain spelling, since CLI11
/// would read a leading 0 as octal ("010" as 8).
CLI::Validator WholeNumberIn(std::int64_t lowest, std::int64_t highest) {
    return CLI::Validator(
        [lowest, highest](std::string& value) {
            if (value.empty()) {
                return std::string(kEmptyValue);
            }
            std::string_view digits = value;
            const bool negative = !digits.empty() && digits[0] == '-';
            if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) {
                digits.remove_prefix(1);
            }
            if (digits.empty() ||
                digits.find_first_not_of("0123456789") != std::string_view::npos) {
                return Quoted(value) + " is not a whole number";
            }
            // However many digits: the magnitude stops growing far past any range.
            constexpr std::int64_t kCap = 100'000'000'000'000'000;
            std::int64_t magnitude = 0;
            for (const char digit : digits) {
                magnitude = std::min(magnitude * 10 + (digit - '0'), kCap);
            }
            const std::int64_t number = negative ? -magnitude : magnitude;
            if (number < lowest || number > highest) {
                return OutsideRange(value, lowest, highest);
            }
            value = std::to_string(number);
            return std::string();
        },
        "", "WHOLE NUMBER");
}

void AddSelectionOptions(CLI::App& command, Options& options) {
    command.add_option("SELECTION", options.selection, "Deck list file to draw from")
        ->required()
        ->check(kNotEmpty);
    command
        .add_option(
            "--set", options.sets,
            std::string("Set a refinement field after the load's reset, e.g. "
                        "MaxRarity=Rare or "
                        "AssetMil=false (repeatable, applied in the order given). GlobalMil, "
                        "GlobalCov and GlobalCyb act as the general dialog's Ok: the asset, base, "
                        "enhancement and intervention fields of that resource follow, so "
                        "--set GlobalMil=false --set AssetMil=true opens assets alone again. "
                        "A range bound (AssetMinHp, ProgramMaxCa, ...) takes ") +
                std::to_string(kRangeLowest) + " to " + std::to_string(kRangeHighest) +
                ", and once every --set is applied each minimum must be at or below "
                "its maximum")
        ->check(kNotEmpty)
        ->transform(kCardText);
    command.add_flag("--json", options.json, "Write JSON instead of plain text");
    command.add_flag(
        "--stats", options.stats,
        "Also print statistics (of each deck built, or of the copies the selection offers "
        "under the filters and its headquarters choices): copies per type, headquarters, "
        "rarity, cards not found; per resource the copies costing it, the sum of their costs, "
        "costs that are no number, bases producing it; per statistic each type's filter reads "
        "the copies, those that are no number, minimum, median (of an even number the lower "
        "middle value), maximum and value counts. JSON: a \"stats\" member (one per deck "
        "with --decks) holding byType, headquarters, otherType, notFound, copies, byRarity, "
        "resources {military, covert, cyberops: {costing, costSum, costNotANumber, "
        "producing}} and statistics [{type, field, copies, notANumber, minimum, median, "
        "maximum (null without copies), histogram [[value, copies], ...]}]");
    command
        .add_option("--max-copies", options.maxCopies,
                    "At most this many copies of any one card (" + std::to_string(kLowestCopyCap) +
                        " to " + std::to_string(kHighestCopyCap) +
                        "; default: no cap). The availability counts become the sum over each "
                        "type's cards of the copies the cap allows; the headquarters is not "
                        "capped")
        ->transform(WholeNumberIn(kLowestCopyCap, kHighestCopyCap));
}

/// build --keep, repeatable: the copies a rebuild keeps.
void AddKeepOption(CLI::App& build, Options& options) {
    build
        .add_option("--keep", options.keep,
                    "Keep COUNT copies of the card NAME from a deck built before and draw the "
                    "rest: \"COUNT NAME\", a count of 1 to " +
                        std::to_string(kHighestLimit) +
                        ", one space, the name as --hq takes one (repeatable; the headquarters "
                        "line too, which then replaces --hq). Kept copies go in as --start-from's "
                        "do: out of the selection, counted toward their type's limit and the "
                        "cap; a card the selection lacks or cannot give that many copies of "
                        "fails the build. With --start-from, each card starts with the larger "
                        "of its two counts; with --decks, every deck starts with the kept "
                        "copies")
        ->type_name("\"COUNT NAME\"")
        ->transform(kCardText)
        ->check(kKeptCard);
}

constexpr const char* kExitStatusHelp = R"(EXIT STATUS:
  0 ok, 1 build failed (or damaged card data for check), 2 usage,
  3 invalid deck file (the selection or --start-from; also one above
  128 MiB, or too large for memory),
  4 no card data file, 5 save failed, 6 something is at the card data path
  but cannot be read as card data (out of reach, a folder, a FIFO; the
  reason follows), 7 out of memory elsewhere, 8 standard output could not
  be written (its reader closed the pipe, as head does: no message; a disk
  full or any other error: the reason follows). A failed write stops the
  command: nothing more is printed or saved.)";

/// Help and usage errors as CLI11 writes them, through the terminal cleaning.
int ReportParseError(const CLI::App& app, const CLI::ParseError& error) {
    std::ostringstream out;
    std::ostringstream err;
    const int code = app.exit(error, out, err);
    std::cout << ForTerminalLines(out.str());
    std::cerr << ForTerminalLines(err.str());
    return code == 0 ? kOk : kUsage;
}

int Main(int argc, char** argv) {
    CLI::App app{"Zelvane Mervick: random deck builder, command line", "mervick-cli"};
    app.set_version_flag("--version", std::string(kVersionText));
    // Options are --name everywhere; on Windows "/x" stays a path (Wine
    // passes Unix paths so).
    app.allow_windows_style_options(false);
    app.require_subcommand(1);
    // Options of the program as a whole (--cards) may follow the subcommand too.
    app.fallthrough();
    Options options;
    app.add_option("--cards", options.cards,
                   "Card data file (default: see CARD DATA below); before or after the "
                   "subcommand")
        ->check(kNotEmpty);
    app.footer(FileLocationsHelp(HelpFor::CommandLine) + "\n" +
               std::string(CardTextArgumentHelp()) + "\n" + kExitStatusHelp);

    CLI::App* load = app.add_subcommand("load", "Load a selection and show what it offers");
    AddSelectionOptions(*load, options);

    CLI::App* build = app.add_subcommand("build", "Build a random deck from a selection");
    AddSelectionOptions(*build, options);
    const std::array<const char*, 5> limitNames = {"--assets", "--bases", "--enhancements",
                                                   "--interventions", "--programs"};
    for (const DrawType type : kDrawTypes) {
        // The window's limits take four typed characters; the same range here
        // also keeps every count of a saved deck within its five-character field.
        build
            ->add_option(limitNames[Index(type)], options.limits[Index(type)],
                         "Copies of " + std::string(TypeName(type)) + " cards to draw")
            ->transform(WholeNumberIn(kLowestLimit, kHighestLimit));
    }
    build
        ->add_option("--hq", options.hq,
                     "Headquarters: Normal HQ, Random, or a card name (default Normal HQ)")
        ->check(kNotEmpty)
        ->check(kNoLineBreak)
        ->transform(kCardText);
    build->add_option("--seed", options.seed, "Random seed (default: the UTC millisecond of day)")
        ->transform(WholeNumberIn(0, std::numeric_limits<std::uint32_t>::max()));
    build
        ->add_option("--out", options.out,
                     "Save the deck to this deck list file; - writes the file to standard "
                     "output instead of the listed deck (./- for a file named -). Into a pipe "
                     "or FIFO it waits for the reader, as any program writing a pipe does")
        ->check(kNotEmpty);
    build
        ->add_option("--start-from", options.startFrom,
                     "Deck list file whose cards go into the deck first (filters do not apply "
                     "to them): each must be in the selection with enough copies, counts "
                     "toward its type's limit and the cap, and its headquarters replaces --hq")
        ->check(kNotEmpty);
    AddKeepOption(*build, options);
    CLI::Option* decks =
        build
            ->add_option("--decks", options.decks,
                         "Build this many decks (" + std::to_string(kLowestDeckCount) + " to " +
                             std::to_string(kHighestDeckCount) +
                             ") with the same limits and rules, no copy of the selection in "
                             "two of them; with --hq Random each deck gets a headquarters no "
                             "other deck has while there are enough, then the normal one. "
                             "JSON: {\"seed\", \"decks\": [[lines], ...]}")
            ->transform(WholeNumberIn(kLowestDeckCount, kHighestDeckCount));
    CLI::Option* outDir = build
                              ->add_option("--out-dir", options.outDir,
                                           "Save the decks of --decks into this existing folder "
                                           "as deck-1.txt, deck-2.txt, ...; a file already "
                                           "there is left alone and nothing is saved")
                              ->check(kNotEmpty)
                              ->needs(decks);
    build
        ->add_flag("--force", options.force,
                   "With --out-dir, replace deck-N.txt files of your own that you may write "
                   "(never a link, FIFO, device, read-only or another user's file)")
        ->needs(outDir);
    decks->excludes("--out");

    app.add_subcommand("check",
                       "Report every damaged record of the card data file, and a file too "
                       "large for a lookup to read");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return ReportParseError(app, error);
    }

    try {
        if (load->parsed()) {
            return RunLoad(options);
        }
        if (build->parsed()) {
            return RunBuild(options);
        }
        return RunCheck(options);
    } catch (const Exit& exit) {
        std::cout.flush();
        std::cerr << MessageToUtf8(exit.message) << '\n';
        return exit.code;
    } catch (const std::bad_alloc&) {
        std::cout.flush();
        std::cerr << "mervick-cli: there is not enough memory to go on\n";
        return kOutOfMemory;
    }
}

/// Main, ending as it says or with the program's own failure; the last of
/// standard output is written before it ends.
int Guarded(int argc, char** argv) {
    try {
        const int code = Main(argc, argv);
        std::cout.flush();
        return code;
    } catch (const OutputError&) {
        throw;
    } catch (const std::bad_alloc&) {
        // Memory gone while a failure was reported.
        std::cerr << "mervick-cli: there is not enough memory to go on\n";
        return kOutOfMemory;
    } catch (const std::exception& error) {
        std::cerr << MessageToUtf8(std::string("mervick-cli: ") + error.what()) << '\n';
        return 1;
    }
}

/// A failed write to standard output ends the program here, wherever it
/// happened (a message on standard error flushes standard output first).
/// A reader that left wanted no more, as `| head -1`: nothing to tell. The
/// same on POSIX, where SIGPIPE is blocked while we write, and Windows.
int OutputFailed(const OutputError& error) {
    std::cout.exceptions(std::ios_base::goodbit);  // the stream stays bad and takes nothing
    if (!error.readerGone()) {
        std::cerr << MessageToUtf8(std::string("mervick-cli: ") + error.what()) << '\n';
    }
    return kOutputFailed;
}

}  // namespace
}  // namespace mervick::cli

int main(int argc, char** argv) {
    mervick::UseStandardStreamsAsBytes();
    // Flushed before every message on standard error (std::cerr is tied to
    // std::cout), before a save that may write our own standard output, and
    // before main ends.
    const mervick::StandardOutputBuffer output;
    std::vector<std::string> arguments = mervick::CommandLineArguments(argc, argv);
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    try {
        return mervick::cli::Guarded(static_cast<int>(pointers.size()), pointers.data());
    } catch (const mervick::OutputError& error) {
        return mervick::cli::OutputFailed(error);
    }
}
