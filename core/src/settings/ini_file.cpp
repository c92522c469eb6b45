#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <mervick/files/file_io.h>
#include <mervick/files/file_writer.h>
#include <mervick/files/system_error.h>
#include <mervick/settings/ini_file.h>
#include <mervick/text/errors.h>

namespace mervick {
namespace {

/// One line of the file: its text and the line end that followed it
/// ("\r\n", "\n" or, for a last line without one, nothing).
struct IniLine final {
    std::string text;
    std::string end;
};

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
        lines.push_back(
            {bytes.substr(start, textEnd - start), bytes.substr(textEnd, lf + 1 - textEnd)});
        start = lf + 1;
    }
    return lines;
}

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
        return Trim(line.substr(1));
    }
    return Trim(line.substr(1, close - 1));
}

/// The key of a "key=value" line and its value, or nothing.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return std::nullopt;
    }
    return std::pair{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))};
}

/// The whole of the open settings file, refused when it is larger than
/// any settings file the program writes, by its size or as it is read.
std::string ReadBounded(InputFile& input) {
    const auto tooLarge = [&](std::uint64_t bytes, bool growing) {
        return IoError(QuotedPath(input.Path()) + " is too large for a settings file: " +
                       (growing ? "more than " : "") + std::to_string(bytes) + " bytes, at most " +
                       std::to_string(kMaxSettingsBytes) + " (" +
                       std::to_string(kMaxSettingsBytes >> 10) + " KiB); it is left as it is");
    };
    if (const std::uint64_t size = input.Size(); size > kMaxSettingsBytes) {
        throw tooLarge(size, false);
    }
    std::string bytes;
    char buffer[16 * 1024];
    for (;;) {
        const std::size_t count = input.Read(buffer);
        if (count == 0) {
            return bytes;
        }
        bytes.append(buffer, count);
        if (bytes.size() > kMaxSettingsBytes) {
            throw tooLarge(kMaxSettingsBytes, true);
        }
    }
}

/// The file's bytes, or nothing when it cannot be opened as a regular file.
std::optional<std::string> ReadAll(const std::filesystem::path& file) {
    std::optional<InputFile> input;
    try {
        input.emplace(file);
    } catch (const IoError&) {
        return std::nullopt;
    }
    return ReadBounded(*input);
}

