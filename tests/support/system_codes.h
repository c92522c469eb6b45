#pragma once
// The system error codes the tests put in (WriteFault) or expect in a
// message, for the system the tests run on: errno values on POSIX,
// GetLastError() values on Windows. Their text is SystemErrorText(code).

#ifndef _WIN32
#include <cerrno>
#endif

namespace mervick::testing {

#ifdef _WIN32
inline constexpr int kNoSuchFile = 2;        // ERROR_FILE_NOT_FOUND
inline constexpr int kNoSuchFolder = 3;      // ERROR_PATH_NOT_FOUND
inline constexpr int kQuotaExceeded = 1295;  // ERROR_DISK_QUOTA_EXCEEDED
inline constexpr int kDiskFull = 112;        // ERROR_DISK_FULL
inline constexpr int kIoFailure = 1117;      // ERROR_IO_DEVICE
inline constexpr int kOtherDevice = 17;      // ERROR_NOT_SAME_DEVICE
#else
inline constexpr int kNoSuchFile = ENOENT;
inline constexpr int kNoSuchFolder = ENOENT;
inline constexpr int kQuotaExceeded = EDQUOT;
inline constexpr int kDiskFull = ENOSPC;
inline constexpr int kIoFailure = EIO;
inline constexpr int kOtherDevice = EXDEV;
#endif

}  // namespace mervick::testing
