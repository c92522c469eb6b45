/*
 * Hands arguments over byte for byte, with no encoding check.
 */
#include <mervick/files/command_line.h>

namespace mervick {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // Keeps argv[0] as the first element.
    return {argv, argv + argc};
}

std::string CardTextArgument(std::string_view argument) {
    return std::string(argument);
}

// POSIX streams have no text mode to switch off.
void UseStandardStreamsAsBytes() {}

}  // namespace mervick
