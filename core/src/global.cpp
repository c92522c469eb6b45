#include <cstring>

#include <mervick/errors.h>
#include <mervick/global.h>
#include <mervick/system_error.h>

namespace mervick {
namespace detail {
namespace {

std::string ReadErrorMessage(std::string_view source, std::size_t record, std::size_t fileSize) {
    return "Read error in '" + std::string(source) + "': record " + std::to_string(record) +
           " is incomplete (the file holds " + std::to_string(fileSize) + " bytes)";
}

/// Compares a record's `Name` with `name` where the record lies, so a scan
/// copies nothing but the record it leaves current.
bool NameEquals(const unsigned char* record, std::string_view name) noexcept {
    const std::size_t length = std::min<std::size_t>(record[layout::kName], kNameCapacity);
    return length == name.size() &&
           (length == 0 || std::memcmp(record + layout::kName + 1, name.data(), length) == 0);
}

/// What the scan over the file's bytes is asked and where it leaves the
/// record it stopped on. Plain data only: the scan may be left by a jump.
struct FindRequest final {
    std::string_view name;
    std::size_t start;
    unsigned char* current;
};

/// The one loop over the card data bytes. Returns the index of the first
/// whole record at or after `start` named `name`, or the number of whole
/// records when none is; copies the record it stopped on (the match, the
/// last whole record, or record 0 when no record begins at `start`).
std::size_t FindFrom(std::span<const unsigned char> file, void* context) noexcept {
    const auto& request = *static_cast<const FindRequest*>(context);
    const std::size_t whole = file.size() / kRecordSize;
    std::size_t p = request.start;
    while (p < whole && !NameEquals(file.data() + p * kRecordSize, request.name)) {
        ++p;
    }
    std::size_t stopped = p < whole ? p : whole - 1;
    if (request.start >= whole) {
        stopped = 0;
    }
    std::memcpy(request.current, file.data() + stopped * kRecordSize, kRecordSize);
    return p;
}

/// The lookup rule around a scan that `run` carries out (plain, or
/// guarded against the file being cut short).
template <typename Run>
bool Lookup(std::span<const unsigned char> file, std::string_view name, LookupState& state,
            CardRecord& current, std::string_view source, Run run) {
    const std::size_t size = file.size();
    if (size < kRecordSize) {
        throw IoError(ReadErrorMessage(source, 0, size));
    }
    std::size_t start = 0;
    if (CompareNames(name, state.lastFoundName) > 0 && state.resumePosition > 0) {
        start = static_cast<std::size_t>(state.resumePosition);
    }
    FindRequest request{name, start, current.bytes.data()};
    const std::size_t found = run(file, &request);
    if (found == kScanFaulted) {
        throw IoError("Read error in '" + std::string(source) +
                      "': the file was cut short while it was read");
    }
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
    state.lastFoundName.assign(name);
    state.resumePosition = static_cast<std::int32_t>(found + 1);
    return true;
}

}  // namespace

int CompareNames(std::string_view a, std::string_view b) noexcept {
    // char_traits<char> compares as unsigned char, which is the byte order
    // the card data file is sorted in.
    const int order = a.compare(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

bool LookupInBytes(std::span<const unsigned char> file, std::string_view name, LookupState& state,
                   CardRecord& current, std::string_view source) {
    return Lookup(file, name, state, current, source,
                  [](std::span<const unsigned char> bytes, FindRequest* request) {
                      return FindFrom(bytes, request);
                  });
}

bool GuardedLookupInBytes(std::span<const unsigned char> file, std::string_view name,
                          LookupState& state, CardRecord& current, std::string_view source) {
    return Lookup(file, name, state, current, source,
                  [](std::span<const unsigned char> bytes, FindRequest* request) {
                      return GuardedScan(bytes, FindFrom, request);
                  });
}

}  // namespace detail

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
    m_sessionChecked = false;
    std::error_code error;
    return std::filesystem::is_regular_file(m_cardDataPath, error);
}

void Global::SetCardDataPath(const std::filesystem::path& path) {
    m_cardDataPath = path;
    m_cardDataSource = PathForMessage(path);
    m_sessionChecked = false;
}

bool Global::CardLookup(std::string_view name) {
    // A lookup outside a command keeps no mapping where one would hold the
    // file against its writer (Windows).
    struct ReleaseAfterwards final {
        Global& global;
        ~ReleaseAfterwards() {
            if (global.m_sessionDepth == 0) {
                global.ReleaseHeldMapping();
            }
        }
    } releaseAfterwards{*this};
    if (!m_sessionChecked || !m_file.IsMapped()) {
        // Asking the path for its identity costs more than scanning the
        // records between two names of a sorted deck list, so a session
        // asks once. A file replaced, resized or touched since it was
        // mapped is opened and mapped anew (and judged on the new handle);
        // a file rewritten in place shows its new bytes through the shared
        // mapping anyway.
        FileIdentity now;
        const bool same = m_file.IsMapped() && m_mappedPath == m_cardDataPath &&
                          PathIdentity(m_cardDataPath, now) && now == m_file.Identity();
        if (!same) {
            m_file = MappedFile();
            m_file = MappedFile(m_cardDataPath);
            m_mappedPath = m_cardDataPath;
        }
        m_sessionChecked = m_sessionDepth > 0;
    }
    try {
        return detail::GuardedLookupInBytes(m_file.Bytes(), name, m_lookup, m_current,
                                            m_cardDataSource);
    } catch (const IoError&) {
        // The file changed under the command: the next lookup asks anew.
        m_sessionChecked = false;
        throw;
    }
}

}  // namespace mervick
