#pragma once
// Where the program keeps its files. A program that runs from a folder of its
// own (the build tree, an unpacked folder) keeps its settings and card data
// beside itself. An installed program never writes into its own folder: its
// settings live in the player's configuration folder and the player's own
// card data file, when there is one, in the player's data folder, with the
// sample installed beside the program as the fallback.
//
// The install step leaves a marker file beside the real executable; its
// presence is what makes the program an installed one. A marker rather than
// a path fixed at build time: the same build runs from its build tree, from
// any installation prefix (a package, `cmake --install --prefix`, a staging
// folder) and from a relocated copy, and root writing into /usr is no sign of
// anything.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <mervick/text/errors.h>

namespace mervick {

/// The marker file the install step places beside the installed executables.
inline constexpr std::string_view kInstalledMarkerName = "mervick.installed";
/// The card data file, beside the program or in the player's data folder.
inline constexpr std::string_view kCardDataFileName = "CardStat.Dat";
/// The settings file, beside the program or in the player's configuration
/// folder.
inline constexpr std::string_view kSettingsFileName = "KESTRIN.INI";

/// Whose rules name the player's folders: the XDG base directory rules of
/// POSIX desktops, or Windows' application data folders.
enum class FolderRules : std::uint8_t { Xdg, Windows };
#ifdef _WIN32
inline constexpr FolderRules kFolderRules = FolderRules::Windows;
#else
inline constexpr FolderRules kFolderRules = FolderRules::Xdg;
#endif

/// The folder below the player's configuration and data folders, named as
/// each system's programs name theirs.
constexpr std::string_view UserFolderName(FolderRules rules) {
    return rules == FolderRules::Windows ? "Mervick" : "mervick";
}
inline constexpr std::string_view kUserFolderName = UserFolderName(kFolderRules);

/// The environment values the search reads, as bytes; nullopt when unset.
struct LocationEnvironment final {
    std::optional<std::string> home;
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> xdgDataHome;
    /// Windows: the player's roaming and local application data folders
    /// (the shell's known folders, else %APPDATA% and %LOCALAPPDATA%).
    std::optional<std::string> appData;
    std::optional<std::string> localAppData;

    /// The values of this process's environment.
    static LocationEnvironment FromProcess();
};

struct Locations final {
    bool installed = false;
    /// The real executable's folder, with its trailing separator.
    std::filesystem::path programDirectory;
    /// The folder of the settings file, with its trailing separator; empty
    /// when an installed program finds no per-user folder (no HOME), in
    /// which case nothing is remembered.
    std::filesystem::path settingsDirectory;
    /// The home the settings folder lies in ($HOME, when the folder is below
    /// it), which the program never makes; empty otherwise.
    std::filesystem::path settingsHome;
    /// The card data file to use; it may not exist (the caller reports that).
    std::filesystem::path cardDataFile;
    /// The player's own card data file an installed program looks for first;
    /// empty for a portable one or without a per-user folder.
    std::filesystem::path userCardDataFile;
    /// Why that file is there but not read (its folder or a link to it is
    /// not the running user's alone, as SettingsFolderProblem and
    /// SettingsFileProblem judge the settings), as a sentence naming it;
    /// none when it is read or absent.
    Problem userCardDataProblem;
};

/// The player's configuration folder for this program: $XDG_CONFIG_HOME/mervick/,
/// or ~/.config/mervick/ when that is unset, empty or relative (the base
/// directory rules ignore relative values). Empty without either. On
/// Windows: %APPDATA%\Mervick\ (appData), empty without it.
std::filesystem::path UserConfigDirectory(const LocationEnvironment& environment);
/// The same for data: $XDG_DATA_HOME/mervick/ or ~/.local/share/mervick/; on
/// Windows %LOCALAPPDATA%\Mervick\ (localAppData).
std::filesystem::path UserDataDirectory(const LocationEnvironment& environment);

/// Decides every location for a program whose real executable lies in
/// `programDirectory`. Asks the file system only whether the marker and the
/// player's card data file are regular files, and whether the player's
/// file may be trusted as the settings are.
Locations FindLocations(const std::filesystem::path& programDirectory,
                        const LocationEnvironment& environment);

/// Whose --help tells where the files are: the window program's, which also
/// remembers the deck folder, or mervick-cli's, which only reads card data.
enum class HelpFor : std::uint8_t { Window, CommandLine };

/// The --help section on where the program finds and keeps its files, as
/// FindLocations decides them under `rules`, filled into lines of at most 78
/// columns: "Files:" for the window, "CARD DATA:" for mervick-cli.
std::string FileLocationsHelp(HelpFor program, FolderRules rules = kFolderRules);

/// The help file's paragraph on an installed program's files, as HTML (a
/// list item of the section on the card data file): where the settings and
/// the player's own card data file are kept under `rules`. The window puts
/// it in place of the help file's own text between the markers below, so
/// the help tells each system's player that system's folders.
std::string InstalledFilesHelpHtml(FolderRules rules = kFolderRules);
inline constexpr std::string_view kInstalledFilesHelpStart = "<!-- installed-files -->";
inline constexpr std::string_view kInstalledFilesHelpEnd = "<!-- /installed-files -->";

/// Why the settings folder `folder` may not hold this user's settings; no
/// problem when it may. The rules are OpenSSH's for ~/.ssh: the folder belongs
/// to the effective user and no group or other user may write it; every
/// folder above it, up to the root, belongs to that user or to root and is
/// not writable by others unless it is sticky (/tmp: others may not rename
/// or remove what lies in it); every link on the way belongs to that user
/// or to root, and where the links lead is held to the same rules. With
/// `create`, missing folders are made for the user alone (0700), but only
/// inside a folder the effective user owns and never `home` itself: root
/// running with another user's HOME makes nothing there. Without a folder
/// (no HOME), the reason says so.
Problem SettingsFolderProblem(const std::filesystem::path& folder,
                              const std::filesystem::path& home, bool create);

/// Why the settings file `file` may not be read or written, if it may not:
/// a link in its place must belong to the effective user, who placed it
/// there.
Problem SettingsFileProblem(const std::filesystem::path& file);

}  // namespace mervick
