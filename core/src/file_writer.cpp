// The one writer's rules, for every system: which kinds of target are
// replaced, written in place or refused, in what order the steps run, what
// a failure leaves behind, and every message. The system calls under it
// are the platform layer's primitives (platform/file_primitives.h).

#include <functional>
#include <random>
#include <string>

#include <mervick/device_names.h>
#include <mervick/errors.h>
#include <mervick/file_writer.h>
#include <mervick/system_error.h>

#include "platform/file_primitives.h"

namespace mervick {
namespace {

namespace fs = std::filesystem;
using platform::FileKind;
using platform::FileStatus;
using platform::NativeFile;

constexpr std::string_view kWhat = "Cannot save";

void Check(const fs::path& shown, int code) {
    if (code != 0) {
        throw SystemError(kWhat, shown, code);
    }
}

IoError ReplacedMeanwhile(const fs::path& shown) {
    return FileError(kWhat, shown, "the file was replaced while it was saved");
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

/// The message of a failed save, naming what was saved to.
using Failure = std::function<IoError(std::string_view reason)>;

/// Writes through a handle on what a program reads or a shell opened,
/// where it stands: a pipe, a device, a socket, a file opened by the shell.
void WriteInPlace(const NativeFile& file, std::string_view bytes, const WriteOptions& options,
                  const Failure& fail) {
    FileStatus status;
    int code = platform::StatHandle(file, status);
    if (code == 0) {
        // Only a reader can stall a write; a regular file never waits.
        const auto idle = status.kind == FileKind::Regular ? std::nullopt : options.readerDeadline;
        code = Write(file, bytes, options.fault, idle);
        if (code == platform::kReaderStopped && idle) {
            throw fail("the program reading it stopped reading (it took nothing for " +
                       DurationText(*idle) + ")");
        }
    }
    if (code != 0) {
        throw fail(SystemErrorText(code));
    }
}

Failure FailureFor(const fs::path& shown) {
    return [shown](std::string_view reason) { return FileError(kWhat, shown, reason); };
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
        throw FileError(kWhat, path, "the link's target does not exist");
    }
    return target;
}

/// Creates an empty file of a short name of its own in `folder`: whatever
/// the target's name length, it fits, and it is never an existing file.
NativeFile CreateTemporary(const fs::path& folder, fs::path& name, const fs::path& shown) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::minstd_rand random(device());
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string leaf = ".mervick-";
        for (int i = 0; i < 8; ++i) {
            leaf += kLetters[pick(random)];
        }
        name = folder / leaf;
        NativeFile file;
        const int code = platform::CreateNew(name, file);
        if (code == 0) {
            return file;
        }
        if (code != platform::kNameTaken) {
            Check(shown, code);
        }
    }
    throw SystemError(kWhat, shown, platform::kNameTaken);
}

/// Writes the bytes to a temporary beside `target` and puts it in
/// `target`'s place. `old` is the file being replaced, when there is one.
void WriteAndRename(const fs::path& shown, const fs::path& target, std::string_view bytes,
                    const FileStatus* old, const WriteOptions& options) {
    const std::optional<WriteFault>& fault = options.fault;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    Check(shown, Injected(fault, WriteStep::Create));
    fs::path temporary;
    NativeFile file = CreateTemporary(folder, temporary, shown);
    const auto check = [&](int code) {
        if (code != 0) {
            file.Close();
            platform::Remove(temporary);
            throw SystemError(kWhat, shown, code);
        }
    };
    if (old != nullptr) {
        check(platform::CopyAttributes(file, *old));
        // The replacement is the user's unless the program may give files
        // away: a save must not take another user's file over, nor move it
        // out of its group.
        FileStatus made;
        check(platform::StatHandle(file, made));
        if (made.owner != old->owner || made.group != old->group) {
            file.Close();
            platform::Remove(temporary);
            throw FileError(
                kWhat, shown,
                made.owner != old->owner
                    ? "it belongs to " + platform::UserName(old->owner) +
                          "; replacing it would make it yours, so save it under another name"
                    : "its group is " + platform::GroupName(old->group) +
                          ", which you cannot give a file; replacing it would change its group, "
                          "so save it under another name");
        }
    }
    check(Write(file, bytes, fault));
    check(Injected(fault, WriteStep::Flush));
    check(platform::Flush(file));
    check(file.Close());
    // The target must still be the file judged before: a file swapped in
    // meanwhile (a link, another user's file) is not replaced.
    if (old != nullptr && !StillNames(target, *old)) {
        platform::Remove(temporary);
        throw ReplacedMeanwhile(shown);
    }
    if (options.beforePlacing) {
        options.beforePlacing();
    }
    check(Injected(fault, WriteStep::Replace));
    const int placed = platform::Rename(temporary, target, old != nullptr,
                                        {.noReplace = Injected(fault, WriteStep::PlaceNew),
                                         .hardLink = Injected(fault, WriteStep::HardLink)});
    if (old == nullptr && placed == platform::kNameTaken) {
        platform::Remove(temporary);
        throw FileError(kWhat, shown, "a file appeared there while it was saved; it is left alone");
    }
    check(placed);
}

