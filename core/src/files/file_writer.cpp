// The one writer's rules, for every system: which kinds of target are
// replaced, written in place or refused, in what order the steps run, what
// a failure leaves behind, and every message. The system calls under it
// are the platform layer's primitives (platform/file_primitives.h).

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include <mervick/files/device_names.h>
#include <mervick/files/file_writer.h>
#include <mervick/files/system_error.h>
#include <mervick/text/errors.h>

#include "platform/file_primitives.h"

namespace mervick {
namespace {

namespace fs = std::filesystem;
using platform::FileKind;
using platform::FileStatus;
using platform::NativeFile;

constexpr std::string_view kWhat = "Cannot save";

/// Everything the writer refuses to write over, for either way of judging
/// a target (ReplaceFile's own rules, or a save of several decks that may
/// only make new files or replace the user's own).
enum class Refusal : std::uint8_t {
    AlreadyExists,      ///< anything, where only a new file may be made
    NotAPlainFile,      ///< a link, FIFO, device or folder, where only a file is replaced
    Directory,          ///< a folder
    NotRegular,         ///< a block device and whatever else is no file
    FifoWithoutReader,  ///< a FIFO that would take nothing
    Socket,             ///< a socket
    SplitsLinks,        ///< several hard links, where only a file is replaced
    SplitsLinksHere,    ///< several hard links, by ReplaceFile's rules
    NotYours,           ///< another user's file, where only the user's own is replaced
    WouldTakeOver,      ///< the replacement would be the user's, not the owner's
    WouldChangeGroup,   ///< the replacement would move out of the file's group
    ReplacedMeanwhile,  ///< the file judged is no longer the one there
    AppearedMeanwhile,  ///< a file appeared where a new one was to go
    LinkTargetMissing,  ///< a link whose target the system cannot read
};

/// Each refusal's reason, spelled here alone. `found`: the file refused.
std::string RefusalText(Refusal refusal, const FileStatus& found) {
    const std::string links =
        std::to_string(found.links) + " hard links; replacing it would split them";
    switch (refusal) {
        case Refusal::AlreadyExists:
            return "it already exists";
        case Refusal::NotAPlainFile:
            return "it is there and is not a plain file (a link, a FIFO, a device or a folder), so "
                   "it is left alone";
        case Refusal::Directory:
            return "Is a directory";
        case Refusal::NotRegular:
            return "not a regular file";
        case Refusal::FifoWithoutReader:
            return "it is a FIFO that no program is reading";
        case Refusal::Socket:
            return "it is a socket, not a file";
        case Refusal::SplitsLinks:
            return "it has " + links;
        case Refusal::SplitsLinksHere:
            return "it has " + links + ", so save it under another name";
        case Refusal::NotYours:
            return "it belongs to " + platform::UserName(found.owner) +
                   ", and only a file of your own is replaced here";
        case Refusal::WouldTakeOver:
            return "it belongs to " + platform::UserName(found.owner) +
                   "; replacing it would make it yours, so save it under another name";
        case Refusal::WouldChangeGroup:
            return "its group is " + platform::GroupName(found.group) +
                   ", which you cannot give a file; replacing it would change its group, so save "
                   "it under another name";
        case Refusal::ReplacedMeanwhile:
            return "the file was replaced while it was saved";
        case Refusal::AppearedMeanwhile:
            return "a file appeared there while it was saved; it is left alone";
        case Refusal::LinkTargetMissing:
            return "the link's target does not exist";
    }
    return {};
}

IoError Refused(const fs::path& shown, Refusal refusal, const FileStatus& found = {}) {
    return FileError(kWhat, shown,
                     Problem(RefusalText(refusal, found), refusal == Refusal::AlreadyExists
                                                              ? ProblemKind::AlreadyExists
                                                              : ProblemKind::Other));
}

/// What a save does with a file found at its target.
enum class Action : std::uint8_t { Replace, WriteInPlace, Refuse };
struct Verdict final {
    Action action;
    Refusal refusal = Refusal::NotRegular;  // for Refuse
};

/// The rules by kind of file: what ReplaceFile's own rules and
/// ExistingFile::OwnRegularFile make of each.
struct KindRule final {
    FileKind kind;
    Verdict byTheRules;
    Verdict ownRegularFile;
};
constexpr KindRule kKindRules[] = {
    {FileKind::Regular, {Action::Replace}, {Action::Replace}},
    {FileKind::CharacterDevice, {Action::WriteInPlace}, {Action::Refuse, Refusal::NotAPlainFile}},
    {FileKind::Fifo, {Action::WriteInPlace}, {Action::Refuse, Refusal::NotAPlainFile}},
    {FileKind::Directory,
     {Action::Refuse, Refusal::Directory},
     {Action::Refuse, Refusal::NotAPlainFile}},
    {FileKind::Other,
     {Action::Refuse, Refusal::NotRegular},
     {Action::Refuse, Refusal::NotAPlainFile}},
};

/// What a save under `existing` does with the file `found`. ReplaceFile's
/// own rules judge an open handle (links followed), the others the name
/// itself. The owner rule of ReplaceFile's own rules comes later, from
/// the temporary made (WriteAndRename).
Verdict Judge(const FileStatus& found, ExistingFile existing) {
    if (existing == ExistingFile::Refuse) {
        return {Action::Refuse, Refusal::AlreadyExists};
    }
    const bool byTheRules = existing == ExistingFile::ByTheRules;
    for (const KindRule& rule : kKindRules) {
        if (rule.kind == found.kind && rule.byTheRules.action != Action::Replace) {
            return byTheRules ? rule.byTheRules : rule.ownRegularFile;
        }
    }
    if (found.links > 1) {
        return {Action::Refuse, byTheRules ? Refusal::SplitsLinksHere : Refusal::SplitsLinks};
    }
    if (!byTheRules && found.owner != platform::OwnerOfNewFiles()) {
        return {Action::Refuse, Refusal::NotYours};
    }
    return {Action::Replace};
}

void Check(const fs::path& shown, int code) {
    if (code != 0) {
        throw SystemError(kWhat, shown, code);
    }
}

/// The fault a test asked for at `step`, or 0.
int Injected(const std::optional<WriteFault>& fault, WriteStep step) {
    return fault && fault->step == step ? fault->code : 0;
}

/// A failing write stops halfway, as a full disk does.
int Write(const NativeFile& file, std::string_view bytes, const std::optional<WriteFault>& fault,
          std::optional<std::chrono::milliseconds> idle = std::nullopt) {
    if (const int code = Injected(fault, WriteStep::Write); code != 0) {
        platform::WriteAll(file, bytes.substr(0, bytes.size() / 2), idle);
        return code;
    }
    return platform::WriteAll(file, bytes, idle);
}

std::string DurationText(std::chrono::milliseconds duration) {
    const auto count = duration.count();
    if (count % 1000 == 0) {
        return std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds");
    }
    return std::to_string(count) + " ms";
}

/// Throws the failure of a write in place that ended with the system's
/// `code`, told as `reason`, naming what was written to.
using Failure = std::function<void(int code, std::string_view reason)>;

/// Writes through a handle on what a program reads or a shell opened,
/// where it stands: a pipe, a device, a socket, a file opened by the shell.
void WriteInPlace(const NativeFile& file, std::string_view bytes, const WriteOptions& options,
                  const Failure& fail) {
    FileStatus status;
    int code = platform::StatHandle(file, status);
    std::optional<std::chrono::milliseconds> idle;
    if (code == 0) {
        // Only a reader can stall a write; a regular file never waits.
        idle = status.kind == FileKind::Regular ? std::nullopt : options.readerDeadline;
        code = Write(file, bytes, options.fault, idle);
    }
    if (code == platform::kReaderStopped && idle) {
        fail(code, "the program reading it stopped reading (it took nothing for " +
                       DurationText(*idle) + ")");
    } else if (code != 0) {
        fail(code, SystemErrorText(code));
    }
}

Failure FailureFor(const fs::path& shown) {
    return
        [shown](int /*code*/, std::string_view reason) { throw FileError(kWhat, shown, reason); };
}

/// Whether `path`, unfollowed, still names the file judged as `judged`.
bool StillNames(const fs::path& path, const FileStatus& judged) {
    FileStatus now;
    return platform::StatName(path, now) == 0 && now.device == judged.device &&
           now.file == judged.file;
}

/// Where a save of `path` writes; a link whose target the system cannot
/// read is refused rather than replaced by a file.
fs::path FinalTarget(const fs::path& path) {
    fs::path target;
    Check(path, platform::FinalTarget(path, target));
    if (target.empty()) {
        throw Refused(path, Refusal::LinkTargetMissing);
    }
    return target;
}

/// A file of a short name of its own beside the target, which the writer
/// fills and puts in the target's place. Whatever ends the save before
/// that, the temporary removes itself, so no failure leaves one behind.
class TemporaryFile final {
public:
    /// Creates it empty in `folder`: whatever the target's name length, its
    /// name fits, and it is never an existing file.
    TemporaryFile(const fs::path& folder, const fs::path& shown) {
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
        std::random_device device;
        std::minstd_rand random(device());
        std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string leaf = ".mervick-";
            for (int i = 0; i < 8; ++i) {
                leaf += kLetters[pick(random)];
            }
            const fs::path name = folder / leaf;
            const int code = platform::CreateNew(name, m_file);
            if (code == 0) {
                m_name = name;
                return;
            }
            if (code != platform::kNameTaken) {
                Check(shown, code);
            }
        }
        throw SystemError(kWhat, shown, platform::kNameTaken);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (!m_name.empty()) {
            m_file.Close();  // Windows removes no file that is open
            platform::Remove(m_name);
        }
    }

