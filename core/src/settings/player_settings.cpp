// The settings the window keeps for the player, behind the checks of
// locations.cpp: a refused folder is neither read nor written.

#include <exception>
#include <utility>

#include <mervick/files/locations.h>
#include <mervick/files/native_path.h>
#include <mervick/settings/ini_file.h>
#include <mervick/settings/player_settings.h>
#include <mervick/settings/recent_selections.h>
#include <mervick/text/messages.h>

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

std::vector<std::string> PlayerSettings::RecentSelections() {
    if (!Usable(false)) {
        return {};
    }
    try {
        return ReadRecentSelections(File());
    } catch (const std::exception& error) {  // too large, a failed read
        TellList(error.what());
        return {};
    }
}

void PlayerSettings::RememberSelection(const std::filesystem::path& file) {
    std::string entry = PathBytes(file);
    if (!StorableSelection(entry)) {
        return;
    }
    ChangeSelections(true, [&](std::vector<std::string> list) {
        return WithSelectionFirst(std::move(list), std::move(entry));
    });
}

void PlayerSettings::ForgetSelection(std::string_view entry) {
    ChangeSelections(false, [&](std::vector<std::string> list) {
        return WithoutSelection(std::move(list), entry);
    });
}

void PlayerSettings::ForgetSelections() {
    ChangeSelections(false,
                     [](const std::vector<std::string>&) { return std::vector<std::string>{}; });
}

void PlayerSettings::ChangeSelections(bool create, const ListChange& change) {
    try {
        if (!Usable(create)) {
            return;
        }
        std::vector<std::string> list = ReadRecentSelections(File());
        std::vector<std::string> changed = change(list);
        if (changed != list) {
            WriteRecentSelections(File(), changed);
        }
    } catch (const std::exception& error) {
        // As with the deck folder: a line for whoever started the program,
        // never a failed load.
        TellList(error.what());
    }
}

void PlayerSettings::TellList(const std::string& problem) {
    if (!m_listWarned && m_warn) {
        m_listWarned = true;
        m_warn(RecentSelectionsNotKeptLine(problem));
    }
}

std::string DeckDirectoryValue(const std::filesystem::path& folder) {
    // Appending an empty element gives the folder its trailing separator.
    // A file named without a folder ("deck.txt") lies in the current one.
    return PathBytes(NormalFullPath(folder.empty() ? std::filesystem::path(".") : folder) / "");
}

}  // namespace mervick
