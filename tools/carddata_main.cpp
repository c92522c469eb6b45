// mervick-carddata: turns the readable card table into the card data file.

#include <CLI/CLI.hpp>
#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include <mervick/files/command_line.h>
#include <mervick/files/file_io.h>
#include <mervick/files/file_writer.h>
#include <mervick/files/native_path.h>
#include <mervick/files/system_error.h>
#include <mervick/text/messages.h>
#include <mervick/text/terminal_text.h>

#include "card_writer.h"

namespace {

// Takes a table path and an output path, reads the whole table into memory, sorts the cards and
// passes the encoded bytes to one replacing write. Reading, sorting and encoding all finish before
// ReplaceFile is called, so a table that fails in any of them leaves an existing output file as it
// was. The exit code is 0 for success, help and version, 2 for a usage error and 1 for a failure
// after parsing. The text below is the help text; it repeats by hand the column names of
// kTableColumns, so a change to one needs the same change in the other.
constexpr const char* kDescription = R"(Writes a card data file (CardStat.Dat) from a card table.

The table is tab-separated text. Its first row names the columns, in any order:
  Name, Rarity, CardType, Hp, Firepower, Armor, Stealth, Perception, CyberAffinity,
  MilitaryCost, CovertCost, CyberopsCost, MilitaryProduced, CovertProduced, CyberopsProduced
Every further row is one card (blank rows are skipped):
  Name              up to 45 characters, each name once
  Rarity, CardType  one character each (C U R V; A B E H I P)
  Hp, Firepower, Armor, CyberAffinity, MilitaryCost, CovertCost, CyberopsCost
                    up to 2 characters, stored as written (blank stays blank)
  Stealth, Perception
                    one character, or blank
  MilitaryProduced, CovertProduced, CyberopsProduced
                    blank when the card produces nothing of that resource, otherwise
                    one character stored as it stands (for instance Y)
The records are sorted by name in byte order, so deck lists sorted the same way are
looked up in one pass. Bytes no field uses are zero.)";

}  // namespace

int main(int argc, char** argv) {
    mervick::UseStandardStreamsAsBytes();
    std::vector<std::string> arguments = mervick::CommandLineArguments(argc, argv);
    // These pointers lead into the strings of `arguments`, which must therefore stay alive and
    // unchanged until parsing is over.
    std::vector<char*> pointers;
    for (std::string& argument : arguments) {
        pointers.push_back(argument.data());
    }
    // From here argc and argv describe the converted arguments. Unlike the array main receives,
    // this one has no closing null pointer, so only argc marks its end.
    argc = static_cast<int>(pointers.size());
    argv = pointers.data();
    CLI::App app{kDescription, "mervick-carddata"};
    app.set_version_flag("--version", std::string(mervick::kVersionText));
    std::string input;
    std::string output;
    // Options are --name everywhere; on Windows "/x" stays a path.
    app.allow_windows_style_options(false);
    app.add_option("table", input, "The card table (.tsv) to read")
        ->required()
        ->check(CLI::Validator(
            [](const std::string& table) {
                // With an error code to fill, exists() returns false instead of throwing when a
                // path cannot be examined, so that case gets the same message. An empty string
                // tells CLI11 that the value is accepted.
                std::error_code error;
                return std::filesystem::exists(mervick::PathFromBytes(table), error)
                           ? std::string()
                           : "File does not exist: " + table;
            },
            "FILE"));
    app.add_option("output", output, "The card data file to write")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Help and usage errors name the files as given: cleaned like every
        // other line, so a name cannot steer the terminal.
        std::ostringstream out;
        // CLI11 also throws for --help and --version; exit() writes their text to the first stream
        // and error text to the second.
        std::ostringstream err;
        const int code = app.exit(error, out, err);
        std::cout << mervick::ForTerminalLines(out.str());
        std::cerr << mervick::ForTerminalLines(err.str());
        // CLI11 has a separate code for each kind of error, for instance 106 for a missing
        // required argument; they all become 2 here.
        return code == 0 ? 0 : 2;  // a usage error, as mervick-cli says it
    }

    try {
        mervick::InputStream in(mervick::PathFromBytes(input));
        std::vector<mervick::tools::CardFields> cards = mervick::tools::ReadCardTable(in, input);
        mervick::tools::SortForLookup(cards);
        mervick::ReplaceFile(mervick::PathFromBytes(output), mervick::tools::CardDataBytes(cards));
        // The count is of cards, not lines: a header, two cards and a blank row give "Wrote 2
        // cards".
        std::cout << mervick::MessageToUtf8("Wrote " + std::to_string(cards.size()) + " cards to " +
                                            mervick::PathForMessage(mervick::PathFromBytes(output)))
                  << '\n';
        return 0;
    } catch (const std::exception& error) {
        std::cerr << mervick::MessageToUtf8(std::string("mervick-carddata: ") + error.what())
                  << '\n';
        return 1;
    }
}
