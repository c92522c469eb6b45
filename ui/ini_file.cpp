/*
 * Reads and changes single settings in an INI file, leaving the rest of its bytes as they were.
 * Both entry points cut the file into lines that keep their own line ends, then use the same
 * helpers to recognise section headers and keys, so that a key the writer stores is found by the
 * reader. Reading falls back to the caller's default when the file or key is not found. Writing
 * builds the whole new content in memory, puts it in a temporary file and renames that over the
 * target, and throws IoError on failure.
 */
#include "ini_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <mervick/errors.h>

namespace mervick::ui {
namespace detail {

/// One line of the file: its text and the line end that followed it
/// ("\r\n", "\n" or, for a last line without one, nothing).
struct IniLine final {
    std::string text;
    std::string end;
};

// Joining text and end of every line gives back the input exactly, which the writer relies on.
// "a=1\r\nb" becomes {"a=1", "\r\n"} and {"b", ""}; empty input gives no lines, and a final line
// end adds no empty line after it.
std::vector<IniLine> SplitLines(const std::string& bytes) {
    std::vector<IniLine> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t lf = bytes.find('\n', start);
        if (lf == std::string::npos) {
            lines.push_back({bytes.substr(start), ""});
            break;
        }
        std::size_t textEnd = lf;
        if (textEnd > start && bytes[textEnd - 1] == '\r') {
            --textEnd;
        }
        // For "a=1\r\n", lf is 4 and textEnd is 3, so the text is three characters and the end is
        // the two from 3 up to and including lf.
        lines.push_back(
            {bytes.substr(start, textEnd - start), bytes.substr(textEnd, lf + 1 - textEnd)});
        start = lf + 1;
    }
    return lines;
}

// Returns a view into the caller's characters, so it is valid only as long as they are.
std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Ignores case for ASCII letters only, whatever the locale; other bytes must match exactly.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

/// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') {
        return std::nullopt;
    }
    const std::size_t close = line.find(']');
    if (close == std::string_view::npos) {
        // A header without its closing bracket still opens a section: "[Main" names "Main".
        return Trim(line.substr(1));
    }
    return Trim(line.substr(1, close - 1));
}

/// The key of a "key=value" line and its value, or nothing.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line) {
    // Only the first equals sign separates, so "a = b=c" gives the key "a" and the value "b=c".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

// Nothing means the file could not be read, while an empty file gives an empty string; the writer
// depends on the difference.
std::optional<std::string> ReadAll(const std::filesystem::path& file) {
    // A directory opens as a stream but throws on its first read, so the
    // kind of file is checked first and any stream failure still caught.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        return std::nullopt;
    }
    try {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            return std::nullopt;
        }
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Only the input stream is tested: copying an empty file sets the fail bit on the output
        // stream, which is no read error.
        if (in.bad()) {
            return std::nullopt;
        }
        return std::move(bytes).str();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string SystemError(const std::string& what, const std::filesystem::path& path, int error) {
    return what + " '" + path.string() + "': " + std::strerror(error);
}

// The target keeps its old content until the rename, so a failure at any earlier step leaves it
// untouched.
void WriteReplacing(const std::filesystem::path& target, const std::string& bytes,
                    std::optional<mode_t> keepMode) {
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::random_device random;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // The temporary file lies in the target's own folder because rename cannot move a file
        // across file systems.
        temporary = folder / (target.filename().string() + ".tmp" + std::to_string(random()));
        // O_EXCL refuses a name that already exists, so another file is not overwritten; the loop
        // then tries a new random name, up to 16 times.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            throw IoError(SystemError("Cannot write", target, errno));
        }
    }
    if (fd < 0) {
        throw IoError(SystemError("Cannot write", target, EEXIST));
    }
    // Takes the error by value, since close and unlink may change errno before the message is
    // built.
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw IoError(SystemError("Cannot write", target, error));
    };
    // The mode given to open is cut down by the umask, so a replaced file's permissions are set
    // again explicitly.
    if (keepMode && ::fchmod(fd, *keepMode) != 0) {
        fail(errno);
    }
    std::size_t written = 0;
    // write may take fewer bytes than asked, so each round continues after those already written.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete content.
    if (::fsync(fd) != 0) {
        fail(errno);
    }
    if (::close(fd) != 0) {
        // The fail helper is not used from here on, as it would close the descriptor a second
        // time.
        const int error = errno;
        ::unlink(temporary.c_str());
        throw IoError(SystemError("Cannot write", target, error));
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw IoError(SystemError("Cannot write", target, error));
    }
}