/// The owner rule of ExistingFile::OwnRegularFile.
IoError NotYours(const fs::path& shown, std::uint32_t owner) {
    return FileError(kWhat, shown,
                     "it belongs to " + platform::UserName(owner) +
                         ", and only a file of your own is replaced here");
}

/// ExistingFile::Refuse's and OwnRegularFile's rules over what `path`
/// names: nothing (false), or the status of a file that may be replaced.
bool Judge(const fs::path& path, ExistingFile existing, FileStatus& status) {
    if (platform::StatName(path, status) != 0) {
        // Nothing there (or a folder that cannot be looked into, which
        // the create then names).
        return false;
    }
    if (existing == ExistingFile::Refuse) {
        throw FileError(kWhat, path, "it already exists");
    }
    if (status.kind != FileKind::Regular) {
        throw FileError(kWhat, path,
                        "it is there and is not a plain file (a link, a FIFO, a device or "
                        "a folder), so it is left alone");
    }
    if (status.links > 1) {
        throw FileError(kWhat, path,
                        "it has " + std::to_string(status.links) +
                            " hard links; replacing it would split them");
    }
    if (status.owner != platform::OwnerOfNewFiles()) {
        throw NotYours(path, status.owner);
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
        throw ReplacedMeanwhile(path);
    }
    return true;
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
    if (const std::string problem = UnusableNameProblem(path); !problem.empty()) {
        throw FileError(kWhat, path, problem);
    }
    FileStatus status;
    return Judge(path, existing, status);
}

void WriteStandardOutput(std::string_view bytes, const WriteOptions& options) {
    const Failure fail = [](std::string_view reason) {
        return IoError("Cannot save to standard output: " + std::string(reason));
    };
    NativeFile file;
    if (const int code = platform::StandardOutput(file); code != 0) {
        throw fail(code == platform::kNotOpenForWriting ? "it is not open for writing"
                                                        : SystemErrorText(code));
    }
    WriteInPlace(file, bytes, options, fail);
}

void ReplaceFile(const fs::path& path, std::string_view bytes, const WriteOptions& options) {
    // Windows would open its device for such a name, and the bytes would go
    // nowhere or to a port; a name too long it calls missing.
    if (const std::string problem = UnusableNameProblem(path); !problem.empty()) {
        throw FileError(kWhat, path, problem);
    }
    if (options.existing != ExistingFile::ByTheRules) {
        // Put in place only where nothing is, or over the file judged.
        FileStatus status;
        const bool there = Judge(path, options.existing, status);
        WriteAndRename(path, path, bytes, there ? &status : nullptr, options);
        return;
    }
    if (const int number = platform::NamedDescriptor(path); number >= 0) {
        NativeFile file;
        if (const int code = platform::DuplicateForWriting(number, file); code != 0) {
            throw code == platform::kNotOpenForWriting
                ? FileError(kWhat, path,
                            "it names descriptor " + std::to_string(number) +
                                ", which this program does not have open for writing")
                : SystemError(kWhat, path, code);
        }
        WriteInPlace(file, bytes, options, FailureFor(path));
        return;
    }
    // Opening for writing asks the system whether this user may write the
    // file, and opens a FIFO or device without waiting; nothing is written
    // through this handle unless the file is to be written in place.
    platform::OpenedForWriting opened = platform::OpenForWriting(path);
    switch (opened.failure) {
        case platform::OpenFailure::None:
            break;
        case platform::OpenFailure::Missing:
            // Nothing there, or a link to nothing: the file is made new
            // where the link points.
            WriteAndRename(path, FinalTarget(path), bytes, nullptr, options);
            return;
        case platform::OpenFailure::Directory:
            throw FileError(kWhat, path, "Is a directory");
        case platform::OpenFailure::FifoWithoutReader:
            throw FileError(kWhat, path, "it is a FIFO that no program is reading");
        case platform::OpenFailure::Socket:
            throw FileError(kWhat, path, "it is a socket, not a file");
        case platform::OpenFailure::Other:
            throw SystemError(kWhat, path, opened.error);
    }
    FileStatus status;
    Check(path, platform::StatHandle(opened.file, status));
    switch (status.kind) {
        case FileKind::CharacterDevice:
        case FileKind::Fifo:
            // Written in place, so the device's own errors reach the caller.
            WriteInPlace(opened.file, bytes, options, FailureFor(path));
            Check(path, opened.file.Close());
            return;
        case FileKind::Regular:
            break;
        case FileKind::Directory:
            throw FileError(kWhat, path, "Is a directory");
        case FileKind::Other:
            throw FileError(kWhat, path, "not a regular file");
    }
    if (status.links > 1) {
        throw FileError(kWhat, path,
                        "it has " + std::to_string(status.links) +
                            " hard links; replacing it would split them, so save it under "
                            "another name");
    }
    const fs::path final = FinalTarget(path);
    if (!StillNames(final, status)) {
        throw ReplacedMeanwhile(path);
    }
    opened.file.Close();  // a replacement needs the target free of our own writer
    WriteAndRename(path, final, bytes, &status, options);
}

}  // namespace mervick
