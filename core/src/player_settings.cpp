// The settings the window keeps for the player, behind the checks of
// locations.cpp: a refused folder is neither read nor written.

#include <exception>
#include <utility>

#include <mervick/ini_file.h>
#include <mervick/native_path.h>
#include <mervick/player_settings.h>

namespace mervick {

PlayerSettings::PlayerSettings(const Locations& locations, Warn warn)
    : m_directory(locations.settingsDirectory),
      m_home(locations.settingsHome),
      m_warn(std::move(warn)) {}

std::filesystem::path PlayerSettings::File() const {
    if (m_directory.empty()) {
        return {};
    }
    return m_directory / std::string(kSettingsFileName);
}

bool PlayerSettings::Usable(bool create) {
    std::string problem;
    try {
        problem = SettingsFolderProblem(m_directory, m_home, create);
        if (problem.empty()) {
            problem = SettingsFileProblem(File());
        }
    } catch (const std::exception& error) {  // no current folder, exhausted memory
        problem = error.what();
    }
    if (problem.empty()) {
        return true;
    }
    if (!m_warned && m_warn) {
        m_warned = true;
        m_warn("mervick: the deck folder is not remembered: " + problem);
    }
    return false;
}

std::string PlayerSettings::DeckDirectory() {
    if (!Usable(false)) {
        return "";
    }
    return ReadIniString(File(), kDirectoriesSection, kDeckDirectoryKey, "");
}

void PlayerSettings::RememberDeckDirectory(const std::filesystem::path& folder) {
    try {
        if (Usable(true)) {
            WriteIniString(File(), kDirectoriesSection, kDeckDirectoryKey,
                           DeckDirectoryValue(folder));
        }
    } catch (const std::exception&) {
        // A settings file that cannot be written (a read-only program
        // folder) must not turn a good deck list into a failed load.
    }
}

std::string DeckDirectoryValue(const std::filesystem::path& folder) {
    // Appending an empty element gives the folder its trailing separator.
    return PathBytes(NormalFullPath(folder) / "");
}

}  // namespace mervick
