#pragma once
// Permission cases as an unprivileged user. The tests run as root on the
// build machine, where permission bits stop nothing; so a case that is about
// what a user may not do runs in a child process that has dropped to the
// user `nobody` first. Run by another user, the child keeps that user.

// POSIX only: Windows has no root and nobody; its permission cases are
// read-only files and access lists (tests/windows).
#ifndef _WIN32

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace mervick::testing {

/// Everything a child writes into the pipe end `fd` until it closes it (or
/// a read fails); closes `fd`.
inline std::string ReadUntilClosed(int fd) {
    std::string bytes;
    char buffer[512];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

/// The user id of `nobody` (65534 where the system has no such user).
inline uid_t NobodyId() {
    const passwd* user = ::getpwnam("nobody");
    return user != nullptr ? user->pw_uid : 65534;
}

/// The group of `nobody`, the one DropToNobody gives it (65534, `nogroup`,
/// where the system has no such user).
inline gid_t NobodyGroupId() {
    const passwd* user = ::getpwnam("nobody");
    return user != nullptr ? user->pw_gid : 65534;
}

/// A folder with exactly `mode` (no umask), owned by `owner`; made with its
/// parents when missing.
inline void Folder(const std::filesystem::path& path, mode_t mode, uid_t owner = 0) {
    std::filesystem::create_directories(path);
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
    ASSERT_EQ(::lchown(path.c_str(), owner, static_cast<gid_t>(-1)), 0) << path;
}

/// Turns the calling process into `nobody` (group `nogroup` or nobody's
/// own, and no other groups than `groups`) when it runs as root. Returns ""
/// or what failed.
inline std::string DropToNobody(const std::vector<gid_t>& groups = {}) {
    if (::geteuid() != 0) {
        return "";
    }
    const passwd* user = ::getpwnam("nobody");
    if (user == nullptr) {
        return "no user nobody";
    }
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
        ::setresuid(uid, uid, uid) != 0) {
        return std::string("cannot become nobody: ") + std::strerror(errno);
    }
    return "";
}

/// Runs `check` in a child process as `nobody` (see DropToNobody), also a
/// member of `groups`. `check` returns "" when it passed and otherwise
/// what went wrong; that text, or the child's own failure, is the result.
inline std::string AsNobody(const std::function<std::string()>& check,
                            const std::vector<gid_t>& groups = {}) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return "pipe failed";
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return "fork failed";
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        std::string outcome = DropToNobody(groups);
        if (outcome.empty()) {
            try {
                outcome = check();
            } catch (const std::exception& error) {
                outcome = std::string("exception: ") + error.what();
            }
        }
        if (!outcome.empty() && ::write(pipeEnds[1], outcome.data(), outcome.size()) < 0) {
            ::_exit(2);
        }
        ::_exit(outcome.empty() ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string outcome = ReadUntilClosed(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (outcome.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        outcome = "the child process failed (status " + std::to_string(status) + ")";
    }
    return outcome;
}

}  // namespace mervick::testing

#endif  // _WIN32
