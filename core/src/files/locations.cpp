// Where the program keeps its files: the rule shared by every system. The
// player's folders and the making of one folder are the platform layer's
// (platform/*/locations.cpp).

#include <algorithm>
#include <exception>
#include <string>
#include <system_error>
#include <vector>

#include <mervick/files/locations.h>
#include <mervick/files/native_path.h>
#include <mervick/files/system_error.h>
#include <mervick/text/errors.h>

#include "platform/file_primitives.h"
#include "platform/folder_trust.h"

namespace mervick {
namespace {

namespace fs = std::filesystem;

bool IsRegularFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

/// `text` as a help paragraph: words filled into lines of at most 78
/// columns, each indented by two spaces. A word is never split, so a path
/// stays whole on one line.
std::string Paragraph(std::string_view text) {
    constexpr std::size_t kWidth = 78;
    constexpr std::string_view kIndent = "  ";
    std::string filled;
    std::size_t lineLength = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        if (lineLength > 0 && lineLength + 1 + word.size() > kWidth) {
            filled += '\n';
            lineLength = 0;
        }
        if (lineLength == 0) {
            filled += kIndent;
            lineLength = kIndent.size();
        } else {
            filled += ' ';
            ++lineLength;
        }
        filled += word;
        lineLength += word.size();
        at = end + 1;
    }
    return filled + '\n';
}

/// The player's own settings and card data files as --help names them:
/// through what names their folders, with the default where the rules give
/// one.
struct UserFiles final {
    std::string settings;
    std::string cardData;
};

UserFiles UserFilesHelp(FolderRules rules) {
    const bool windows = rules == FolderRules::Windows;
    const std::string folder = std::string(UserFolderName(rules)) + (windows ? "\\" : "/");
    const std::string settings = folder + std::string(kSettingsFileName);
    const std::string cardData = folder + std::string(kCardDataFileName);
    if (windows) {
        return {"%APPDATA%\\" + settings + " (the player's roaming application data folder)",
                "%LOCALAPPDATA%\\" + cardData + " (the player's local application data folder)"};
    }
    return {"$XDG_CONFIG_HOME/" + settings + " (by default ~/.config/" + settings + ")",
            "$XDG_DATA_HOME/" + cardData + " (by default ~/.local/share/" + cardData + ")"};
}

constexpr std::string_view kLookAt = "Cannot look at";

std::string Named(const fs::path& path) {
    return "'" + PathForMessage(path) + "'";
}

/// `folder` absolute and lexically normal, without a trailing separator, so
/// that its parent is the folder above it.
fs::path FolderName(const fs::path& folder) {
    fs::path name = NormalFullPath(folder);
    if (name.filename().empty() && name.has_relative_path()) {
        name = name.parent_path();
    }
    return name;
}

/// Whether `path` is `folder` or lies below it (both as FolderName gives).
bool Within(const fs::path& path, const fs::path& folder) {
    auto inner = path.begin();
    for (auto outer = folder.begin(); outer != folder.end(); ++outer, ++inner) {
        if (inner == path.end() || *inner != *outer) {
            return false;
        }
    }
    return true;
}

std::string Typewriter(std::string_view text) {
    return "<tt>" + std::string(text) + "</tt>";
}

/// Why one existing name on the way to the settings folder cannot be
/// trusted. `leaf`: the settings folder itself.
Problem NameProblem(const fs::path& path, const platform::NameOwnership& ownership, bool leaf) {
    using platform::NameKind;
    const bool link = ownership.kind == NameKind::Link;
    const bool trustedOwner = ownership.ownedByUser || (!leaf && ownership.ownedBySystem);
    if (!trustedOwner) {
        return Problem(Named(path) + (link ? " is a link that belongs to another user"
                                           : " belongs to another user"));
    }
    if (ownership.kind == NameKind::Other) {
        return Problem(Named(path) + " is not a folder");
    }
    if (ownership.kind == NameKind::Folder && ownership.othersMayWrite &&
        (leaf || !ownership.sticky)) {
        return Problem(Named(path) + " may be written by other users");
    }
    return {};
}

/// The settings folder's way up to the root, as far as it exists.
struct Chain final {
    Problem problem;
    /// The folders still to be made, the deepest first.
    std::vector<fs::path> missing;
    /// The deepest folder that exists, and whether the user owns it.
    fs::path nearest;
    bool nearestOwned = false;
};

Chain WalkUp(const fs::path& folder) {
    Chain chain;
    bool leaf = true;
    for (fs::path at = folder;; at = at.parent_path()) {
        platform::NameOwnership ownership;
        if (const int code = platform::OwnershipOf(at, ownership); code != 0) {
            chain.problem = Problem(SystemError(kLookAt, at, code).what());
            return chain;
        }
        if (ownership.kind == platform::NameKind::Missing) {
            chain.missing.push_back(at);
        } else {
            if (chain.nearest.empty()) {
                chain.nearest = at;
                chain.nearestOwned = ownership.ownedByUser;
            }
            chain.problem = NameProblem(at, ownership, leaf);
            if (chain.problem) {
                return chain;
            }
        }
        leaf = false;
        if (!at.has_relative_path() || at.parent_path() == at) {
            return chain;
        }
    }
}

}  // namespace

