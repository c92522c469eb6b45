// Windows' reserved device names, tested as the rule on bytes wherever the
// tests run; tests/windows/ checks that the writer and the input refuse them.

#include <gtest/gtest.h>
#include <string>

#include <mervick/files/device_names.h>
#include <mervick/files/native_path.h>

namespace {

using mervick::ReservedDeviceName;

TEST(ReservedDeviceName, NamesTheDeviceWindowsWouldOpen) {
    struct Case {
        const char* path;
        std::string device;
    };
    const Case cases[] = {
        // Any case, any extension, trailing dots and spaces, in any folder.
        {"nul.txt", "NUL"},
        {"Nul.TxT", "NUL"},
        {"con.txt", "CON"},
        {"com1.txt", "COM1"},
        {"PRN", "PRN"},
        {"aux.deck.txt", "AUX"},
        {"LpT9", "LPT9"},
        {"nul.", "NUL"},
        {"nul. . ", "NUL"},
        {"nul ", "NUL"},
        {"con  .txt", "CON"},
        {"com9:stream", "COM9"},
        {"C:\\Users\\ann\\Decks\\nul.txt", "NUL"},
        {"C:/Users/ann/Decks/Aux", "AUX"},
        {"C:nul.txt", "NUL"},
        {"\\\\server\\share\\con.txt", "CON"},
        {"\\\\?\\C:\\Decks\\com1", "COM1"},
        // The superscript digits, as Latin-1 in the message.
        {"COM\xC2\xB9.txt", "COM\xB9"},
        {"lpt\xC2\xB3", "LPT\xB3"},
        {"com0.txt", "COM0"},
        {"LPT0", "LPT0"},
        // Names that only look like devices.
        {"null.txt", ""},
        {"console.txt", ""},
        {"com10.txt", ""},
        {"lpt", ""},
        {"com\xC2\xB4", ""},
        {" nul.txt", ""},
        {"_con", ""},
        {"deck.nul", ""},
        {"nul\\deck.txt", ""},
        {"C:\\Decks\\nul\\", ""},
        {"", ""},
        // A full path of "con.txt" is the device namespace's.
        {"\\\\.\\con", "CON"},
        {"//./COM1", "COM1"},
        {"\\\\.\\CONOUT$", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReservedDeviceName(c.path), c.device) << c.path;
    }
}

std::string Repeated(const std::string& text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

TEST(NamesAStream, AColonAfterTheDriveNamesAStream) {
    struct Case {
        const char* path;
        bool stream;
    };
    const Case cases[] = {
        {"ads.txt:s", true},
        {"C:\\Decks\\deck.txt:hidden:$DATA", true},
        {"C:deck.txt:s", true},
        {"\\\\?\\C:\\Decks\\deck.txt:s", true},
        {"decks:old\\deck.txt", true},
        {"C:\\Decks\\deck.txt", false},
        {"C:deck.txt", false},
        {"c:/decks/deck.txt", false},
        {"\\\\?\\C:\\Decks\\deck.txt", false},
        {"\\\\.\\C:\\deck.txt", false},
        {"\\\\server\\share\\deck.txt", false},
        {"deck.txt", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mervick::NamesAStream(c.path), c.stream) << c.path;
    }
}

TEST(UnusableNameProblem, OnlyWhereTheSystemReservesTheNames) {
    const std::string limit = " characters long, more than the 255 a name may have on Windows";
    const std::string deep = Repeated("/" + std::string(199, 'd'), 20);  // 4000 characters
    struct Case {
        std::string path;
        std::string onWindows;  ///< on POSIX every problem is the system's own to tell
    };
    const Case cases[] = {
        {"Nul.TxT", "NUL is a device name Windows reserves"},
        {"ads.txt:s",
         "a colon makes it a hidden stream of another file on Windows, not a file of "
         "its own"},
        {"deck.txt", ""},
        {"decks/" + std::string(255, 'n'), ""},
        {"decks/" + std::string(256, 'n'), "its name is 256" + limit},
        {std::string(300, 'f') + "/deck.txt",
         "the folder name '" + std::string(300, 'f') + "' is 300" + limit},
        // Each part counts, not the whole path.
        {deep, ""},
        // UTF-16 units: a character beyond the first 65536 takes two.
        {Repeated("\xc3\xa9", 255), ""},
        {Repeated("\xf0\x9f\x83\x8f", 128), "its name is 256" + limit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 40));
        // A POSIX folder may hold a file named nul.txt like any other.
        EXPECT_EQ(mervick::UnusableNameProblem(mervick::PathFromBytes(c.path)).text(),
                  mervick::kDeviceNamesReserved ? c.onWindows : "");
    }
}

}  // namespace
