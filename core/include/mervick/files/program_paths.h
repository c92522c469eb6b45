#pragma once
// Where the running program lies, as bytes: a folder whose name is not
// valid in any encoding still works.

#include <filesystem>

namespace mervick {

/// The folder of the running program's own executable, with a trailing
/// separator, taken from the system as bytes (/proc/self/exe on Linux,
/// GetModuleFileNameW on Windows), never through a text encoding. Throws
/// IoError when the system cannot tell.
std::filesystem::path ProgramDirectory();

}  // namespace mervick
