#pragma once
// The program's own texts, spelled once: the window and mervick-cli both show
// these, and the escaping every quoted text goes through before it is shown.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <mervick/text/version.h>

namespace mervick {

/// The program's title: the main window's caption, the About dialog's first
/// line, the application's name and the title of its message boxes; the help
/// window's caption is this title and " Help".
inline constexpr std::string_view kProgramTitle = "Zelvane Mervick";
inline constexpr std::string_view kMissingCardDataMessage =
    "You must have a Tandrel card data file in order to use this program!";
inline constexpr std::string_view kBuildProblemMessage =
    "Problem generating deck. Please check that the settings do not conflict.";
/// Why a load failed when memory ran out: below the size cap a list fits in
/// memory on any machine that can run the program, so one that still does
/// not fit is the list's fault.
inline constexpr std::string_view kListBeyondMemoryMessage =
    "there is not enough memory to hold the list";

/// Said after a build of several decks fails, under what ran out.
inline constexpr std::string_view kNoDeckSavedMessage = "No deck was saved.";

/// Leads the reason a write to standard output failed.
inline constexpr std::string_view kStandardOutputFailedMessage = "cannot write to standard output";

/// " (seed <seed>)": after what a build made, so that it can be repeated.
std::string SeedNote(std::uint32_t seed);

/// The Deck menu's captions, with their access keys. The ellipsis travels
/// as wide text (terminal_text.h): show these through MessageToDisplay.
inline constexpr std::string_view kDeckMenuCaption = "&Deck";
inline constexpr std::string_view kDeckRulesCaption = "&Rules\x0E\xE2\x80\xA6\x0F";
inline constexpr std::string_view kBuildSeveralDecksCaption =
    "Build &Several Decks\x0E\xE2\x80\xA6\x0F";
/// The Deck menu's and the result list's item that keeps the selected lines
/// and draws the rest again, and the Deck menu's steps through the builds.
inline constexpr std::string_view kKeepSelectedCaption = "&Keep Selected, Rebuild the Rest";
inline constexpr std::string_view kBuildBackCaption = "&Back";
inline constexpr std::string_view kBuildForwardCaption = "&Forward";

/// Deck, Statistics: its menu caption, and its window's own texts.
inline constexpr std::string_view kStatisticsCaption = "Sta&tistics\x0E\xE2\x80\xA6\x0F";
inline constexpr std::string_view kStatisticsWindowTitle = "Deck Statistics";
/// The two sides every chart compares, in its legend and its table's columns.
inline constexpr std::string_view kStatisticsDeckSide = "Built deck";
inline constexpr std::string_view kStatisticsOfferSide = "Selection offers";
/// The list of charts, its label with an access key.
inline constexpr std::string_view kStatisticsChartsLabel = "C&harts:";
/// The first column of a chart's table of figures.
inline constexpr std::string_view kStatisticsCategoryColumn = "Value";
/// A chart's table, as a screen reader names it after the chart's title.
inline constexpr std::string_view kStatisticsFiguresSuffix = " figures";
inline constexpr std::string_view kStatisticsCopyCaption = "&Copy";
inline constexpr std::string_view kStatisticsCloseCaption = "Close";
/// What the window says while there is nothing loaded to count.
inline constexpr std::string_view kStatisticsNothingLoaded =
    "Load a selection to see what it offers; build a deck to compare it.";
/// Why the window shows no figures; the cause follows.
inline constexpr std::string_view kStatisticsUncountedMessage =
    "The statistics cannot be counted: ";

/// The Statistics window's charts and the rows that are not a card type's,
/// a rarity's or a value's own.
inline constexpr std::string_view kStatisticsTypesTitle = "Copies per type";
inline constexpr std::string_view kStatisticsRarityTitle = "Copies per rarity";
inline constexpr std::string_view kStatisticsResourcesTitle = "Resources";
inline constexpr std::string_view kStatisticsHeadquartersRow = "Headquarters";
inline constexpr std::string_view kStatisticsOtherTypeRow = "Other type";
inline constexpr std::string_view kStatisticsNotFoundRow = "Not in the card data";
inline constexpr std::string_view kStatisticsNotANumberRow = "Not a number";
/// "Costs military", "Produces covert": a resource chart's rows.
std::string ResourceRowLabel(bool produced, std::string_view resource);
/// A statistic's chart, "Asset HP", "Program cyber affinity", of a type's
/// name ("asset") and the field as the filters name it ("CyberAffinity").
std::string StatisticChartTitle(std::string_view typeName, std::string_view field);
/// One side's spread under a statistic's chart: "Built deck: least 1,
/// median 3, greatest 6", or "Built deck: no copies" of none.
std::string SpreadNote(std::string_view side, std::int64_t copies, std::int32_t least,
                       std::int32_t median, std::int32_t greatest);
/// One side's cost sums under the resource chart: "Built deck: cost sums
/// military 4, covert 0, cyberops 2", from (name, sum) pairs.
std::string CostSumsNote(std::string_view side,
                         const std::vector<std::pair<std::string_view, std::int64_t>>& sums);

/// Why Copy Build Command copied nothing; the cause is the detail.
inline constexpr std::string_view kUnwritableBuildCommandMessage =
    "This build cannot be written as a command line.";

/// The note on a start deck's headquarters card (its name's bytes as they
/// are), in the Rules dialog and on the main window's HQ box.
std::string StartHeadquartersNote(std::string_view headquarters);

/// The Rules dialog's refusal of a copy cap, with `problem` (CheckCopyCap).
std::string CopyCapMessage(std::string_view problem);
/// The Rules dialog's refusal of a start deck; the cause is the detail.
inline constexpr std::string_view kUnusableStartDeckMessage =
    "The deck to start from cannot be used.";
/// The Build Several Decks dialog's Ok without a folder.
inline constexpr std::string_view kNoDeckFolderMessage =
    "Choose the folder the decks are saved in.";

/// "File '<path>' is not a valid deck file." for a path as PathForMessage
/// shows it (its escapes kept as they are; control bytes are escaped).
std::string InvalidDeckFileMessage(std::string_view path);

/// File > Recent Selections' captions, with their access keys.
inline constexpr std::string_view kRecentSelectionsCaption = "&Recent Selections";
inline constexpr std::string_view kClearRecentSelectionsCaption = "&Clear List";
/// Said when a recent selection chosen is no longer there, for a path as
/// PathForMessage shows it (its escapes kept as they are).
std::string RecentSelectionGoneMessage(std::string_view path);
/// The line on stderr when the recent selections cannot be read or kept.
std::string RecentSelectionsNotKeptLine(std::string_view problem);

/// The bytes with every control byte (0x00-0x1F and 0x7F) written as an
/// escape: "\0", "\t", "\n", "\r", else "\xHH" (two upper-case hex digits).
/// Other bytes, the backslash included, stay as they are, so escaping twice
/// changes nothing and a text of any encoding keeps its characters.
///   EscapeControlBytes("1\0") == "1\\0", EscapeControlBytes("a\x1b") == "a\\x1B"
std::string EscapeControlBytes(std::string_view bytes);

/// How a message quotes an outside text: "'", the text with its control
/// bytes escaped as EscapeControlBytes does and each backslash written as
/// "\\", then "'". So the name "Back\r" (a backslash and an "r") reads
/// 'Back\\r', never like "Back" and the escape of a CR. Unlike EscapeControlBytes this
/// is no idempotent escape: quote a text once, and escape a message made of
/// quoted texts again only with EscapeControlBytes.
///   Quoted("a\tb") == "'a\\tb'", Quoted("Back\\slash") == "'Back\\\\slash'"
std::string Quoted(std::string_view text);

/// "<value> is outside <lowest>..<highest>": a number a field cannot take,
/// however large. A value spelt as a plain decimal number (a sign, digits)
/// shows as it is; any other spelling (" 0x1FF") is Quoted.
///   OutsideRange("4294967296", 0, 4294967295) == "4294967296 is outside 0..4294967295"
std::string OutsideRange(std::string_view value, std::int64_t lowest, std::int64_t highest);

}  // namespace mervick