/// The UTF-8 byte order mark some editors put first: no part of the first
/// line, so a "[DIRECTORIES]" after it is still that section.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// Takes a byte order mark off the front of `bytes`; returns it, or "".
std::string TakeByteOrderMark(std::string& bytes) {
    if (!bytes.starts_with(kByteOrderMark)) {
        return "";
    }
    bytes.erase(0, kByteOrderMark.size());
    return std::string(kByteOrderMark);
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

/// The value of a "key=value" line as the reader gives it: one pair of
/// enclosing double quotes taken off.
std::string_view Unquoted(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

/// The first value of each of `keys` in `section`, or none; none at all
/// when the file cannot be opened.
std::optional<std::vector<std::optional<std::string>>> ReadValues(
    const std::filesystem::path& file, std::string_view section,
    std::span<const std::string_view> keys) {
    std::optional<std::string> bytes = ReadAll(file);
    if (!bytes) {
        return std::nullopt;
    }
    TakeByteOrderMark(*bytes);
    std::vector<std::optional<std::string>> values(keys.size());
    bool inSection = false;
    for (const IniLine& line : SplitLines(*bytes)) {
        if (const auto name = SectionName(line.text)) {
            inSection = SameName(*name, section);
            continue;
        }
        const auto pair = inSection ? KeyValue(line.text) : std::nullopt;
        for (std::size_t i = 0; pair && i < keys.size(); ++i) {
            if (!values[i] && SameName(pair->first, keys[i])) {
                values[i] = std::string(Unquoted(pair->second));
            }
        }
    }
    return values;
}

/// Makes `change` in the lines of `section` (its first occurrence), or
/// adds the section at the end for a value it does not hold yet.
void ApplyChange(std::vector<IniLine>& lines, std::string_view section, const IniChange& change,
                 const std::string& lineEnd) {
    const std::string newLine = change.key + "=" + change.value.value_or("");
    std::optional<std::size_t> sectionAt;
    std::size_t insertAt = lines.size();
    for (std::size_t i = 0; i < lines.size();) {
        if (const auto name = SectionName(lines[i].text)) {
            if (sectionAt) {
                break;
            }
            if (SameName(*name, section)) {
                sectionAt = i;
                insertAt = i + 1;
            }
        } else if (sectionAt) {
            if (const auto pair = KeyValue(lines[i].text);
                pair && SameName(pair->first, change.key)) {
                if (change.value) {
                    lines[i].text = newLine;  // replaced in place
                    return;
                }
                lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (!Trim(lines[i].text).empty()) {
                insertAt = i + 1;
            }
        }
        ++i;
    }
    if (!change.value) {
        return;
    }
    std::vector<IniLine> added;
    if (!sectionAt) {
        insertAt = lines.size();
        added.push_back({"[" + std::string(section) + "]", lineEnd});
    }
    added.push_back({newLine, lineEnd});
    // The line before the insertion needs a line end of its own.
    if (insertAt > 0 && lines[insertAt - 1].end.empty()) {
        lines[insertAt - 1].end = lineEnd;
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), added.begin(), added.end());
}

}  // namespace

std::string ReadIniString(const std::filesystem::path& file, std::string_view section,
                          std::string_view key, std::string_view fallback) {
    const std::string_view keys[] = {key};
    const auto values = ReadValues(file, section, keys);
    if (!values || !values->front()) {
        return std::string(fallback);
    }
    return *values->front();
}

std::vector<std::string> ReadIniStrings(const std::filesystem::path& file, std::string_view section,
                                        std::span<const std::string> keys) {
    const std::vector<std::string_view> names(keys.begin(), keys.end());
    std::vector<std::string> found(keys.size());
    if (const auto values = ReadValues(file, section, names)) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            found[i] = (*values)[i].value_or("");
        }
    }
    return found;
}

void WriteIniString(const std::filesystem::path& file, std::string_view section,
                    std::string_view key, std::string_view value) {
    const IniChange change[] = {{std::string(key), std::string(value)}};
    WriteIniStrings(file, section, change);
}

void WriteIniStrings(const std::filesystem::path& file, std::string_view section,
                     std::span<const IniChange> changes) {
    const auto breaks = [&] {
        for (const IniChange& change : changes) {
            if (HasLineBreak(change.key) || HasLineBreak(change.value.value_or(""))) {
                return true;
            }
        }
        return HasLineBreak(section);
    };
    if (breaks()) {
        throw FileError("Not written to", file,
                        "a line break in a setting would add lines of its own");
    }
    std::string bytes;
    if (FileIdentity ignored; PathIdentity(file, ignored)) {
        // Replacing a file we cannot read would lose what it holds.
        InputFile input(file);
        bytes = ReadBounded(input);
    }
    // Kept, so the file stays as its editor wrote it.
    const std::string byteOrderMark = TakeByteOrderMark(bytes);

    std::vector<IniLine> lines = SplitLines(bytes);
    std::string lineEnd = "\r\n";
    for (const IniLine& line : lines) {
        if (!line.end.empty()) {
            lineEnd = line.end;
            break;
        }
    }
    for (const IniChange& change : changes) {
        ApplyChange(lines, section, change, lineEnd);
    }

    std::string out = byteOrderMark;
    for (const IniLine& line : lines) {
        out += line.text;
        out += line.end;
    }
    ReplaceFile(file, out);
}

std::string IniValue(std::string_view value) {
    const auto kept = [](char c) { return c != ' ' && c != '\t' && c != '"'; };
    if (value.empty() || (kept(value.front()) && kept(value.back()))) {
        return std::string(value);
    }
    return "\"" + std::string(value) + "\"";
}

}  // namespace mervick
