#pragma once
// The command-line programs' side of the system: their arguments and their
// standard output, both as bytes.

#include <cstddef>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace mervick {

/// The program's arguments, the program's name first. On POSIX they are
/// argv. On Windows they come from the wide command line (GetCommandLineW),
/// each as WTF-8 bytes (see native_path.h), so no console code page can
/// turn a file name into question marks.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

/// A card's text given as an argument (--hq, a --set value) as the card
/// data holds it, single bytes (Latin-1). POSIX: the argument's bytes as they
/// are, so "$(printf '\353')" in sh gives the byte of ë. Windows: arguments
/// are characters, and each up to U+00FF becomes the byte of its number, so
/// "Zoë" typed at any prompt finds the card Zoë; throws FormatError for a
/// character beyond, which no card's text holds.
std::string CardTextArgument(std::string_view argument);

/// Makes standard output and error carry the program's UTF-8 text as it is.
/// Nothing to do on POSIX. On Windows, output to a file or pipe is written
/// byte for byte (no CR added before LF, so it equals the POSIX output), and
/// output to a console is written as UTF-16 so every character shows.
/// Call once at the start of main.
void UseStandardStreamsAsBytes();

/// How much standard output StandardOutputBuffer gathers before it writes.
inline constexpr std::size_t kStandardOutputBufferBytes = 64 * 1024;

/// While it lives, std::cout gathers what it is given into one buffer of
/// kStandardOutputBufferBytes and hands it on in whole pieces when the buffer
/// is full and when the stream is flushed: a listing of a million lines
/// costs a few hundred writes to a console, a file, a pipe and a device
/// alike, where the C library leaves a device such as NUL unbuffered and
/// makes every small write a system call. std::cerr stays tied to std::cout,
/// so a message on standard error still follows everything printed before
/// it. Ending it flushes the buffer and gives std::cout back the buffer it
/// had. Make it after UseStandardStreamsAsBytes, and flush std::cout before
/// anything writes to the standard output descriptor itself or waits.
/// A write that fails throws OutputError (errors.h) out of the output
/// operation or flush that made it, the same on every system: std::cout's
/// exceptions include badbit while it lives, and the stream is bad from
/// then on. Whoever catches it turns std::cout's exceptions off before
/// writing std::cerr, which flushes std::cout first, and flushes std::cout
/// before this ends, as a failure while it ends goes untold.
class StandardOutputBuffer final {
public:
    StandardOutputBuffer();
    ~StandardOutputBuffer();
    StandardOutputBuffer(const StandardOutputBuffer&) = delete;
    StandardOutputBuffer& operator=(const StandardOutputBuffer&) = delete;

private:
    std::streambuf* m_previous;
    std::unique_ptr<std::streambuf> m_buffer;
};

}  // namespace mervick
