// Where the program keeps its files: the rule shared by every system. The
// player's folders and the making of one folder are the platform layer's
// (platform/*/locations.cpp).

#include <system_error>

#include <mervick/errors.h>
#include <mervick/global.h>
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

}  // namespace mervick
