#pragma once
// The main window over a scratch program folder and a deck folder, with a
// fake desktop: what every test program of the main window starts from.
// A QtTest class derives from QObject and then from MainWindowFixture, and
// calls MakeFolders, writes what it needs and calls OpenWindow in its init().

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QListView>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <mervick/cards/global.h>
#include <mervick/commands/build_command.h>
#include <mervick/deck/deck_state.h>
#include <mervick/files/file_writer.h>
#include <mervick/files/native_path.h>
#include <mervick/refine/refine_vars.h>

#include "Master.h"
#include "card_fixtures.h"
#include "fake_desktop.h"
#include "refine_dialog.h"
#include "run_program.h"
#include "spin_edit.h"
#include "widget_lookup.h"

namespace mervick::ui::test {

/// The main window tests' card data: three assets (one named in markup), a
/// base, an enhancement, an intervention, a program and a headquarters;
/// Alpha Agent's Hp is `alphaHp`.
inline std::vector<tools::CardFields> MainWindowCards(const std::string& alphaHp = "1") {
    return testing::FixtureCards({{"Alpha Agent", 'A', alphaHp},
                                  {"beta Bot", 'A'},
                                  {"<b>Bold</b>", 'A'},
                                  {"Home Base", 'B'},
                                  {"Edge Kit", 'E'},
                                  {"Sudden Strike", 'I'},
                                  {"Worm Program", 'P'},
                                  {"North Tower", 'H'}});
}

/// The rows of a list as it shows them.
inline QStringList Items(const QListView& list) {
    QStringList items;
    for (int i = 0; i < list.model()->rowCount(); ++i) {
        items << list.model()->index(i, 0).data().toString();
    }
    return items;
}

/// The design's font and an English locale, for a test program's
/// initTestCase().
inline void UseDesignFontAndLocale() {
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

/// A refinement dialog whose Ok runs `accept` on the settings.
class StubRefineDialog final : public RefineDialog {
public:
    explicit StubRefineDialog(RefineSettings& settings) : m_settings(settings) {}
    std::function<void(RefineSettings&)> accept;
    int shown = 0;
    void FormShow() override { ++shown; }
    void Button1Click() override {
        if (accept) {
            accept(m_settings);
        }
    }
    void Button3Click() override {}

private:
    RefineSettings& m_settings;
};

class MainWindowFixture {
protected:
    std::unique_ptr<testing::ScratchDir> m_dir;
    std::filesystem::path m_program;  // the program directory, with CardStat.Dat
    std::filesystem::path m_decks;    // another folder, with the deck lists
    Global m_global;
    DeckState m_state;
    RefineSettings& m_settings = m_state.settings;  // the settings the dialogs edit
    FakeDesktop m_desktop;
    std::unique_ptr<TMasterForm> m_form;

    /// A new scratch folder holding `programFolder` with `cards` as its
    /// CardStat.Dat, and an empty "decks".
    void MakeFolders(const std::vector<tools::CardFields>& cards,
                     const char* programFolder = "program") {
        m_dir = std::make_unique<testing::ScratchDir>();
        m_program = m_dir->Path() / programFolder;
        m_decks = m_dir->Path() / "decks";
        std::filesystem::create_directories(m_program);
        std::filesystem::create_directories(m_decks);
        ReplaceFile(m_program / "CardStat.Dat", tools::CardDataBytes(cards));
    }
    /// A fresh desktop and state, and the window over them.
    void OpenWindow() {
        m_desktop = FakeDesktop{};
        m_state = DeckState{};
        CreateForm();
    }
    void CreateForm() {
        m_form =
            std::make_unique<TMasterForm>(m_global, m_state, m_desktop, m_program.string() + "/");
    }
    /// The main window tests' deck lists in the deck folder.
    void WriteMainWindowDeckLists() const {
        using testing::DeckListBytes;
        using testing::WriteBytes;
        WriteBytes(m_decks / "full.txt", DeckListBytes({{3, "Alpha Agent"},
                                                        {2, "beta Bot"},
                                                        {1, "<b>Bold</b>"},
                                                        {2, "Home Base"},
                                                        {2, "Edge Kit"},
                                                        {1, "Sudden Strike"},
                                                        {2, "Worm Program"},
                                                        {1, "North Tower"},
                                                        {4, "No Such Card"}}));
        WriteBytes(
            m_decks / "nobases.txt",
            DeckListBytes(
                {{3, "Alpha Agent"}, {1, "Edge Kit"}, {1, "Sudden Strike"}, {1, "Worm Program"}}));
        WriteBytes(m_decks / "noprograms.txt", DeckListBytes({{3, "Alpha Agent"}}));
        // Malformed on purpose, so written by hand.
        WriteBytes(m_decks / "bad.txt", "1\tAlpha Agent\r\nxx\tbeta Bot\r\n");
        WriteBytes(m_decks / "blank.txt", "1\tAlpha Agent\r\n\r\n2\tbeta Bot\r\n");
    }
    /// MainWindowCards with one more headquarters, named `name`.
    void UseCardsWithHeadquarters(const std::string& name) {
        std::vector<tools::CardFields> cards = MainWindowCards();
        tools::CardFields hqCard = cards.front();
        hqCard.name = name;
        hqCard.cardType = 'H';
        cards.push_back(hqCard);
        tools::SortForLookup(cards);
        ReplaceFile(m_program / "CardStat.Dat", tools::CardDataBytes(cards));
    }

    /// The built mervick-cli in the window's program folder, where the
    /// installed and the portable program find it beside themselves.
    void PlaceCliBesideTheWindow(const std::filesystem::path& cli) const {
#ifdef _WIN32
        // With the runtime DLLs it loads from its own folder.
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(cli.parent_path())) {
            const std::string name = entry.path().filename().string();
            if (entry.path() == cli || (name.starts_with("lib") && name.ends_with(".dll"))) {
                std::filesystem::copy_file(entry.path(), m_program / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
#else
        std::filesystem::create_symlink(cli, m_program / "mervick-cli");
#endif
    }
    /// The line Copy Build Command gives, run as a player pastes it into a
    /// shell that has never heard of mervick-cli (on Windows the Command
    /// Prompt's line, as typed at the prompt), with the deck sent to `out`.
    testing::ProgramRun RunCopiedBuildCommand(const std::filesystem::path& out) {
#ifdef _WIN32
        m_form->CopyBuildCommand(CommandShell::Cmd);
        const wchar_t* comspec = _wgetenv(L"ComSpec");
        // /s takes the outer quotes off and leaves the line as it is.
        return testing::RunProgram(
            BytesFromWide(comspec != nullptr ? comspec : L"C:\\windows\\system32\\cmd.exe"),
            {"/d", "/s", "/c",
             "\"" + BytesFromWide(m_desktop.clipboard.toStdWString()) + " --out " +
                 QuoteArgument(PathBytes(out), CommandShell::Cmd) + "\""},
            {.verbatim = true});
#else
        m_form->CopyBuildCommandClick();
        return testing::RunProgram(
            "/bin/sh", {"-c", m_desktop.clipboard.toStdString() + " --out '" + out.string() + "'"},
            {}, {.environment = {"PATH=/usr/bin:/bin"}, .workingDirectory = m_dir->Path()});
#endif
    }
    SpinEdit* LimitEdit(const char* name) const {
        return &Child<SpinEdit>(*m_form, name);
    }
    QString DeckPath(const char* name) const {
        return QString::fromStdString((m_decks / name).string());
    }
    /// File, Load Selection, with the open dialog answering `deck`.
    void Load(const char* deck) {
        m_desktop.openAnswers.push_back(DeckPath(deck));
        m_form->OpenButtonClick();
    }
    bool Enabled(const char* name) const {
        return Child<QWidget>(*m_form, name).isEnabled();
    }
    /// A menu item of the window, by its object name.
    QAction& Action(const char* name) const {
        auto* action = m_form->findChild<QAction*>(QString::fromLatin1(name));
        Q_ASSERT(action != nullptr);
        return *action;
    }
};

}  // namespace mervick::ui::test
