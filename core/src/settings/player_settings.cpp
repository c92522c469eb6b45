// The settings the window keeps for the player, behind the checks of
// locations.cpp: a refused folder is neither read nor written.

#include <exception>
#include <utility>

#include <mervick/files/locations.h>
#include <mervick/files/native_path.h>
#include <mervick/settings/ini_file.h>
#include <mervick/settings/player_settings.h>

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
    Problem problem;
    try {
        problem = SettingsFolderProblem(m_directory, m_home, create);
        if (!problem) {
            problem = SettingsFileProblem(File());
        }
    } catch (const std::exception& error) {  // no current folder, exhausted memory
        problem = Problem(error.what());
    }
    if (!problem) {
        return true;
    }
    Tell(problem.text());
    return false;
}

void PlayerSettings::Tell(const std::string& problem) {
    if (!m_warned && m_warn) {
        m_warned = true;
        m_warn("mervick: the deck folder is not remembered: " + problem);
    }
}

std::string PlayerSettings::DeckDirectory() {
    if (!Usable(false)) {
        return "";
    }
    try {
        return ReadIniString(File(), kDirectoriesSection, kDeckDirectoryKey, "");
    } catch (const std::exception& error) {  // too large, a failed read
        Tell(error.what());
        return "";
    }
}

void PlayerSettings::RememberDeckDirectory(const std::filesystem::path& folder) {
    try {
        if (Usable(true)) {
            WriteIniString(File(), kDirectoriesSection, kDeckDirectoryKey,
                           DeckDirectoryValue(folder));
        }
    } catch (const std::exception& error) {
        // A settings file that cannot be written (a full disk, one too
        // large to be ours) must not turn a good deck list into a failed
        // load: a line for whoever started the program.
        Tell(error.what());
    }
}

std::string DeckDirectoryValue(const std::filesystem::path& folder) {
    // Appending an empty element gives the folder its trailing separator.
    // A file named without a folder ("deck.txt") lies in the current one.
    return PathBytes(NormalFullPath(folder.empty() ? std::filesystem::path(".") : folder) / "");
}

}  // namespace mervick
