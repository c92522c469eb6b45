#pragma once
// The `mervick-cli build` command line that repeats a build: what the window
// copies for the player, so a deck built there can be built again anywhere.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <mervick/commands/commands.h>
#include <mervick/deck/deck_rules.h>
#include <mervick/files/locations.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/selection.h>

namespace mervick {

/// Whose rules the command line is quoted by.
enum class CommandShell {
    Posix,       ///< sh, bash, zsh: every argument read back byte for byte
    Cmd,         ///< Windows Command Prompt typed at its prompt, then the C runtime's split
    PowerShell,  ///< Windows PowerShell 5.1 and PowerShell 7, which Windows Terminal opens
};

/// The shells whose lines the window offers, its menu's first item first:
/// sh on POSIX; PowerShell, then Command Prompt, on Windows.
std::vector<CommandShell> OfferedCommandShells();

/// The mervick-cli that lies in `programDirectory` (the window's own folder,
/// installed or portable), by its full name, ".exe" and all on Windows.
std::filesystem::path CommandLineProgramIn(const std::filesystem::path& programDirectory);

/// mervick-cli --help's section on giving a card's text (--hq, a --set
/// value) on the command line of `rules`' system, the way the copied line
/// gives it.
std::string_view CardTextArgumentHelp(FolderRules rules = kFolderRules);

/// Everything a build depends on, as the window holds it.
struct BuildCommand final {
    std::filesystem::path program = "mervick-cli";  ///< named as it is, in full from the window
    std::filesystem::path cards;      ///< the card data file; empty: the CLI finds its own
    std::filesystem::path selection;  ///< the loaded deck list (LoadedPath)
    std::array<std::int32_t, 5> limits{};
    std::string hqText{kNormalHq};
    RefineSettings settings{};  ///< every field unlike the load's reset becomes a --set
    DeckRules rules{};          ///< --max-copies, and --start-from the start deck's file
    std::uint32_t seed = 0;
    /// A build of several decks: --decks, and the folder they were saved in
    /// as --out-dir (empty: none).
    std::optional<std::int32_t> decks{};
    std::filesystem::path outDir{};
    /// The kept copies (BuildChoices::keep): one --keep each.
    std::vector<CardEntry> keep{};
};

/// What a build drew from, as the window holds it: the command line names
/// these beside the build's own choices.
struct BuildSource final {
    std::filesystem::path program;    ///< the mervick-cli to run (CommandLineProgramIn)
    std::filesystem::path cards;      ///< the card data file
    std::filesystem::path selection;  ///< the loaded deck list (LoadedPath)
    RefineSettings settings{};
};

/// The command that repeats the build of `choices` from `source`: several
/// decks' folder in full (FullPath), since the line may run elsewhere.
BuildCommand MakeBuildCommand(const BuildChoices& choices, const BuildSource& source);

/// What an argument's bytes are: a path's are the system's (UTF-8 as a rule on
/// POSIX, WTF-8 on Windows); a card's text (--hq, --set) is the card data's
/// single bytes, Latin-1. The line writes each so that mervick-cli gets the
/// bytes back: see QuoteArgument.
enum class ArgumentText { Path, Card };

struct CommandArgument final {
    std::string bytes;
    ArgumentText text = ArgumentText::Path;
    bool operator==(const CommandArgument&) const = default;
};

/// The --set FIELD=VALUE pairs that bring the load's reset to `settings`, in
/// the order they must be given: the general permissions first (each
/// sets its resource's per-type permissions too, as the general dialog's
/// Ok does), then every field still unlike `settings`. None for settings
/// equal to the reset.
std::vector<std::pair<std::string, std::string>> RefineSetArguments(const RefineSettings& settings);

/// A kept card as --keep gives it: its count, one space, its name
/// ("3 Drone"), the name's bytes as they are.
std::string KeepArgument(const CardEntry& kept);

/// The kept card of a --keep value (its name's bytes already the card
/// data's, CardTextArgument): a count of 1 to kHighestLimit in decimal
/// digits, one space, then the name, not empty and with no line break; the
/// name is everything after that space. Throws FormatError saying what is
/// wrong ("'0 Drone': the count 0 is outside 1..9999").
CardEntry ParseKeepArgument(std::string_view value);

/// The arguments after the program's name, unquoted: build, --cards=…,
/// the five limits, --hq=…, the --sets, --max-copies=…, --start-from=…,
/// a --keep=… per kept line (KeepArgument), --seed=…, for several decks --decks=… and --out-dir=…,
/// then the selection last (after "--" when it starts with "-"). Values are joined as --name=value
/// so one that starts with "-" stays a value. --hq, --set and --keep are a card's text, the rest
/// paths or ASCII. Throws FormatError for an empty HQ text, which `--hq` cannot take, and for a
/// kept line ParseKeepArgument would refuse.
std::vector<CommandArgument> BuildCommandArguments(const BuildCommand& command);

/// One argument as `shell` reads it back, as text in UTF-8 (WTF-8 where a
/// Windows name holds an unpaired surrogate), the way it is pasted:
/// - Posix: as it is when it holds only [A-Za-z0-9_@%+=:,./-], otherwise in
///   single quotes ('\'' for a quote). A byte above 0x7F that the terminal
///   would not type back as itself, which is every one of a card's text and
///   a path's bytes that are no UTF-8, is written "$(printf '\353')", so the
///   shell makes that very byte: a Latin-1 "Zo\xEB" and a UTF-8 folder
///   "Zo\xC3\xAB" each reach mervick-cli as they are.
/// - Cmd: in double quotes by the C runtime's rules (backslashes before a
///   quote doubled, \" for a quote), then cmd's own characters (^ & | < > ( )
///   % ! ") escaped with ^.
/// - PowerShell: in single quotes, every single quote (' and the ones
///   PowerShell takes alike, U+2018 to U+201B) doubled; a word of
///   [A-Za-z0-9_] as it is.
/// On both Windows shells a card's text is written as its Latin-1
/// characters, which mervick-cli turns back into bytes (CardTextArgument,
/// command_line.h). Throws FormatError for what the shell cannot pass: a CR
/// or LF on Windows; and for PowerShell a double quote, an empty argument
/// or a trailing backslash after a space or tab, which Windows PowerShell
/// 5.1 hands a program otherwise than PowerShell 7.3 does.
std::string QuoteArgument(std::string_view argument, CommandShell shell,
                          ArgumentText text = ArgumentText::Path);

/// The whole command line: the program and BuildCommandArguments, each
/// quoted, separated by spaces; in PowerShell after the call operator "& ".
/// Under Cmd the program stands in plain double quotes, since cmd finds the
/// program by its first word, which an escaped quote would end at a space;
/// a % or ! in its name stands outside them, escaped. Text as QuoteArgument
/// writes it, ready for the clipboard.
std::string BuildCommandLine(const BuildCommand& command, CommandShell shell);

}  // namespace mervick
