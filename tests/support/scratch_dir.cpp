/*
 * Reads and writes whole files in binary mode, so line ends and NUL bytes pass unchanged.
 */
#include "scratch_dir.h"

#include <fstream>
#include <iterator>

namespace mervick::testing {

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, because buffered bytes may fail to reach the file only at this
    // flush.
    out.close();
    if (!out.good()) {
        throw std::runtime_error("could not write " + path.string());
    }
}

}  // namespace mervick::testing
