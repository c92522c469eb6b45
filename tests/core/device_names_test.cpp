// Windows' reserved device names, tested as the rule on bytes wherever the
// tests run; tests/windows/ checks that the writer and the input refuse them.

#include <gtest/gtest.h>
#include <string>

#include <mervick/device_names.h>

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
        // Names that only look like devices.
        {"null.txt", ""},
        {"console.txt", ""},
        {"com0.txt", ""},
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

TEST(ReservedNameProblem, OnlyWhereTheSystemReservesTheNames) {
    const std::string problem = mervick::ReservedNameProblem("Nul.TxT");
    if (mervick::kDeviceNamesReserved) {
        EXPECT_EQ(problem, "NUL is a device name Windows reserves");
    } else {
        // A POSIX folder may hold a file named nul.txt like any other.
        EXPECT_EQ(problem, "");
    }
    EXPECT_EQ(mervick::ReservedNameProblem("deck.txt"), "");
}

}  // namespace
