#pragma once
// What the window remembers for the player between runs (the last deck
// folder, the recent selections), kept in the settings file only where that file is safe to use.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <mervick/files/locations.h>

namespace mervick {

/// The settings file of one run. Every read and write first asks
/// SettingsFolderProblem and SettingsFileProblem (locations.h); when either
/// refuses, nothing is read or written, and the reason is told once, as
/// one line through the `warn` the program gave; so is a file that cannot
/// be read or written (one larger than kMaxSettingsBytes is left alone).
/// The recent selections' own failures to read or write are told once more,
/// as a line of their own.
class PlayerSettings final {
public:
    using Warn = std::function<void(const std::string& line)>;

    /// Remembers nothing and says nothing.
    PlayerSettings() = default;
    PlayerSettings(const Locations& locations, Warn warn);

    /// The settings file, or empty without a folder for it.
    std::filesystem::path File() const;

    /// The remembered deck folder, or "" when none is (or may be) read.
    std::string DeckDirectory();
    /// Remembers the folder `folder`, lexically normal and with a trailing
    /// separator. Never throws: remembering is a convenience.
    void RememberDeckDirectory(const std::filesystem::path& folder);

    /// The recent selections, newest first (recent_selections.h); empty
    /// when none is (or may be) read.
    std::vector<std::string> RecentSelections();
    /// Puts the loaded deck list `file` (its full name, LoadedPath) first in
    /// the recent selections; a name holding a CR or LF is not kept. These
    /// three never throw: a list that is not kept must not fail a load.
    void RememberSelection(const std::filesystem::path& file);
    /// Takes every entry naming `entry`'s file off the list.
    void ForgetSelection(std::string_view entry);
    /// Empties the list.
    void ForgetSelections();

private:
    using ListChange = std::function<std::vector<std::string>(std::vector<std::string>)>;
    /// Whether the file may be used now; tells the first refusal.
    bool Usable(bool create);
    /// Tells `problem` through the warning, the first time only.
    void Tell(const std::string& problem);
    /// Rewrites the recent selections as `change` makes them from the
    /// file's, when that changes them.
    void ChangeSelections(bool create, const ListChange& change);
    /// Tells a failure of the recent selections' own, the first time only.
    void TellList(const std::string& problem);

    std::filesystem::path m_directory;
    std::filesystem::path m_home;
    Warn m_warn;
    bool m_warned = false;
    bool m_listWarned = false;
};

/// The form `Deck Directory` is stored in: absolute, lexically normal (no
/// "." or ".." parts) and ending in the system's separator.
std::string DeckDirectoryValue(const std::filesystem::path& folder);

}  // namespace mervick
