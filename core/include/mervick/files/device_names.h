#pragma once
// Names Windows keeps for its devices in every folder: "nul.txt", "Con",
// "com1.deck" open the null device, the console or a serial port, whatever
// folder they are written in, so a save there would say "Saved" and keep
// nothing, and a load would read a device.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include <mervick/text/errors.h>

namespace mervick {

/// Whether this system reserves the device names in every folder.
#ifdef _WIN32
inline constexpr bool kDeviceNamesReserved = true;
#else
inline constexpr bool kDeviceNamesReserved = false;
#endif

/// The device Windows opens for the path `bytes` (WTF-8, either separator)
/// instead of a file, as a message names it ("NUL", "COM1", "LPT\xB9" in
/// Latin-1), or "" when the last part names a file. Windows' rule: the
/// part before the first dot or colon, without trailing spaces, is CON,
/// PRN, AUX, NUL, COM0..COM9 or LPT0..LPT9 (also with the superscript
/// digits 1, 2, 3), in any case; trailing dots and spaces of the name, and
/// any extension, do not matter. A path in the device namespace (\\.\NUL)
/// counts too: making "nul.txt" a full path gives it that form.
std::string ReservedDeviceName(std::string_view bytes);

/// Whether the path `bytes` (WTF-8, either separator) holds a colon after
/// its drive ("ads.txt:s", "C:\decks\deck.txt:x"): NTFS reads the part
/// after it as the name of a hidden stream of the file before it, so a save
/// would keep the deck where no folder shows it.
bool NamesAStream(std::string_view bytes);

/// The most UTF-16 units a part of a Windows path may hold: no file system
/// Windows writes (NTFS, FAT, exFAT) keeps a longer name, and Windows says
/// "File not found" or "invalid name" for one instead of what is wrong.
inline constexpr std::size_t kWindowsNameLimit = 255;

/// Why `path` cannot name a file on this system: its last part is a device
/// name ("NUL is a device name Windows reserves"), it names a stream
/// (NamesAStream), or one of its parts is
/// longer than kWindowsNameLimit ("its name is 300 characters long, ...").
/// No problem when it may (always none where no names are reserved: a
/// POSIX system says itself that a name is too long).
Problem UnusableNameProblem(const std::filesystem::path& path);

}  // namespace mervick
