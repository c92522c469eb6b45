#pragma once
// The one scratch folder of the tests: a fresh private folder per use, gone
// with everything in it when the object goes (even a folder a test made
// read-only). No test framework inside, so GoogleTest and QtTest share it.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace mervick::testing {

class ScratchDir final {
public:
    ScratchDir() {
#ifdef _WIN32
        // No mkdtemp: a folder that did not exist is ours, and under the
        // user's own temporary folder it is private already.
        std::random_device random;
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const std::filesystem::path candidate =
                std::filesystem::temp_directory_path() /
                ("mervick-" + std::to_string(random()) + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) {
                m_path = candidate;
            }
        }
        if (m_path.empty()) {
            throw std::runtime_error("cannot make a scratch folder");
        }
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "mervick-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed for " + pattern);
        }
        m_path = pattern;
        // Open to everyone for reading and entering, so a permission case run
        // as `nobody` meets the file it is about, not a folder it cannot enter.
        std::filesystem::permissions(
            m_path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
#endif
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const {
        return m_path;
    }
    std::filesystem::path operator/(std::string_view name) const {
        return m_path / name;
    }

    /// Writes `bytes` to the named file (in place when it exists) and returns its path.
    std::filesystem::path Write(std::string_view fileName, std::string_view bytes) const;

private:
    std::filesystem::path m_path;
};

/// The whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path);

/// Writes `bytes` as the whole file (in place when it exists); throws when it cannot.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

inline std::filesystem::path ScratchDir::Write(std::string_view fileName,
                                               std::string_view bytes) const {
    const std::filesystem::path path = m_path / fileName;
    WriteBytes(path, bytes);
    return path;
}

}  // namespace mervick::testing