    const NativeFile& File() const { return m_file; }
    int Close() { return m_file.Close(); }

    /// Renames it to `target` (platform::Rename); once there, it is the
    /// target and no longer removed.
    int PlaceAs(const fs::path& target, bool replacing, const platform::PlaceFaults& faults) {
        const int code = platform::Rename(m_name, target, replacing, faults);
        if (code == 0) {
            m_name.clear();
        }
        return code;
    }

private:
    NativeFile m_file;
    fs::path m_name;
};

/// The replacement is the user's unless the program may give files away: a
/// save must not take another user's file over, nor move it out of its
/// group.
void KeepOwnerAndGroup(const TemporaryFile& temporary, const FileStatus& old,
                       const fs::path& shown) {
    Check(shown, platform::CopyAttributes(temporary.File(), old));
    FileStatus made;
    Check(shown, platform::StatHandle(temporary.File(), made));
    if (made.owner != old.owner) {
        throw Refused(shown, Refusal::WouldTakeOver, old);
    }
    if (made.group != old.group) {
        throw Refused(shown, Refusal::WouldChangeGroup, old);
    }
}

/// Writes the bytes to a temporary beside `target` and puts it in
/// `target`'s place. `old` is the file being replaced, when there is one.
void WriteAndRename(const fs::path& shown, const fs::path& target, std::string_view bytes,
                    const FileStatus* old, const WriteOptions& options) {
    const std::optional<WriteFault>& fault = options.fault;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    Check(shown, Injected(fault, WriteStep::Create));
    TemporaryFile temporary(folder, shown);
    if (old != nullptr) {
        KeepOwnerAndGroup(temporary, *old, shown);
    }
    Check(shown, Write(temporary.File(), bytes, fault));
    Check(shown, Injected(fault, WriteStep::Flush));
    Check(shown, platform::Flush(temporary.File()));
    Check(shown, temporary.Close());
    // The target must still be the file judged before: a file swapped in
    // meanwhile (a link, another user's file) is not replaced.
    if (old != nullptr && !StillNames(target, *old)) {
        throw Refused(shown, Refusal::ReplacedMeanwhile);
    }
    if (options.beforePlacing) {
        options.beforePlacing();
    }
    Check(shown, Injected(fault, WriteStep::Replace));
    const int placed = temporary.PlaceAs(target, old != nullptr,
                                         {.noReplace = Injected(fault, WriteStep::PlaceNew),
                                          .hardLink = Injected(fault, WriteStep::HardLink)});
    if (old == nullptr && placed == platform::kNameTaken) {
        throw Refused(shown, Refusal::AppearedMeanwhile);
    }
    Check(shown, placed);
}

/// ExistingFile::Refuse's and OwnRegularFile's rules over what `path`
/// names: nothing (false), or the status of a file that may be replaced.
bool JudgeName(const fs::path& path, ExistingFile existing, FileStatus& status) {
    if (platform::StatName(path, status) != 0) {
        // Nothing there (or a folder that cannot be looked into, which
        // the create then names).
        return false;
    }
    if (const Verdict verdict = Judge(status, existing); verdict.action != Action::Replace) {
        throw Refused(path, verdict.refusal, status);
    }
    // Whether the user may write it, asked of the system as a save by the
    // full rules asks it; a rename would replace a read-only file all the
    // same. Opening a plain file for writing changes nothing in it.
    platform::OpenedForWriting opened = platform::OpenForWriting(path);
    if (opened.failure == platform::OpenFailure::Other) {
        throw SystemError(kWhat, path, opened.error);
    }
    FileStatus now;
    if (opened.failure != platform::OpenFailure::None ||
        platform::StatHandle(opened.file, now) != 0 || now.device != status.device ||
        now.file != status.file) {
        throw Refused(path, Refusal::ReplacedMeanwhile);
    }
    return true;
}

/// Windows would open its device for such a name, and the bytes would go
/// nowhere or to a port; a name too long it calls missing.
void RefuseUnusableName(const fs::path& path) {
    if (const Problem problem = UnusableNameProblem(path)) {
        throw FileError(kWhat, path, problem.text());
    }
}

/// One of the program's own descriptors, `number`, named by `path`.
void WriteToDescriptor(const fs::path& path, int number, std::string_view bytes,
                       const WriteOptions& options) {
    NativeFile file;
    if (const int code = platform::DuplicateForWriting(number, file); code != 0) {
        throw code == platform::kNotOpenForWriting
            ? FileError(kWhat, path,
                        "it names descriptor " + std::to_string(number) +
                            ", which this program does not have open for writing")
            : SystemError(kWhat, path, code);
    }
    WriteInPlace(file, bytes, options, FailureFor(path));
}

/// The refusal of a target that could not be opened for writing.
Refusal RefusalOf(platform::OpenFailure failure) {
    switch (failure) {
        case platform::OpenFailure::FifoWithoutReader:
            return Refusal::FifoWithoutReader;
        case platform::OpenFailure::Socket:
            return Refusal::Socket;
        default:
            return Refusal::Directory;
    }
}

/// ReplaceFile's own rules over a name that is none of our descriptors.
void ReplaceByTheRules(const fs::path& path, std::string_view bytes, const WriteOptions& options) {
    // Opening for writing asks the system whether this user may write the
    // file, and opens a FIFO or device without waiting; nothing is written
    // through this handle unless the file is to be written in place.
    platform::OpenedForWriting opened = platform::OpenForWriting(path);
    if (opened.failure == platform::OpenFailure::Missing) {
        // Nothing there, or a link to nothing: the file is made new where
        // the link points.
        WriteAndRename(path, FinalTarget(path), bytes, nullptr, options);
        return;
    }
    if (opened.failure == platform::OpenFailure::Other) {
        throw SystemError(kWhat, path, opened.error);
    }
    if (opened.failure != platform::OpenFailure::None) {
        throw Refused(path, RefusalOf(opened.failure));
    }
    FileStatus status;
    Check(path, platform::StatHandle(opened.file, status));
    const Verdict verdict = Judge(status, ExistingFile::ByTheRules);
    if (verdict.action == Action::Refuse) {
        throw Refused(path, verdict.refusal, status);
    }
    if (verdict.action == Action::WriteInPlace) {
        // So the device's own errors reach the caller.
        WriteInPlace(opened.file, bytes, options, FailureFor(path));
        Check(path, opened.file.Close());
        return;
    }
    const fs::path final = FinalTarget(path);
    if (!StillNames(final, status)) {
        throw Refused(path, Refusal::ReplacedMeanwhile);
    }
    opened.file.Close();  // a replacement needs the target free of our own writer
    WriteAndRename(path, final, bytes, &status, options);
}

}  // namespace

