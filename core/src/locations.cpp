// Where the program keeps its files: the rule shared by every system. The
// player's folders and the making of one folder are the platform layer's
// (platform/*/locations.cpp).

#include <algorithm>
#include <string>
#include <system_error>

#include <mervick/errors.h>
#include <mervick/global.h>
#include <mervick/ini_file.h>
#include <mervick/locations.h>
#include <mervick/system_error.h>

#include "platform/file_primitives.h"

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
    const fs::path dataDirectory = UserDataDirectory(environment);
    if (!dataDirectory.empty()) {
        locations.userCardDataFile = dataDirectory / std::string(kCardDataFileName);
    }
    locations.cardDataFile =
        !locations.userCardDataFile.empty() && IsRegularFile(locations.userCardDataFile)
            ? locations.userCardDataFile
            : sample;
    return locations;
}

void CreateFolderFor(const fs::path& file) {
    constexpr std::string_view kWhat = "Cannot create the folder";
    const fs::path folder = file.parent_path();
    if (folder.empty()) {
        return;
    }
    // One level at a time, so every new folder is made as the system makes
    // the player's own (0700 on POSIX) and an existing one is left as it is.
    fs::path partial;
    for (const fs::path& element : folder) {
        partial /= element;
        if (!partial.has_relative_path()) {
            continue;  // the root ("/", "C:\") is there
        }
        if (const int code = platform::MakeFolder(partial); code != 0) {
            throw SystemError(kWhat, partial, code);
        }
    }
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        throw FileError(kWhat, folder, "not a folder");
    }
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
                     " when it exists, otherwise the sample installed beside the program.");
}

}  // namespace mervick
