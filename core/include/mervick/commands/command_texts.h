#pragma once
// The texts of the commands that name what they worked on: files and
// folders (as messages name a path), the rules in force, the shell a copied
// command line is for. The program's other texts are in messages.h; these
// sit above the units whose values they name.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <mervick/commands/build_command.h>
#include <mervick/deck/deck_rules.h>

namespace mervick {

/// "Saved <count> decks to '<folder>'" (QuotedPath): after a build of
/// several decks, in mervick-cli's report and the window's, which adds
/// SeedNote and a full stop.
std::string SavedDecksMessage(std::size_t count, const std::filesystem::path& folder);

/// The window's question before Build Several Decks replaces `existing`
/// files in `folder`: "deck-1.txt, deck-2.txt already exist in '<folder>'.
/// Replace them?" ("exists", "it" for one).
std::string ReplaceDecksQuestion(const std::vector<std::filesystem::path>& existing,
                                 const std::filesystem::path& folder);

/// The Deck menu's Copy Build Command item for `shell`, with the seed of
/// the build it repeats, when there is one, as SeedNote says it.
std::string CopyBuildCommandCaption(CommandShell shell, std::optional<std::uint32_t> seed);

/// The line under the main window while rules are in force: "Rules: at most
/// 2 copies of a card; starting from 'start.txt' (Deck > Rules...)", naming
/// the start deck by its file's name (QuotedPath); empty when there are none.
std::string RulesInForceLine(const DeckRules& rules);

}  // namespace mervick
