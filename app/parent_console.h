#pragma once
// A window program on Windows has no console of its own: started from a
// command prompt, its --help, --version and argument errors must still reach
// the prompt's window.

#include <cstdio>

namespace mervick::app {

#ifdef _WIN32
/// Where text for the player at the command prompt goes: standard output
/// (or error) where it leads somewhere, such as a file or pipe it was
/// redirected to; otherwise the console of the process that started this
/// one, joined for the purpose. Without either, the standard stream, whose
/// text is lost as any window program's.
std::FILE* ConsoleOutput();
std::FILE* ConsoleError();
#else
/// A terminal program everywhere else: its streams are the caller's already.
inline std::FILE* ConsoleOutput() {
    return stdout;
}
inline std::FILE* ConsoleError() {
    return stderr;
}
#endif

}  // namespace mervick::app
