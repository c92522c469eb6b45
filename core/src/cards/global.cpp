#include <algorithm>
#include <chrono>
#include <cstring>
#include <span>

#include <mervick/cards/global.h>
#include <mervick/files/file_io.h>
#include <mervick/files/locations.h>
#include <mervick/files/system_error.h>
#include <mervick/text/errors.h>

namespace mervick {
namespace detail {
namespace {

std::string ReadErrorMessage(std::string_view source, std::size_t record, std::size_t fileSize) {
    return "Read error in '" + std::string(source) + "': record " + std::to_string(record) +
           " is incomplete (the file holds " + std::to_string(fileSize) + " bytes)";
}

/// The one search of the card data bytes. Returns the index of the first
/// whole record at or after `start` named `name`, or the number of whole
/// records when none is; copies the record it stopped on (the match, the
/// last whole record, or record 0 when no record begins at `start`).
std::size_t FindFrom(const CardBytes& file, std::string_view name, std::size_t start,
                     CardRecord& current) noexcept {
    const std::size_t whole = file.Records();
    const std::size_t p = file.Find(name, start);
    std::size_t stopped = p < whole ? p : whole - 1;
    if (start >= whole) {
        stopped = 0;
    }
    std::memcpy(current.bytes.data(), file.Bytes().data() + stopped * kRecordSize, kRecordSize);
    return p;
}

}  // namespace

bool LookupInBytes(const CardBytes& file, std::string_view name, LookupState& state,
                   CardRecord& current, std::string_view source) {
    const std::size_t size = file.Bytes().size();
    if (size < kRecordSize) {
        throw IoError(ReadErrorMessage(source, 0, size));
    }
    std::size_t start = 0;
    if (CompareNames(name, state.lastFoundName) > 0 && state.resumePosition > 0) {
        start = static_cast<std::size_t>(state.resumePosition);
    }
    const std::size_t found = FindFrom(file, name, start, current);
    if (start * kRecordSize >= size) {
        return false;  // no record begins at the start position
    }
    const std::size_t whole = size / kRecordSize;
    if (found == whole) {
        if (size % kRecordSize != 0) {
            // The scan ran on into the partial record at the end.
            throw IoError(ReadErrorMessage(source, whole, size));
        }
        return false;
    }
    state.lastFoundName.Assign(name);
    state.resumePosition = static_cast<std::int32_t>(found + 1);
    return true;
}

std::unique_ptr<unsigned char[]> ReadCardDataBytes(InputFile& file, std::uint64_t size) {
    if (size > kMaxCardDataBytes) {
        throw IoError("Cannot read '" + PathForMessage(file.Path()) +
                      "': " + CardDataTooLarge(size));
    }
    // Not value-initialised: every byte is read over at once.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[static_cast<std::size_t>(size)]);
    std::size_t have = 0;
    while (have < size) {
        const std::size_t count = file.Read(std::span<char>(
            reinterpret_cast<char*>(bytes.get()) + have, static_cast<std::size_t>(size) - have));
        if (count == 0) {
            throw IoError("Read error in '" + PathForMessage(file.Path()) +
                          "': the file was cut short while it was read");
        }
        have += count;
    }
    return bytes;
}

}  // namespace detail

std::string CardDataTooLarge(std::uint64_t size) {
    return std::to_string(size) + " bytes is too large for a card data file (at most " +
           std::to_string(kMaxCardDataBytes >> 20) + " MiB, about " + std::to_string(kMaxCards) +
           " cards)";
}

Problem JudgeCardDataPath(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    constexpr std::string_view kUse = "Cannot use";
    switch (status.type()) {
        case fs::file_type::regular:
            // A file it may not read, or one another program holds open
            // without sharing it, is there all the same: its reason is the
            // card data's, never a deck list's.
            try {
                InputFile file(path);
            } catch (const IoError& failure) {
                return Problem(failure.what());
            }
            return {};
        case fs::file_type::not_found:
            return Problem(std::string(kMissingCardDataMessage), ProblemKind::Missing);
        case fs::file_type::none:  // the system would not say (a folder the user may not enter)
            return Problem(FileError("Cannot open", path, error.message()).what());
        case fs::file_type::directory:
            return Problem(FileError(kUse, path, "it is a folder, not a card data file").what());
        case fs::file_type::fifo:
            return Problem(FileError(kUse, path, "it is a FIFO, not a card data file").what());
        case fs::file_type::socket:
            return Problem(FileError(kUse, path, "it is a socket, not a card data file").what());
        default:
            return Problem(FileError(kUse, path, "it is a device, not a card data file").what());
    }
}

Global::Global() = default;
Global::~Global() = default;

bool Global::StartupCheck(const std::filesystem::path& programDirectory) {
    // Appending an empty element gives the directory its trailing separator.
    return StartupCheck(programDirectory, programDirectory / "" / std::string(kCardDataFileName));
}

bool Global::StartupCheck(const std::filesystem::path& programDirectory,
                          const std::filesystem::path& cardDataPath) {
    m_programDirectory = programDirectory / "";
    m_cardDataPath = cardDataPath;
    m_cardDataSource = PathForMessage(m_cardDataPath);
    m_startupProblem = JudgeCardDataPath(m_cardDataPath);
    return !m_startupProblem;
}

void Global::SetCardDataPath(const std::filesystem::path& path) {
    m_cardDataPath = path;
    m_cardDataSource = PathForMessage(path);
}

namespace {

/// Whether the file's last change lies far enough in the past that a later
/// change cannot carry the same times (kSettledAge).
bool IsSettled(const FileIdentity& identity) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const std::int64_t age = std::chrono::nanoseconds(kSettledAge).count();
    return std::max(identity.modifiedNs, identity.changedNs) <= now - age;
}

}  // namespace

bool CardData::CardLookup(std::string_view name) {
    if (!m_bytes) {
        // Asked of the open file, so the size belongs to the file being read
        // even when another program renames a new one into its place.
        InputFile file(m_global.m_cardDataPath);
        const FileIdentity identity = file.Identity();
        if (m_global.m_keptBytes && identity == m_global.m_keptIdentity &&
            m_global.m_cardDataPath == m_global.m_keptPath) {
            m_bytes = m_global.m_keptBytes;
        } else {
            m_global.m_keptBytes.reset();  // freed before the new copy is made
            m_bytes =
                std::make_shared<const CardBytes>(detail::ReadCardDataBytes(file, identity.size),
                                                  static_cast<std::size_t>(identity.size));
            if (IsSettled(identity)) {
                m_global.m_keptBytes = m_bytes;
                m_global.m_keptIdentity = identity;
                m_global.m_keptPath = m_global.m_cardDataPath;
            }
        }
    }
    return detail::LookupInBytes(*m_bytes, name, m_global.m_lookup, m_global.m_current,
                                 m_global.m_cardDataSource);
}

}  // namespace mervick
