// The start-up sequence: the application, the main window, the dialogs, the
// event loop. Everything lives for the whole run and is owned here.

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <mervick/cards/global.h>
#include <mervick/deck/deck_state.h>
#include <mervick/files/locations.h>
#include <mervick/files/native_path.h>
#include <mervick/files/program_paths.h>
#include <mervick/files/system_error.h>
#include <mervick/selection/selection.h>
#include <mervick/text/errors.h>
#include <mervick/text/messages.h>
#include <mervick/text/terminal_text.h>
#include <mervick/text/text_to_integer.h>

#include "About.h"
#include "Master.h"
#include "classic_font.h"
#include "display_text.h"
#include "parent_console.h"
#include "qt_desktop.h"
#include "refine_forms.h"

namespace {

constexpr const char* kUsage = "Usage: mervick [OPTION]... [SELECTION]\n";

constexpr const char* kHelp = R"(Zelvane Mervick: random deck builder for the Zelvane card game.

Load a selection (a deck list of cards to draw from), set how many assets,
bases, enhancements, interventions and programs the new deck holds, refine
each card type, build the deck and save it as a deck list again.

  SELECTION                 a deck list file to load at start, as Load Selection
                            loads it (the folder is remembered the same way)
  --screenshot FILE.png     self-check: load --selection, set --limits, build,
                            write a picture of the window to FILE.png and quit
  --selection DECK.txt      the selection of a --screenshot run
  --limits A,B,E,I,P        the five limits of a --screenshot run
  -h, --help                show this help and exit
  -v, --version             show the version and exit

Qt's own options (-platform, -style, ...) are accepted as well.

)";

/// --help and --version are answered before the application exists: they
/// need no display. Everything after "--" is a file name.
std::optional<int> AnswerWithoutWindow(int argc, char* argv[]) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            break;
        }
        if (argument == "-h" || argument == "--help") {
            std::FILE* out = mervick::app::ConsoleOutput();
            std::fputs(kUsage, out);
            std::fputs(kHelp, out);
            std::fputs(mervick::FileLocationsHelp(mervick::HelpFor::Window).c_str(), out);
            return 0;
        }
        if (argument == "-v" || argument == "--version") {
            std::fputs((std::string(mervick::kVersionText) + "\n").c_str(),
                       mervick::app::ConsoleOutput());
            return 0;
        }
    }
    return std::nullopt;
}

/// What the command line asks for. A SELECTION argument is loaded as Load
/// Selection loads a chosen file. --screenshot is a self-check for the smoke
/// test and the documentation picture: once the window is shown, load a
/// selection, set the limits, build, grab the window into a PNG file and quit.
/// The file names are the arguments' bytes (native_path.h).
struct CommandLine final {
    bool takeScreenshot = false;
    std::filesystem::path openFile;  // the SELECTION argument, loaded as Load Selection would
    std::filesystem::path outputFile;
    std::filesystem::path selectionFile;
    std::array<std::int32_t, 5> limits{};
};

/// A command line the window cannot run: its message is the whole answer,
/// shown on the console with exit status 2.
class ArgumentError final : public mervick::Error {
public:
    using mervick::Error::Error;
};

/// The arguments Qt left after taking its own (-platform, -style, ...), as
/// bytes. On POSIX they are argv as Qt left it: QApplication::arguments()
/// decodes them as text, and a name that is not UTF-8 would lose its bytes.
/// On Windows Qt reads the wide command line itself; its names are UTF-16
/// and become the program's WTF-8 bytes whole.
std::vector<std::string> ArgumentBytes(int argc, char* argv[]) {
    std::vector<std::string> arguments;
#ifdef Q_OS_WIN
    (void)argc;
    (void)argv;
    for (const QString& argument : QApplication::arguments()) {
        arguments.push_back(mervick::PathBytes(std::filesystem::path(argument.toStdWString())));
    }
#else
    arguments.assign(argv, argv + argc);
#endif
    return arguments;
}

