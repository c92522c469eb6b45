#pragma once
// Runs a built program as a user would, its output caught whole: the one way
// the tests start the command-line programs, on POSIX and on Windows.

#include <string>
#include <vector>

namespace mervick::testing {

struct ProgramRun final {
    int code = -1;  ///< the exit code; -1 when the program did not end normally
    std::string out;
    std::string err;
};

/// Runs `program` with `arguments` (the program's own bytes: on Windows
/// WTF-8, passed on the wide command line), with no standard input.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace mervick::testing
