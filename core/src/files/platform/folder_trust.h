#pragma once
// What the settings checks ask of a name: who owns it and who else may
// change what it holds. The rules that judge the answers, and every
// message, live in core/src/files/locations.cpp; each system's locations.cpp
// answers.

#include <filesystem>
#include <system_error>

namespace mervick::platform {

enum class NameKind { Missing, Folder, Link, Other };

struct NameOwnership final {
    NameKind kind = NameKind::Missing;
    /// The process's effective user owns it.
    bool ownedByUser = false;
    /// The system's own user owns it (root), who may change anything anyway.
    bool ownedBySystem = false;
    /// Group or others may write it.
    bool othersMayWrite = false;
    /// Only an entry's owner may rename or remove it there (the sticky bit
    /// of /tmp), so others' write permission cannot swap our entries.
    bool sticky = false;
};

/// The ownership of what `path` names itself (a link is not followed).
/// Nothing there is kind Missing and 0; another failure (a folder on the
/// way the user may not enter) is the system's error code. Windows gives
/// every name to the user, leaving the question to its access lists.
int OwnershipOf(const std::filesystem::path& path, NameOwnership& ownership);

/// The folder `folder` (full, lexically normal) really is, as far as its
/// names exist: POSIX follows every link (std::filesystem::weakly_canonical).
/// Windows takes `folder` as it is: every name there counts as the user's
/// anyway, and that runtime's weakly_canonical turns a network name into
/// one on the current drive, where missing folders would then be made.
std::filesystem::path RealFolder(const std::filesystem::path& folder, std::error_code& error);

}  // namespace mervick::platform