Locations FindLocations(const fs::path& programDirectory, const LocationEnvironment& environment) {
    Locations locations;
    // Appending an empty element gives the folder its trailing separator.
    locations.programDirectory = programDirectory / "";
    const fs::path sample = locations.programDirectory / std::string(kCardDataFileName);
    locations.installed =
        IsRegularFile(locations.programDirectory / std::string(kInstalledMarkerName));
    if (!locations.installed) {
        locations.settingsDirectory = locations.programDirectory;
        locations.cardDataFile = sample;
        return locations;
    }
    locations.settingsDirectory = UserConfigDirectory(environment);
    if (environment.home && !environment.home->empty() && !locations.settingsDirectory.empty() &&
        Within(FolderName(locations.settingsDirectory), FolderName(*environment.home))) {
        locations.settingsHome = fs::path(*environment.home);
    }
    const fs::path dataDirectory = UserDataDirectory(environment);
    if (!dataDirectory.empty()) {
        locations.userCardDataFile = dataDirectory / std::string(kCardDataFileName);
    }
    locations.cardDataFile = sample;
    if (!locations.userCardDataFile.empty() && IsRegularFile(locations.userCardDataFile)) {
        // The same trust as the settings: root running with another user's
        // HOME must not read, through a link that user placed, a file only
        // root may read (and show it in a failed lookup's message).
        Problem problem;
        try {
            problem = SettingsFolderProblem(dataDirectory, {}, false);
            if (!problem) {
                problem = SettingsFileProblem(locations.userCardDataFile);
            }
        } catch (const std::exception& error) {  // no current folder, exhausted memory
            problem = Problem(error.what());
        }
        if (!problem) {
            locations.cardDataFile = locations.userCardDataFile;
        } else {
            locations.userCardDataProblem =
                Problem("the card data file " + Named(locations.userCardDataFile) +
                        " is not read: " + problem.text());
        }
    }
    return locations;
}

Problem SettingsFolderProblem(const fs::path& folder, const fs::path& home, bool create) {
    if (folder.empty()) {
        return Problem(kFolderRules == FolderRules::Windows
                           ? "there is no settings folder (APPDATA is not set)"
                           : "there is no settings folder (neither HOME nor XDG_CONFIG_HOME is "
                             "set)");
    }
    const fs::path named = FolderName(folder);
    std::error_code error;
    // The error first: a folder swapped or removed between the library's
    // own looks leaves an empty name, of which no full name can be made.
    const fs::path realName = platform::RealFolder(named, error);
    if (error) {
        return Problem(SystemError(kLookAt, named, error.value()).what());
    }
    if (realName.empty()) {
        return Problem(Named(named) + " changed while it was looked at");
    }
    const fs::path resolved = FolderName(realName);
    // The names as given: every link on the way is the user's or root's. And
    // where they lead: the folders that really hold the file.
    if (Chain given = WalkUp(named); given.problem) {
        return given.problem;
    }
    const Chain real = WalkUp(resolved);
    if (real.problem || real.missing.empty() || !create) {
        return real.problem;
    }
    if (!home.empty() && Within(named, FolderName(home))) {
        platform::NameOwnership ownership;
        if (platform::OwnershipOf(FolderName(home), ownership) != 0 ||
            ownership.kind == platform::NameKind::Missing) {
            return Problem(Named(home) +
                           " does not exist, and a home is not the program's to make");
        }
    }
    if (!real.nearestOwned) {
        return Problem(Named(real.nearest) + " belongs to another user; no folder is made in it");
    }
    // From the top down, each made as the system makes the user's own
    // folders (0700 on POSIX).
    for (auto at = real.missing.rbegin(); at != real.missing.rend(); ++at) {
        if (const int code = platform::MakeFolder(*at); code != 0) {
            return Problem(SystemError("Cannot create the folder", *at, code).what());
        }
    }
    // Whatever now stands there is judged as if it had been there before.
    return WalkUp(resolved).problem;
}