// A lone carriage return counts too: at the end of a value it would be read back as part of the
// line end.
bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace detail

std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view fallback) {
    const std::optional<std::string> bytes = detail::ReadAll(file);
    if (!bytes) {
        return std::string(fallback);
    }
    bool inSection = false;
    // The first match from the top wins, and a later section of the same name is searched as well.
    for (const detail::IniLine& line : detail::SplitLines(*bytes)) {
        if (const auto name = detail::SectionName(line.text)) {
            inSection = detail::SameName(*name, section);
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (const auto pair = detail::KeyValue(line.text);
            pair && detail::SameName(pair->first, key)) {
            std::string_view value = pair->second;
            // One enclosing pair of quotes is removed; the size test keeps a value that is a
            // single quote character from counting as a pair.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
                value = value.substr(1, value.size() - 2);
            }
            return std::string(value);
        }
    }
    return std::string(fallback);
}

void WriteIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value) {
    if (detail::HasLineBreak(section) || detail::HasLineBreak(key) || detail::HasLineBreak(value)) {
        throw IoError("Not written to '" + file.string() +
                      "': a line break in a setting would add lines of its own");
    }
    // Writing through a link would replace the link with a plain file.
    std::filesystem::path target = file;
    std::error_code error;
    if (std::filesystem::is_symlink(target, error)) {
        target = std::filesystem::canonical(target, error);
        if (error) {
            throw IoError("Cannot write '" + file.string() + "': " + error.message());
        }
    }

    std::string bytes;
    std::optional<mode_t> keepMode;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        const std::optional<std::string> old = detail::ReadAll(target);
        if (!old) {
            // Replacing a file we cannot read would lose what it holds.
            throw IoError("Cannot read '" + target.string() + "'");
        }
        bytes = *old;
        // Drops the file type bits and keeps the permissions with the set-id and sticky bits.
        keepMode = info.st_mode & 07777;
    }

    std::vector<detail::IniLine> lines = detail::SplitLines(bytes);
    // Added lines take the first line end found in the file; this default serves a new file or one
    // without any.
    std::string lineEnd = "\r\n";
    for (const detail::IniLine& line : lines) {
        if (!line.end.empty()) {
            lineEnd = line.end;
            break;
        }
    }
    // The value is written as given. The reader trims blanks at its ends, so a caller who needs
    // them must put the quotes in the value.
    const std::string newLine = std::string(key) + "=" + std::string(value);

    std::optional<std::size_t> sectionAt;
    // Where a new line would go: just after the section's last non-blank line. With "[a]", "x=1",
    // "", "[b]", adding y to section a moves this from 1 to 2, so y lands before the blank line.
    std::size_t insertAt = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = detail::SectionName(lines[i].text)) {
            if (sectionAt) {
                break;
            }
            if (detail::SameName(*name, section)) {
                sectionAt = i;
                insertAt = i + 1;
            }
            continue;
        }
        if (!sectionAt) {
            continue;
        }
        if (const auto pair = detail::KeyValue(lines[i].text);
            pair && detail::SameName(pair->first, key)) {
            lines[i].text = newLine;
            insertAt = lines.size() + 1;  // replaced in place
            break;
        }
        if (!detail::Trim(lines[i].text).empty()) {
            insertAt = i + 1;
        }
    }

    // After a replacement insertAt is one past the largest valid position, so this block is
    // skipped.
    if (insertAt <= lines.size()) {
        std::vector<detail::IniLine> added;
        if (!sectionAt) {
            insertAt = lines.size();
            added.push_back({"[" + std::string(section) + "]", lineEnd});
        }
        added.push_back({newLine, lineEnd});
        // The line before the insertion needs a line end of its own.
        if (insertAt > 0 && lines[insertAt - 1].end.empty()) {
            lines[insertAt - 1].end = lineEnd;
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), added.begin(),
                     added.end());
    }

    std::string out;
    for (const detail::IniLine& line : lines) {
        out += line.text;
        out += line.end;
    }
    detail::WriteReplacing(target, out, keepMode);
}

}  // namespace mervick::ui