/// A name for Qt's own file functions (the screenshot's picture).
QString FileNameText(const std::filesystem::path& path) {
#ifdef Q_OS_WIN
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine run;
    bool filesOnly = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        const bool option = !filesOnly && argument.starts_with('-');
        if (!filesOnly && argument == "--") {
            filesOnly = true;
        } else if (!option && run.openFile.empty()) {
            run.openFile = mervick::PathFromBytes(argument);
        } else if (argument == "--screenshot" && hasValue) {
            run.outputFile = mervick::PathFromBytes(arguments[++i]);
            run.takeScreenshot = true;
        } else if (argument == "--selection" && hasValue) {
            run.selectionFile = mervick::PathFromBytes(arguments[++i]);
        } else if (argument == "--limits" && hasValue) {
            const QStringList parts =
                QString::fromStdString(arguments[++i]).split(QLatin1Char(','));
            if (parts.size() != 5) {
                throw ArgumentError(
                    "--limits takes five numbers: "
                    "assets,bases,enhancements,interventions,programs");
            }
            for (qsizetype k = 0; k < 5; ++k) {
                const auto value = mervick::TryTextToInteger(parts[k].toStdString());
                if (!value) {
                    throw ArgumentError("not a whole number in --limits: " +
                                        mervick::Quoted(parts[k].toStdString()));
                }
                run.limits[static_cast<std::size_t>(k)] = *value;
            }
        } else {
            throw ArgumentError("unknown argument: " + mervick::EscapeControlBytes(argument) +
                                "\n" + std::string(kUsage) +
                                "Try 'mervick --help' for more information.");
        }
    }
    return run;
}

/// The program's own folder as the system's bytes: a folder name that is no
/// valid text in the locale's encoding would not survive a trip through
/// QString. Empty when the system will not tell it: the start-up check then
/// reports the card data file missing.
std::filesystem::path ProgramDirectoryOrNone() {
    try {
        return mervick::ProgramDirectory();
    } catch (const std::exception&) {
        return {};
    }
}

/// The --screenshot self-check, run once the window shows: load the
/// selection, set the limits, build when any limit asks for a card, write
/// the window's picture and quit. `result` becomes 1 when the picture could
/// not be written.
void QueueScreenshot(mervick::ui::TMasterForm& master, const CommandLine& run, int& result) {
    QTimer::singleShot(0, &master, [&master, &run, &result] {
        if (!run.selectionFile.empty()) {
            master.LoadSelectionFile(run.selectionFile);
        }
        for (const mervick::DrawType type : mervick::kDrawTypes) {
            master.Limit(type).SetValue(run.limits[mervick::Index(type)]);
        }
        if (std::any_of(run.limits.begin(), run.limits.end(),
                        [](std::int32_t limit) { return limit > 0; })) {
            master.BuildButtonClick();
        }
        if (!master.grab().save(FileNameText(run.outputFile), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n",
                         mervick::MessageToUtf8(mervick::PathForMessage(run.outputFile)).c_str());
            result = 1;
        }
        QApplication::quit();
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    if (const std::optional<int> answered = AnswerWithoutWindow(argc, argv)) {
        return *answered;
    }
    mervick::ui::UseWholePixelScales();
    QApplication application(argc, argv);
    QApplication::setApplicationName(mervick::ui::ToDisplay(mervick::kProgramTitle));
    // No display name: Qt would append it to every other window's caption
    // ("About Mervick — Zelvane Mervick"); each window sets its own caption.

    std::optional<CommandLine> commandLine;
    try {
        commandLine = ParseCommandLine(ArgumentBytes(argc, argv));
    } catch (const ArgumentError& error) {
        std::fprintf(mervick::app::ConsoleError(), "%s\n", error.what());
        return 2;
    }

    const std::filesystem::path programDirectory = ProgramDirectoryOrNone();

    mervick::Global global;
    mervick::DeckState state;
    mervick::ui::QtDesktop desktop;
    desktop.setUnattended(commandLine->takeScreenshot);

    mervick::ui::TMasterForm master(global, state, desktop, programDirectory);

    // The dialogs are made when first shown, so the window does not wait for
    // them; declared after the window, so they go before it at the end.
    std::optional<mervick::ui::TAboutForm> about;
    master.MakeAboutDialogOnFirstUse([&] { return &about.emplace(desktop, &master); });
    std::optional<mervick::ui::RefineForms> refineForms;
    master.MakeRefineDialogsOnFirstUse([&] {
        const mervick::ui::RefineForms& forms =
            refineForms.emplace(state.settings, desktop, &master);
        return mervick::ui::RefineDialogs{.base = forms.base.data(),
                                          .general = forms.general.data(),
                                          .asset = forms.asset.data(),
                                          .enhancement = forms.enhancement.data(),
                                          .intervention = forms.intervention.data(),
                                          .program = forms.program.data()};
    });

    master.show();

    if (!commandLine->openFile.empty()) {
        // After the window shows, so a message of the load has it as parent.
        QTimer::singleShot(0, &master, [&] { master.OpenSelectionFile(commandLine->openFile); });
    }

    int screenshotResult = 0;
    if (commandLine->takeScreenshot) {
        QueueScreenshot(master, *commandLine, screenshotResult);
    }

    const int result = QApplication::exec();
    if (screenshotResult == 0 && desktop.unattendedMessages() > 0) {
        screenshotResult = 1;  // a message on stderr is a failed self-check
    }
    return screenshotResult != 0 ? screenshotResult : result;
}
