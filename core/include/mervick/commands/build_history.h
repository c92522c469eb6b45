#pragma once
// The builds of one run of the window, oldest first, and the one the result
// list shows: what Back and Forward step through, as a browser's history.

#include <cstddef>
#include <deque>
#include <utility>

namespace mervick {

/// `Build` is whatever the window keeps of a build (its deck and how it was
/// made); the history only orders them.
template <typename Build>
class BuildHistory final {
public:
    /// The builds kept; past it the oldest is dropped, so a long session
    /// holds a bounded number of decks.
    static constexpr std::size_t kMaxBuilds = 50;

    /// A new build, now shown. The builds ahead of the one shown are
    /// dropped, as a browser drops the pages ahead of one left by a link,
    /// so Forward never leads to a build made from another past.
    void Add(Build build) {
        if (!m_builds.empty()) {
            m_builds.erase(m_builds.begin() + static_cast<std::ptrdiff_t>(m_at) + 1,
                           m_builds.end());
        }
        m_builds.push_back(std::move(build));
        if (m_builds.size() > kMaxBuilds) {
            m_builds.pop_front();
        }
        m_at = m_builds.size() - 1;
        m_away = false;
    }

    /// The list shows none of these builds any more (a build failed and
    /// left it empty). Nothing is dropped: Back shows again the build that
    /// was shown, Forward the one after it.
    void Leave() { m_away = true; }

    bool CanGoBack() const { return !m_builds.empty() && (m_away || m_at > 0); }
    bool CanGoForward() const { return !m_builds.empty() && m_at + 1 < m_builds.size(); }

    /// Steps and returns the build then shown; null, and nothing changed,
    /// where there is nowhere to go.
    const Build* Back() {
        if (!CanGoBack()) {
            return nullptr;
        }
        if (!m_away) {
            --m_at;
        }
        m_away = false;
        return &m_builds[m_at];
    }
    const Build* Forward() {
        if (!CanGoForward()) {
            return nullptr;
        }
        ++m_at;
        m_away = false;
        return &m_builds[m_at];
    }

    /// The build the list shows; null when it shows none of them.
    const Build* Shown() const { return m_away || m_builds.empty() ? nullptr : &m_builds[m_at]; }

    std::size_t Size() const { return m_builds.size(); }

private:
    std::deque<Build> m_builds;
    /// The shown build, or while away the one that was shown last.
    std::size_t m_at = 0;
    bool m_away = true;
};

}  // namespace mervick
