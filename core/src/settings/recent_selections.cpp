// The recent selections over the settings file's one writer.

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include <mervick/files/native_path.h>
#include <mervick/settings/ini_file.h>
#include <mervick/settings/recent_selections.h>

namespace mervick {
namespace {

/// "Selection1" to "Selection8", the newest first.
std::vector<std::string> SelectionKeys() {
    std::vector<std::string> keys;
    for (std::size_t i = 1; i <= kRecentSelectionCount; ++i) {
        keys.push_back("Selection" + std::to_string(i));
    }
    return keys;
}

/// The name `entry` is compared by; its bytes when it cannot be made full
/// (a relative name written by hand, without a current folder).
std::string ComparedName(std::string_view entry) {
    try {
        return PathBytes(NormalFullPath(PathFromBytes(entry)));
    } catch (const std::exception&) {
        return std::string(entry);
    }
}

}  // namespace

bool SameSelection(std::string_view a, std::string_view b) {
    // Equal bytes settle it without touching the paths. Otherwise two spellings of one file match
    // through their full names.
    return a == b || ComparedName(a) == ComparedName(b);
}

std::vector<std::string> WithSelectionFirst(std::vector<std::string> list, std::string entry) {
    // An entry already in the list moves to the front instead of standing there twice. It is moved
    // from only in the next step, as the removal still compares with it.
    list = WithoutSelection(std::move(list), entry);
    list.insert(list.begin(), std::move(entry));
    // Nine entries with a limit of eight lose the last, which is the oldest.
    if (list.size() > kRecentSelectionCount) {
        list.resize(kRecentSelectionCount);
    }
    return list;
}

std::vector<std::string> WithoutSelection(std::vector<std::string> list, std::string_view entry) {
    // `entry` must not view a string of `list` itself: erasing moves the strings while the
    // comparison still reads it.
    std::erase_if(list, [&](const std::string& kept) { return SameSelection(kept, entry); });
    return list;
}

bool StorableSelection(std::string_view entry) {
    // WriteIniStrings throws on a line break, so one such entry would stop the whole list from
    // being written.
    return !entry.empty() && entry.find_first_of("\r\n") == std::string_view::npos;
}

std::vector<std::string> ReadRecentSelections(const std::filesystem::path& file) {
    std::vector<std::string> list;
    // A missing key arrives as an empty string and is dropped, so gaps close up. Of two names for
    // one file the newer stays: a, nothing, a, b is read as a, b.
    for (std::string& entry : ReadIniStrings(file, kRecentSelectionsSection, SelectionKeys())) {
        const bool known = std::any_of(list.begin(), list.end(), [&](const std::string& kept) {
            return SameSelection(kept, entry);
        });
        if (StorableSelection(entry) && !known) {
            list.push_back(std::move(entry));
        }
    }
    return list;
}

void WriteRecentSelections(const std::filesystem::path& file,
                           const std::vector<std::string>& list) {
    std::vector<IniChange> changes;
    std::size_t next = 0;
    for (std::string& key : SelectionKeys()) {
        // An entry that cannot be stored uses up no key, so the keys written have no gap.
        while (next < list.size() && !StorableSelection(list[next])) {
            ++next;
        }
        // A key of a shorter list goes, so no older entry comes back.
        changes.push_back({std::move(key), next < list.size()
                                               ? std::optional(IniValue(list[next++]))
                                               : std::nullopt});
    }
    // One call for all the keys replaces the file once, so it never holds half of the new list.
    WriteIniStrings(file, kRecentSelectionsSection, changes);
}

bool SelectionGone(const std::filesystem::path& path) {
    std::error_code error;
    // The overload with an error code reports a failed query by its type instead of throwing. Only
    // a missing file counts as gone, not one whose folder denies access. Links are followed, so a
    // link to a missing file is gone too.
    return std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found;
}

}  // namespace mervick