Problem SettingsFileProblem(const fs::path& file) {
    platform::NameOwnership ownership;
    if (const int code = platform::OwnershipOf(file, ownership); code != 0) {
        return Problem(SystemError(kLookAt, file, code).what());
    }
    if (ownership.kind == platform::NameKind::Link && !ownership.ownedByUser) {
        return Problem(Named(file) + " is a link that belongs to another user");
    }
    return {};
}

std::string InstalledFilesHelpHtml(FolderRules rules) {
    const std::string folderName(UserFolderName(rules));
    const std::string cardData(kCardDataFileName);
    if (rules == FolderRules::Windows) {
        return "<li><b>Installed</b> (with the installer, or with " +
               Typewriter("cmake --install") +
               "): Mervick never writes into\nits own folder. It keeps the settings file in your "
               "own folder\n" +
               Typewriter("%APPDATA%\\" + folderName + "\\") +
               " (your roaming application data folder), and it reads your own card\ndata file " +
               Typewriter("%LOCALAPPDATA%\\" + folderName + "\\" + cardData) +
               " (your local application data folder) when there is one, and otherwise the "
               "sample\ninstalled with it.</li>";
    }
    return "<li><b>Installed</b> (from a package, or with " + Typewriter("cmake --install") +
           "): Mervick never writes into\nits own folder. It keeps the settings file in your own "
           "folder\n" +
           Typewriter("~/.config/" + folderName + "/") + " (or " +
           Typewriter("$XDG_CONFIG_HOME/" + folderName + "/") +
           "), and it reads your own card\ndata file " +
           Typewriter("~/.local/share/" + folderName + "/" + cardData) + " (or\n" +
           Typewriter("$XDG_DATA_HOME/" + folderName + "/" + cardData) +
           ") when there is one, and otherwise the sample\ninstalled with it.</li>";
}

std::string FileLocationsHelp(HelpFor program, FolderRules rules) {
    const std::string cardData(kCardDataFileName);
    const UserFiles user = UserFilesHelp(rules);
    const std::string installed = rules == FolderRules::Windows
                                      ? "Installed (the installer or `cmake --install`)"
                                      : "Installed (a package or `cmake --install`)";
    if (program == HelpFor::CommandLine) {
        return "CARD DATA:\n" +
               Paragraph("Without --cards, mervick-cli reads the card data file " + cardData +
                         " the way the window program does. Run from a folder of its own (the "
                         "build tree or an unpacked folder), it reads the " +
                         cardData + " beside itself. " + installed +
                         ", it reads the player's own file " + user.cardData +
                         " when that exists, and otherwise the sample installed beside the "
                         "program.");
    }
    return "Files:\n" +
           Paragraph(
               "Run from a folder of its own (the build tree or an unpacked folder), "
               "Mervick keeps everything beside itself: it reads the card data file " +
               cardData + " there and remembers the last deck folder in " +
               std::string(kSettingsFileName) + " there.") +
           "\n" +
           Paragraph(installed + ", it never writes into its own folder. It remembers the " +
                     "last deck folder in " + user.settings +
                     ", and reads the player's own card data file " + user.cardData +
                     " when it exists, otherwise the sample installed beside the program.") +
           (rules == FolderRules::Xdg
                ? "\n" + Paragraph("Either way, the settings folder must belong to the user "
                                   "running Mervick, and no other user may write it or a "
                                   "folder above it; otherwise, or without HOME, the deck "
                                   "folder is not remembered (one line on stderr says why).")
                : std::string());
}

}  // namespace mervick
