#include <algorithm>

#include <mervick/commands/build_command.h>
#include <mervick/deck/counts.h>
#include <mervick/deck/deck_save.h>
#include <mervick/files/locations.h>
#include <mervick/files/native_path.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>
#include <mervick/text/terminal_text.h>
#include <mervick/text/utf8.h>

namespace mervick {
namespace {

bool IsGeneralPermission(std::string_view name) {
    return name == "GlobalMil" || name == "GlobalCov" || name == "GlobalCyb";
}

std::string FieldText(const RefineField& field, const RefineSettings& settings) {
    if (field.flag != nullptr) {
        return settings.*field.flag ? "true" : "false";
    }
    if (field.bound != nullptr) {
        return std::to_string(settings.*field.bound);
    }
    return settings.MaxRarity;
}

bool IsPlain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

/// A byte the terminal would not type back as itself: every byte above
/// 0x7F of a card's text, and those of a path that stand in no UTF-8
/// sequence; `length` is how many bytes from `at` go over as they are.
bool NeedsPrintf(std::string_view argument, std::size_t at, ArgumentText text,
                 std::size_t& length) {
    length = 1;
    if (static_cast<unsigned char>(argument[at]) < 0x80) {
        return false;
    }
    std::uint32_t codePoint = 0;
    length = text == ArgumentText::Path ? Utf8SequenceAt(argument, at, codePoint) : 0;
    if (length == 0) {
        length = 1;
        return true;
    }
    return false;
}

std::string PosixQuoted(std::string_view argument, ArgumentText text) {
    if (!argument.empty() && std::ranges::all_of(argument, IsPlain)) {
        return std::string(argument);
    }
    // Runs of quoted text and runs of printf'd bytes, side by side in one
    // word: 'Zo'"$(printf '\353')"' Tower'.
    std::string quoted;
    std::string run;
    bool printfRun = false;
    const auto endRun = [&] {
        if (!run.empty()) {
            quoted += printfRun ? "\"$(printf '" + run + "')\"" : "'" + run + "'";
        }
        run.clear();
    };
    for (std::size_t at = 0; at < argument.size();) {
        std::size_t length = 1;
        const bool escaped = NeedsPrintf(argument, at, text, length);
        if (escaped != printfRun) {
            endRun();
            printfRun = escaped;
        }
        if (escaped) {
            const auto byte = static_cast<unsigned char>(argument[at]);
            run += '\\';
            run += static_cast<char>('0' + (byte >> 6));
            run += static_cast<char>('0' + ((byte >> 3) & 7));
            run += static_cast<char>('0' + (byte & 7));
        } else if (argument[at] == '\'') {
            run += "'\\''";
        } else {
            run.append(argument.substr(at, length));
        }
        at += length;
    }
    endRun();
    return quoted.empty() ? "''" : quoted;
}

void RefuseLineBreak(std::string_view argument, std::string_view shell) {
    if (argument.find_first_of("\r\n") != std::string_view::npos) {
        throw FormatError(Quoted(argument) + " holds a line break, which a " + std::string(shell) +
                          " command line cannot pass");
    }
}

/// The C runtime's reading of one argument: inside double quotes, a run of
/// backslashes is literal unless a quote follows, when each one is doubled.
std::string RuntimeQuoted(std::string_view argument) {
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string CmdQuoted(std::string_view argument) {
    RefuseLineBreak(argument, "cmd.exe");
    // Every quote escaped too, so cmd never enters a quoted stretch in which
    // its escape character would be taken as it is.
    std::string escaped;
    for (const char c : RuntimeQuoted(argument)) {
        if (std::string_view("^&|<>()%!\"").find(c) != std::string_view::npos) {
            escaped += '^';
        }
        escaped += c;
    }
    return escaped;
}

/// cmd takes its first word for the program, and only a quote it reads as
/// one keeps a space inside that word: the name stands in plain quotes, in
/// which nothing but % and ! is special, and those two stand outside them.
std::string CmdProgram(std::string_view program) {
    RefuseLineBreak(program, "cmd.exe");
    if (program.find('"') != std::string_view::npos) {
        throw FormatError(Quoted(program) +
                          " holds a double quote, which no program's name on Windows holds");
    }
    std::string line;
    bool open = false;
    for (const char c : program) {
        const bool expanded = c == '%' || c == '!';
        if (expanded == open) {
            line += '"';
            open = !open;
        }
        if (expanded) {
            line += '^';
        }
        line += c;
    }
    if (open) {
        line += '"';
    }
    return line;
}

/// The single quotes of PowerShell: ' and U+2018 to U+201B, whose UTF-8
/// is E2 80 98 to E2 80 9B. The length of the one at `at`, or 0.
std::size_t PowerShellQuoteAt(std::string_view text, std::size_t at) {
    if (text[at] == '\'') {
        return 1;
    }
    if (text.substr(at, 2) == "\xE2\x80" && at + 2 < text.size()) {
        const auto last = static_cast<unsigned char>(text[at + 2]);
        return last >= 0x98 && last <= 0x9B ? 3 : 0;
    }
    return 0;
}

std::string PowerShellQuoted(std::string_view argument) {
    RefuseLineBreak(argument, "PowerShell");
    // Windows PowerShell 5.1 puts an argument holding a space in quotes as it
    // is; PowerShell 7.3 escapes it for the C runtime. Only what both hand
    // over alike is written.
    const auto refuse = [&](std::string_view why) {
        throw FormatError(Quoted(argument) + " " + std::string(why) +
                          ", which PowerShell versions pass differently; use the Command "
                          "Prompt line");
    };
    if (argument.empty()) {
        refuse("is empty");
    }
    if (argument.find('"') != std::string_view::npos) {
        refuse("holds a double quote");
    }
    if (argument.back() == '\\' && argument.find_first_of(" \t") != std::string_view::npos) {
        refuse("ends in a backslash after a space");
    }
    const bool word = std::ranges::all_of(argument, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
    if (word) {
        return std::string(argument);
    }
    std::string quoted = "'";
    for (std::size_t at = 0; at < argument.size();) {
        const std::size_t length = PowerShellQuoteAt(argument, at);
        if (length > 0) {
            quoted.append(argument.substr(at, length));  // doubled: read back as one
        }
        const std::size_t step = length > 0 ? length : 1;
        quoted.append(argument.substr(at, step));
        at += step;
    }
    quoted += '\'';
    return quoted;
}

/// A card's text on a Windows command line: its Latin-1 characters.
std::string WindowsText(std::string_view argument, ArgumentText text) {
    return text == ArgumentText::Card ? Latin1ToUtf8(argument) : std::string(argument);
}

}  // namespace

BuildCommand MakeBuildCommand(const BuildChoices& choices, const BuildSource& source) {
    return BuildCommand{
        .program = source.program,
        .cards = source.cards,
        .selection = source.selection,
        .limits = choices.limits,
        .hqText = choices.hqText,
        .settings = source.settings,
        .rules = choices.rules,
        .seed = choices.seed,
        .decks = choices.decks,
        .outDir = choices.outDir.empty() ? std::filesystem::path() : FullPath(choices.outDir),
        .keep = choices.keep};
}

std::vector<CommandShell> OfferedCommandShells() {
    if (kFolderRules == FolderRules::Windows) {
        return {CommandShell::PowerShell, CommandShell::Cmd};
    }
    return {CommandShell::Posix};
}

std::string_view CardTextArgumentHelp(FolderRules rules) {
    // Single-byte text like every other the programs print: \xEB is ë.
    if (rules == FolderRules::Windows) {
        return "CARD NAMES:\n"
               "  --hq, --set and --keep values are typed as letters, and each letter\n"
               "  becomes the card data's Latin-1 byte: --hq \"Zo\xEB\" finds the card Zo\xEB "
               "at any\n"
               "  prompt, in any code page. A character beyond Latin-1 (past U+00FF) is in\n"
               "  no card's name and is a usage error. Paths are taken as typed.\n";
    }
    return "CARD NAMES:\n"
           "  --hq, --set and --keep values are read as the bytes the card data holds,\n"
           "  Latin-1, one byte a letter. In a UTF-8 terminal give a letter beyond\n"
           "  ASCII by its byte in octal, as the window's Copy Build Command does:\n"
           "  --hq \"Zo$(printf '\\353')\" for Zo\xEB. Paths are taken as they are.\n";
}

std::filesystem::path CommandLineProgramIn(const std::filesystem::path& programDirectory) {
    const std::filesystem::path name =
        kFolderRules == FolderRules::Windows ? "mervick-cli.exe" : "mervick-cli";
    // Without its folder the window can only hope the name is on PATH.
    return programDirectory.empty() ? name : FullPath(programDirectory / name);
}

std::vector<std::pair<std::string, std::string>> RefineSetArguments(
    const RefineSettings& settings) {
    std::vector<std::pair<std::string, std::string>> sets;
    RefineSettings reached;
    ResetRefineSettings(reached);
    for (const RefineField& field : RefineFields()) {
        if (IsGeneralPermission(field.name) &&
            FieldText(field, reached) != FieldText(field, settings)) {
            sets.emplace_back(std::string(field.name), FieldText(field, settings));
            ApplyRefineField(reached, field.name, sets.back().second);
        }
    }
    for (const RefineField& field : RefineFields()) {
        if (!IsGeneralPermission(field.name) &&
            FieldText(field, reached) != FieldText(field, settings)) {
            sets.emplace_back(std::string(field.name), FieldText(field, settings));
            ApplyRefineField(reached, field.name, sets.back().second);
        }
    }
    return sets;
}

std::string KeepArgument(const CardEntry& kept) {
    return std::to_string(kept.count) + " " + kept.name;
}

CardEntry ParseKeepArgument(std::string_view value) {
    const std::size_t space = value.find(' ');
    const std::string_view count = value.substr(0, space);
    const auto refused = [value](const std::string& why) {
        return FormatError(Quoted(value) + ": " + why);
    };
    if (count.empty() || count.find_first_not_of("0123456789") != std::string_view::npos) {
        throw refused("a kept card is a count of 1 to " + std::to_string(kHighestLimit) +
                      ", one space and its name (\"3 Drone\")");
    }
    // However many digits: the number stops growing far past the range.
    std::int64_t number = 0;
    for (const char digit : count) {
        number = std::min<std::int64_t>(number * 10 + (digit - '0'), kHighestLimit + 1);
    }
    if (number < 1 || number > kHighestLimit) {
        throw refused("the count " + std::string(count) + " is outside 1.." +
                      std::to_string(kHighestLimit));
    }
    if (space == std::string_view::npos || space + 1 == value.size()) {
        throw refused("no card name after the count");
    }
    const std::string_view name = value.substr(space + 1);
    if (HoldsLineBreak(name)) {
        throw refused("the name holds a line break, which a deck list line cannot hold");
    }
    return CardEntry{static_cast<std::int32_t>(number), std::string(name)};
}

std::vector<CommandArgument> BuildCommandArguments(const BuildCommand& command) {
    if (command.hqText.empty()) {
        throw FormatError("an empty headquarters text cannot be given to --hq");
    }
    if (HoldsLineBreak(command.hqText)) {
        throw FormatError("the headquarters text " + Quoted(command.hqText) +
                          " holds a line break, which --hq refuses");
    }
    std::vector<CommandArgument> arguments{{"build"}};
    if (!command.cards.empty()) {
        arguments.push_back({"--cards=" + PathBytes(command.cards)});
    }
    static constexpr std::array<const char*, 5> kLimits = {
        "--assets=", "--bases=", "--enhancements=", "--interventions=", "--programs="};
    for (const DrawType type : kDrawTypes) {
        arguments.push_back({kLimits[Index(type)] + std::to_string(command.limits[Index(type)])});
    }
    arguments.push_back({"--hq=" + command.hqText, ArgumentText::Card});
    for (const auto& [name, value] : RefineSetArguments(command.settings)) {
        arguments.push_back({"--set=" + name + "=" + value, ArgumentText::Card});
    }
    if (command.rules.maxCopies) {
        arguments.push_back({"--max-copies=" + std::to_string(*command.rules.maxCopies)});
    }
    if (command.rules.startFrom) {
        arguments.push_back({"--start-from=" + PathBytes(command.rules.startFrom->file)});
    }
    for (const CardEntry& kept : command.keep) {
        // What the command line could not give back is refused here, not
        // by the mervick-cli it is pasted into.
        ParseKeepArgument(KeepArgument(kept));
        arguments.push_back({"--keep=" + KeepArgument(kept), ArgumentText::Card});
    }
    arguments.push_back({"--seed=" + std::to_string(command.seed)});
    if (command.decks) {
        arguments.push_back({"--decks=" + std::to_string(*command.decks)});
        if (!command.outDir.empty()) {
            arguments.push_back({"--out-dir=" + PathBytes(command.outDir)});
        }
    }
    const std::string selection = PathBytes(command.selection);
    if (!selection.empty() && selection.front() == '-') {
        arguments.push_back({"--"});
    }
    arguments.push_back({selection});
    return arguments;
}

std::string QuoteArgument(std::string_view argument, CommandShell shell, ArgumentText text) {
    switch (shell) {
        case CommandShell::Posix:
            return PosixQuoted(argument, text);
        case CommandShell::Cmd:
            return CmdQuoted(WindowsText(argument, text));
        case CommandShell::PowerShell:
            return PowerShellQuoted(WindowsText(argument, text));
    }
    return {};
}

std::string BuildCommandLine(const BuildCommand& command, CommandShell shell) {
    const std::string program = PathBytes(command.program);
    std::string line = shell == CommandShell::Cmd ? CmdProgram(program)
                       : shell == CommandShell::PowerShell
                           ? "& " + PowerShellQuoted(program)
                           : PosixQuoted(program, ArgumentText::Path);
    for (const CommandArgument& argument : BuildCommandArguments(command)) {
        line += ' ';
        line += QuoteArgument(argument.bytes, shell, argument.text);
    }
    return line;
}

}  // namespace mervick
