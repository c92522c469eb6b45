/*
 * Turns a build's settings into command arguments, and those into one line quoted for a POSIX
 * shell or for cmd.exe. BuildCommandLine quotes the program and then each raw argument
 * BuildCommandArguments returns, so the arguments must not be quoted before that. Refine settings
 * go through RefineSetArguments, which replays changes onto a reset copy and writes a field only
 * while it still differs. An empty headquarters text, or a line break that cannot be passed on,
 * throws FormatError, and no partial line is returned.
 */
#include <mervick/build_command.h>
#include <mervick/deck_save.h>
#include <mervick/errors.h>
#include <mervick/locations.h>
#include <mervick/messages.h>
#include <mervick/native_path.h>

namespace mervick {
namespace {

// RefineSetArguments writes these fields ahead of the others, so a name added here moves to the
// front of the --set arguments.
bool IsGeneralPermission(std::string_view name) {
    return name == "GlobalMil" || name == "GlobalCov" || name == "GlobalCyb";
}

// Reads the field through whichever member pointer is set, and takes one with neither to be
// MaxRarity, so another kind of field needs its own branch. The text is both what is compared and
// what --set carries.
std::string FieldText(const RefineField& field, const RefineSettings& settings) {
    if (field.flag != nullptr) {
        return settings.*field.flag ? "true" : "false";
    }
    if (field.bound != nullptr) {
        return std::to_string(settings.*field.bound);
    }
    return settings.MaxRarity;
}

// The ranges are ASCII only, so a byte above 0x7F is not plain and gets its argument quoted.
bool IsPlain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

std::string PosixQuoted(std::string_view argument) {
    // An empty argument must come out as '', or it would vanish from the line.
    if (!argument.empty()) {
        bool plain = true;
        for (const char c : argument) {
            plain = plain && IsPlain(c);
        }
        if (plain) {
            return std::string(argument);
        }
    }
    std::string quoted = "'";
    for (const char c : argument) {
        if (c == '\'') {
            // Nothing can be escaped inside single quotes, so this closes the stretch, adds an
            // escaped quote and opens a new one: it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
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
            // Double the run, plus one backslash for the quote itself: one backslash before a
            // quote becomes three.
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

// Two layers, added in the reverse order of their removal: cmd takes off the carets, then the
// runtime reads the quotes. So a&b becomes "a&b", then ^"a^&b^".
std::string CmdQuoted(std::string_view argument) {
    if (argument.find_first_of("\r\n") != std::string_view::npos) {
        throw FormatError(Quoted(argument) +
                          " holds a line break, which a cmd.exe command line cannot pass");
    }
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

}  // namespace

CommandShell NativeCommandShell() {
    return kFolderRules == FolderRules::Windows ? CommandShell::Cmd : CommandShell::Posix;
}

// The pairs are meant to be applied in the order returned, starting from reset settings.
std::vector<std::pair<std::string, std::string>> RefineSetArguments(
    const RefineSettings& settings) {
    std::vector<std::pair<std::string, std::string>> sets;
    RefineSettings reached;
    ResetRefineSettings(reached);
    for (const RefineField& field : RefineFields()) {
        if (IsGeneralPermission(field.name) &&
            FieldText(field, reached) != FieldText(field, settings)) {
            sets.emplace_back(std::string(field.name), FieldText(field, settings));
            // Applied at once, so any other field this changes is compared at its new value from
            // here on.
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

std::vector<std::string> BuildCommandArguments(const BuildCommand& command) {
    if (command.hqText.empty()) {
        throw FormatError("an empty headquarters text cannot be given to --hq");
    }
    if (HoldsLineBreak(command.hqText)) {
        throw FormatError("the headquarters text " + Quoted(command.hqText) +
                          " holds a line break, which --hq refuses");
    }
    std::vector<std::string> arguments{"build"};
    if (!command.cards.empty()) {
        arguments.push_back("--cards=" + PathBytes(command.cards));
    }
    // Indexed by Index(type), so the order here must match DrawType's.
    static constexpr std::array<const char*, 5> kLimits = {
        "--assets=", "--bases=", "--enhancements=", "--interventions=", "--programs="};
    for (const DrawType type : kDrawTypes) {
        arguments.push_back(kLimits[Index(type)] + std::to_string(command.limits[Index(type)]));
    }
    arguments.push_back("--hq=" + command.hqText);
    for (const auto& [name, value] : RefineSetArguments(command.settings)) {
        arguments.push_back("--set=" + name + "=" + value);
    }
    if (command.rules.maxCopies) {
        arguments.push_back("--max-copies=" + std::to_string(*command.rules.maxCopies));
    }
    if (command.rules.startFrom) {
        arguments.push_back("--start-from=" + PathBytes(command.rules.startFrom->file));
    }
    arguments.push_back("--seed=" + std::to_string(command.seed));
    if (command.decks) {
        arguments.push_back("--decks=" + std::to_string(*command.decks));
        // A folder given without a deck count is left out.
        if (!command.outDir.empty()) {
            arguments.push_back("--out-dir=" + PathBytes(command.outDir));
        }
    }
    const std::string selection = PathBytes(command.selection);
    // Without the "--", a selection such as -a.txt would be read as an option.
    if (!selection.empty() && selection.front() == '-') {
        arguments.emplace_back("--");
    }
    arguments.push_back(selection);
    return arguments;
}

std::string QuoteArgument(std::string_view argument, CommandShell shell) {
    return shell == CommandShell::Posix ? PosixQuoted(argument) : CmdQuoted(argument);
}

std::string BuildCommandLine(const BuildCommand& command, CommandShell shell) {
    std::string line = QuoteArgument(command.program, shell);
    for (const std::string& argument : BuildCommandArguments(command)) {
        line += ' ';
        line += QuoteArgument(argument, shell);
    }
    return line;
}

}  // namespace mervick
