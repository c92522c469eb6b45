#pragma once
// One way to turn a system error code into the program's IoError: the
// message names the file and ends in the system's own text, as in
// "Cannot open '/home/ann/deck.txt': Permission denied".

#include <filesystem>
#include <string>
#include <string_view>

#include <mervick/text/errors.h>

namespace mervick {

/// The system's own text for `code` (an errno value on POSIX, a
/// GetLastError() value on Windows), e.g. "No space left on device".
std::string SystemErrorText(int code);

/// The last error code of the calling thread (errno, GetLastError()).
int LastSystemError() noexcept;

/// A path as the program's messages show it. Messages are single-byte
/// text (shown as Latin-1, like card names), while paths are bytes in
/// whatever encoding the folder was named in: UTF-8 sequences whose
/// characters Latin-1 holds become that character, other characters that
/// are safe to show travel as wide text (terminal_text.h), so a terminal or
/// a window shows a Cyrillic or Chinese folder name as itself. Bytes that are
/// not UTF-8 or are control bytes are shown as "\xE9", and format
/// characters that would reorder or hide the text (U+202E) as "\u{202e}".
/// So no name turns into replacement characters, none can break a message
/// over lines or disguise itself. A backslash in a name is shown as "\\",
/// as Quoted shows it, so "caf\xE9" is a name with a byte that is no UTF-8
/// and "caf\\xE9" one with a backslash; on Windows, whose separator it is,
/// it stays one.
std::string PathForMessage(const std::filesystem::path& path);

/// "'" + PathForMessage(path) + "'": how a message quotes a path (never
/// Quoted(PathForMessage(path)), which would double its escapes' backslashes).
std::string QuotedPath(const std::filesystem::path& path);

/// IoError "<what> '<path>': <system text of code>".
IoError SystemError(std::string_view what, const std::filesystem::path& path, int code);

/// IoError "<what> '<path>': <reason>" for a failure the system did not
/// report itself (a FIFO where a file was expected).
IoError FileError(std::string_view what, const std::filesystem::path& path,
                  std::string_view reason);

/// The same for a refusal, keeping its kind (IoError::kind()).
IoError FileError(std::string_view what, const std::filesystem::path& path, const Problem& reason);

/// OutputError for a write to standard output that failed with `code`
/// (EPIPE, and on Windows ERROR_NO_DATA and ERROR_BROKEN_PIPE, are a reader
/// that is gone).
OutputError StandardOutputError(int code);

}  // namespace mervick
