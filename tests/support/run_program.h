#pragma once
// Runs a built program as a user would, its output caught whole: the one way
// the tests start the command-line programs, on POSIX and on Windows.

#include <filesystem>
#include <string>
#include <vector>

namespace mervick::testing {

struct ProgramOptions final {
    /// POSIX: run as the user `nobody` (see as_nobody.h). Windows has no
    /// such user; asking for it there throws.
    bool asNobody = false;
    /// Windows: the arguments joined by spaces as they are, not quoted for
    /// the C runtime, as cmd.exe reads what follows /c. Ignored on POSIX,
    /// where the arguments reach the program as they are anyway.
    bool verbatim = false;
};

/// POSIX: where a program starts and with what environment, when not as
/// this process does. Windows does not take one (asking throws).
struct ProgramStart final {
    /// The program's whole environment, "NAME=value" each.
    std::vector<std::string> environment;
    /// The folder it starts in; empty: this process's.
    std::filesystem::path workingDirectory;
};

struct ProgramRun final {
    int code = -1;  ///< the exit code; -1 when the program did not end normally
    std::string out;
    std::string err;
    /// POSIX: the program's peak resident memory in KiB (wait4's
    /// ru_maxrss). 0 on Windows.
    long peakKiB = 0;
};

/// Runs `program` with `arguments` (the program's own bytes: on Windows
/// WTF-8, passed on the wide command line), with no standard input and this
/// process's environment. Throws std::runtime_error when the program cannot
/// be started.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramOptions& options = {});
/// The same, started as `start` says.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramOptions& options, const ProgramStart& start);

}  // namespace mervick::testing
