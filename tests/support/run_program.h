#pragma once
// Runs a built program as a user would, its output caught whole: the one way
// the tests start the command-line programs, on POSIX and on Windows.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mervick::testing {

struct ProgramOptions final {
    /// POSIX: run as the user `nobody` (see as_nobody.h). Windows has no
    /// such user; asking for it there throws.
    bool asNobody = false;
    /// POSIX: when set, the program's whole environment ("NAME=value"
    /// each), instead of this process's.
    std::optional<std::vector<std::string>> environment;
    /// POSIX: when set, the folder the program starts in.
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
/// process's environment unless `options` give one. Throws std::runtime_error when the program
/// cannot be started.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const ProgramOptions& options = {});

}  // namespace mervick::testing
