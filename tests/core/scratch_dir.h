/*
 * Names a folder after the process id and the running test, and owns it for the object's lifetime.
 * A second object in the same test gets the same path and empties it, so use one per test.
 */
#pragma once
// A fresh folder per test for the files a test writes, removed afterwards.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace mervick::testing {

class ScratchDir final {
public:
    ScratchDir() {
        // Null when no test is running; the name then ends in "test".
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            "mervick-" + std::to_string(::getpid()) + "-" +
            (info != nullptr ? std::string(info->test_suite_name()) + "-" + info->name()
                             : std::string("test"));
        for (char& c : name) {
            // Parameterised tests have slashes in their names, which would otherwise make nested
            // folders.
            if (c == '/') {
                c = '_';
            }
        }
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchDir() {
        // Taking the error code keeps a failed removal from throwing out of the destructor, which
        // would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy's destructor would delete the folder under the other object.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    /// Writes `bytes` to the named file in place (same file, new contents).
    std::filesystem::path Write(std::string_view fileName, std::string_view bytes) const {
        const std::filesystem::path path = m_path / fileName;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so the check below sees late write errors too.
        out.close();
        EXPECT_TRUE(out.good()) << "could not write " << path;
        return path;
    }

private:
    std::filesystem::path m_path;
};

}  // namespace mervick::testing
