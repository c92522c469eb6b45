// Where the program keeps its files: the rule shared by every system. The
// player's folders and the making of them are the platform layer's
// (platform/*/locations.cpp).

#include <system_error>

#include <mervick/global.h>
#include <mervick/locations.h>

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

}  // namespace mervick
