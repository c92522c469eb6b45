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

#include <mervick/deck_rules.h>
#include <mervick/refine_vars.h>
#include <mervick/selection.h>

namespace mervick {

/// Whose rules the command line is quoted by.
enum class CommandShell {
    Posix,  ///< sh, bash, zsh: every argument read back byte for byte
    Cmd,    ///< Windows cmd.exe typed at its prompt, then the program's own argument split
};

/// The shell of the system the program runs on (Cmd on Windows).
CommandShell NativeCommandShell();

/// Everything a build depends on, as the window holds it.
struct BuildCommand final {
    std::string program = "mervick-cli";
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
};

/// The --set FIELD=VALUE pairs that bring the load's reset to `settings`, in
/// the order they must be given: the general permissions first (each
/// sets its resource's per-type permissions too, as the general dialog's
/// Ok does), then every field still unlike `settings`. None for settings
/// equal to the reset.
std::vector<std::pair<std::string, std::string>> RefineSetArguments(const RefineSettings& settings);

/// The arguments after the program's name, unquoted: build, --cards=…,
/// the five limits, --hq=…, the --sets, --max-copies=…, --start-from=…,
/// --seed=…, for several decks --decks=… and --out-dir=…, then the
/// selection last (after "--" when it starts with "-").
/// Values are joined as --name=value so one that starts with "-" stays a
/// value. Throws FormatError for an empty HQ text, which `--hq` cannot take.
std::vector<std::string> BuildCommandArguments(const BuildCommand& command);

/// One argument quoted so that `shell` hands it to the program unchanged:
/// POSIX: as it is when it holds only [A-Za-z0-9_@%+=:,./-], otherwise in
/// single quotes ('\'' for a quote). Cmd: in double quotes by the C
/// runtime's rules (backslashes before a quote doubled, \" for a quote),
/// then cmd's own characters (^ & | < > ( ) % ! ") escaped with ^. Throws
/// FormatError for a CR or LF under Cmd, which its prompt cannot pass.
std::string QuoteArgument(std::string_view argument, CommandShell shell);

/// The whole command line: the program and BuildCommandArguments, each
/// quoted, separated by spaces. Bytes as the program holds them (names in
/// the card data's single-byte text, paths as PathBytes).
std::string BuildCommandLine(const BuildCommand& command, CommandShell shell);

}  // namespace mervick
