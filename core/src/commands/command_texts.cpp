/*
 * Builds wording for saved decks, the replace question, the copy-command captions and the line of
 * active deck rules. Each function works from its arguments alone and returns a new string, so
 * calls need no order.
 */
#include <string_view>

#include <mervick/commands/command_texts.h>
#include <mervick/files/system_error.h>
#include <mervick/text/messages.h>

namespace mervick {

namespace {

/// An ellipsis, beyond the single bytes of a message: as wide text.
constexpr std::string_view kEllipsis = "\x0E\xE2\x80\xA6\x0F";

}  // namespace

std::string SavedDecksMessage(std::size_t count, const std::filesystem::path& folder) {
    return "Saved " + std::to_string(count) + " decks to " + QuotedPath(folder);
}

std::string ReplaceDecksQuestion(const std::vector<std::filesystem::path>& existing,
                                 const std::filesystem::path& folder) {
    std::string names;
    // The separator goes before every name but the first, so two files read "a.txt, b.txt already
    // exist in" and the folder.
    for (const std::filesystem::path& path : existing) {
        names += (names.empty() ? "" : ", ") + PathForMessage(path.filename());
    }
    const bool one = existing.size() == 1;
    return names + (one ? " already exists in " : " already exist in ") + QuotedPath(folder) +
           (one ? ". Replace it?" : ". Replace them?");
}

std::string CopyBuildCommandCaption(CommandShell shell, std::optional<std::uint32_t> seed) {
    std::string caption = shell == CommandShell::Posix ? "&Copy Build Command"
                          : shell == CommandShell::PowerShell
                              ? "&Copy Build Command for PowerShell"
                              : "Copy Build Command for Command &Prompt";
    // Tests whether a seed is present, not its value, so a seed of 0 still gets its note.
    return seed ? caption + SeedNote(*seed) : caption;
}

// Returns an empty string when neither rule is set. A limit of 1 reads "at most 1 copy of a card";
// with a start file too, a semicolon joins the two parts.
std::string RulesInForceLine(const DeckRules& rules) {
    std::string parts;
    if (rules.maxCopies) {
        parts = "at most " + std::to_string(*rules.maxCopies) +
                (*rules.maxCopies == 1 ? " copy" : " copies") + " of a card";
    }
    if (rules.startFrom) {
        parts += (parts.empty() ? "" : "; ") + std::string("starting from ") +
                 QuotedPath(rules.startFrom->file.filename());
    }
    return parts.empty() ? std::string()
                         : "Rules: " + parts + " (Deck > Rules" + std::string(kEllipsis) + ")";
}

}  // namespace mervick
