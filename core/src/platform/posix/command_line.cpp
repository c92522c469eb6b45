/*
 * Copies the arguments, program name included, into strings of their own.
 */
#include <mervick/command_line.h>

namespace mervick {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return {argv, argv + argc};
}

void UseStandardStreamsAsBytes() {}

}  // namespace mervick