void ReplaceFile(const fs::path& path, std::string_view bytes) {
    ReplaceFile(path, bytes, std::nullopt);
}

void ReplaceFile(const fs::path& path, std::string_view bytes,
                 const std::optional<WriteFault>& fault) {
    ReplaceFile(path, bytes, WriteOptions{.fault = fault});
}

bool JudgeTarget(const fs::path& path, ExistingFile existing) {
    RefuseUnusableName(path);
    FileStatus status;
    return JudgeName(path, existing, status);
}

void WriteStandardOutput(std::string_view bytes, const WriteOptions& options) {
    NativeFile file;
    if (const int code = platform::StandardOutput(file); code != 0) {
        throw StandardOutputError(code);
    }
    WriteInPlace(file, bytes, options,
                 [](int code, std::string_view /*reason*/) { throw StandardOutputError(code); });
}

void ReplaceFile(const fs::path& path, std::string_view bytes, const WriteOptions& options) {
    RefuseUnusableName(path);
    if (options.existing != ExistingFile::ByTheRules) {
        // Put in place only where nothing is, or over the file judged.
        FileStatus status;
        const bool there = JudgeName(path, options.existing, status);
        WriteAndRename(path, path, bytes, there ? &status : nullptr, options);
        return;
    }
    if (const int number = platform::NamedDescriptor(path); number >= 0) {
        WriteToDescriptor(path, number, bytes, options);
        return;
    }
    ReplaceByTheRules(path, bytes, options);
}

}  // namespace mervick
