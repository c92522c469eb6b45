#pragma once
// A network share for tests on Windows: "\\<server>\decks", made the way
// Wine makes one, as a folder under the prefix's dosdevices\unc. Header only:
// only the Windows tests use it, and it keeps <windows.h> and its macros
// (ReplaceFile) out of theirs.

#ifdef _WIN32

#include <cstdlib>
#include <filesystem>
#include <process.h>
#include <string>
#include <system_error>

namespace mervick::testing {

class WineShare final {
public:
    /// Not under Wine (no WINEPREFIX), there is no share: Exists() is false.
    WineShare() {
        const wchar_t* prefix = ::_wgetenv(L"WINEPREFIX");
        if (prefix == nullptr || *prefix == L'\0') {
            return;
        }
        // One server per process: tests running side by side keep apart.
        m_server = L"mervick-test-" + std::to_wstring(::_getpid());
        // Wine's drive Z: is the Unix root.
        m_unc = std::filesystem::path(L"Z:" + std::wstring(prefix)).make_preferred() /
                L"dosdevices" / L"unc";
        m_folder = m_unc / m_server / L"decks";
        std::filesystem::create_directories(m_folder);
    }
    ~WineShare() {
        if (!m_server.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_unc / m_server, ignored);
        }
    }
    WineShare(const WineShare&) = delete;
    WineShare& operator=(const WineShare&) = delete;

    bool Exists() const { return !m_server.empty(); }
    const std::wstring& Server() const { return m_server; }
    /// "\\<server>\decks\", as the player writes it.
    std::wstring Name() const { return L"\\\\" + m_server + L"\\decks\\"; }
    /// Where the share's files really are.
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::wstring m_server;
    std::filesystem::path m_unc;
    std::filesystem::path m_folder;
};

}  // namespace mervick::testing

#endif
