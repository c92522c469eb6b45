#pragma once
// The command-line programs' side of the system: their arguments and their
// standard output, both as bytes.

#include <string>
#include <vector>

namespace mervick {

/// The program's arguments, the program's name first. On POSIX they are
/// argv. On Windows they come from the wide command line (GetCommandLineW),
/// each as WTF-8 bytes (see native_path.h), so no console code page can
/// turn a file name into question marks.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

/// Makes standard output and error carry the program's UTF-8 text as it is.
/// Nothing to do on POSIX. On Windows, output to a file or pipe is written
/// byte for byte (no CR added before LF, so it equals the POSIX output), and
/// output to a console is written as UTF-16 so every character shows.
/// Call once at the start of main.
void UseStandardStreamsAsBytes();

}  // namespace mervick
