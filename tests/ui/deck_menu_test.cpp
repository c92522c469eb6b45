// The main window's Deck menu driven through its handlers with a fake
// desktop: the Rules dialog and its recount, the reset by a load, Build
// Several Decks into a folder, and Copy Build Command, whose line run through
// the built mervick-cli must give the window's deck again.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

#include <mervick/cards/global.h>
#include <mervick/commands/build_command.h>
#include <mervick/deck/deck_state.h>
#include <mervick/files/file_writer.h>
#include <mervick/files/native_path.h>
#include <mervick/selection/deck_list.h>
#include <mervick/selection/selection.h>
#include <mervick/text/messages.h>

#include "DeckRules.h"
#include "Master.h"
#include "SeveralDecks.h"
#include "card_fixtures.h"
#include "display_text.h"
#include "fake_desktop.h"
#include "main_window_fixture.h"
#include "path_text.h"
#include "run_program.h"
#include "spin_edit.h"
#include "widget_lookup.h"

using mervick::testing::DeckListBytes;
using mervick::testing::WriteBytes;
using mervick::ui::SpinEdit;
using mervick::ui::TDeckRulesForm;
using mervick::ui::TMasterForm;
using mervick::ui::TSeveralDecksForm;
using mervick::ui::test::Child;
using mervick::ui::test::FakeDesktop;
using mervick::ui::test::Items;
namespace fs = std::filesystem;

namespace {

std::vector<mervick::tools::CardFields> DeckMenuCards() {
    return mervick::testing::FixtureCards({
        {"Alpha Agent", 'A', "1"},
        {"Beta Bot", 'A', "3"},
        {"Gamma Gun", 'A', "3"},
        {"Home Base", 'B', "1"},
        {"Edge Kit", 'E', "1"},
        {"Sudden Strike", 'I', "1"},
        {"Worm Program", 'P', "1"},
        {"North Tower", 'H', "1"},
        {"South Tower", 'H', "1"},
    });
}

/// The copies of each card a deck holds, read from its lines.
using Copies = std::map<std::string, int>;

Copies CopiesOfLines(const QStringList& lines) {
    Copies copies;
    for (const QString& line : lines) {
        copies[mervick::ui::FromDisplay(line.mid(5))] += line.left(5).trimmed().toInt();
    }
    return copies;
}

Copies CopiesOfFile(const fs::path& file) {
    QStringList lines;
    const QString text = QString::fromLatin1(mervick::testing::ReadFileBytes(file));
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        lines << line.left(tab).leftJustified(5, QLatin1Char(' ')) + line.mid(tab + 1);
    }
    return CopiesOfLines(lines);
}

}  // namespace

class DeckMenuTest final : public QObject, protected mervick::ui::test::MainWindowFixture {
    Q_OBJECT

private:
    SpinEdit& Limit(const char* name) const { return Child<SpinEdit>(*m_form, name); }
    QAction& Action(const char* name) const {
        auto* action = m_form->findChild<QAction*>(QString::fromLatin1(name));
        Q_ASSERT(action != nullptr);
        return *action;
    }
    /// The Deck menu as it opens.
    void OpenDeckMenu() const {
        auto* menu = m_form->findChild<QMenu*>(QStringLiteral("Deck1"));
        Q_ASSERT(menu != nullptr);
        emit menu->aboutToShow();
    }
    QStringList Results() const { return Items(Child<QListView>(*m_form, "ResultList")); }
    /// Deck, Rules with `play` standing in for the player inside the dialog;
    /// the dialog's answer is whether its Ok accepted.
    void Rules(const std::function<bool(TDeckRulesForm&)>& play) {
        m_desktop.onExec = [&](QDialog& dialog) {
            auto& rules = static_cast<TDeckRulesForm&>(dialog);
            m_desktop.dialogResults.push_back(play(rules) ? QDialog::Accepted : QDialog::Rejected);
        };
        m_form->DeckRulesClick();
        m_desktop.onExec = nullptr;
    }
    void SetCap(TDeckRulesForm& rules, const QString& cap) {
        Child<QLineEdit>(rules, "MaxCopies").setText(cap);
    }
    void SeveralDecks(int decks, const QString& folder) {
        m_desktop.onExec = [&](QDialog& dialog) {
            auto& form = static_cast<TSeveralDecksForm&>(dialog);
            form.SetChoice(decks, folder);
            m_desktop.dialogResults.push_back(form.OkButtonClick() ? QDialog::Accepted
                                                                   : QDialog::Rejected);
        };
        m_form->BuildSeveralDecksClick();
        m_desktop.onExec = nullptr;
    }
    std::vector<int> Maxima() const {
        std::vector<int> maxima;
        for (const char* name :
             {"AssetLimit", "BaseLimit", "EnhanceLimit", "IntervenLimit", "ProgramLimit"}) {
            maxima.push_back(Limit(name).maximum());
        }
        return maxima;
    }

private slots:
    void initTestCase() { mervick::ui::test::UseDesignFontAndLocale(); }

    void init() {
        MakeFolders(DeckMenuCards(), "the program");
        WriteBytes(m_decks / "collection.txt", DeckListBytes({{4, "Alpha Agent"},
                                                              {3, "Beta Bot"},
                                                              {2, "Gamma Gun"},
                                                              {3, "Home Base"},
                                                              {2, "Edge Kit"},
                                                              {2, "Sudden Strike"},
                                                              {2, "Worm Program"},
                                                              {1, "North Tower"},
                                                              {1, "South Tower"}}));
        WriteBytes(m_decks / "start.txt", DeckListBytes({{1, "Alpha Agent"}, {1, "North Tower"}}));
        WriteBytes(m_decks / "stranger.txt", DeckListBytes({{1, "Alpha Agent"}, {2, "Zeta Zap"}}));
        OpenWindow();
    }

    void cleanup() {
        m_form.reset();
        QCOMPARE(m_desktop.busyDepth, 0);
    }

    // Between File and Help, each item reached by its own letter, and
    // enabled only when it has something to work on.
    void menuStandsBetweenFileAndHelp() {
        QStringList menus;
        for (QAction* action : m_form->menuBar()->actions()) {
            menus << action->text();
        }
        QCOMPARE(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&Deck"),
                                     QStringLiteral("&Help")}));
        // One row of menus: the client area below keeps its place.
        QCOMPARE(m_form->menuBar()->heightForWidth(TMasterForm::kClientWidth),
                 m_form->menuBar()->sizeHint().height());

        const auto* menu = m_form->findChild<QMenu*>(QStringLiteral("Deck1"));
        QSet<QChar> letters;
        for (QAction* action : menu->actions()) {
            const qsizetype amp = action->text().indexOf(QLatin1Char('&'));
            QVERIFY2(amp >= 0, qPrintable(action->text()));
            letters.insert(action->text().at(amp + 1).toLower());
        }
        QCOMPARE(letters.size(), menu->actions().size());

        // Kept up to date as the window changes, so a screen reader reads
        // the right state before the menu opens.
        QVERIFY(!Action("Rules1").isEnabled());
        QVERIFY(!Action("SeveralDecks1").isEnabled());
        QVERIFY(!Action("CopyBuildCommand1").isEnabled());
        Load("collection.txt");
        QVERIFY(Action("Rules1").isEnabled());
        QVERIFY(!Action("SeveralDecks1").isEnabled());  // no limit set yet
        Limit("AssetLimit").setValue(2);
        QVERIFY(Action("SeveralDecks1").isEnabled());
        QVERIFY(!Action("CopyBuildCommand1").isEnabled());
        m_form->BuildButtonClick();
        QVERIFY(Action("CopyBuildCommand1").isEnabled());
        Load("no such deck.txt");
        QVERIFY(!Action("Rules1").isEnabled());
        QVERIFY(!Action("SeveralDecks1").isEnabled());
        // The last build can still be repeated: its command holds everything.
        QVERIFY(Action("CopyBuildCommand1").isEnabled());
    }

    void rulesOkRecountsEveryLimit() {
        Load("collection.txt");
        QCOMPARE(Maxima(), (std::vector<int>{9, 3, 2, 2, 2}));
        Limit("AssetLimit").setValue(9);
        Limit("BaseLimit").setValue(3);

        // Cancel changes nothing.
        Rules([&](TDeckRulesForm& rules) {
            SetCap(rules, QStringLiteral("1"));
            return false;
        });
        QCOMPARE(Maxima(), (std::vector<int>{9, 3, 2, 2, 2}));

        // A cap of 1: one copy of each card, every type at once.
        Rules([&](TDeckRulesForm& rules) {
            SetCap(rules, QStringLiteral("1"));
            return rules.OkButtonClick();
        });
        QCOMPARE(m_state.rules.maxCopies, std::optional<std::int32_t>(1));
        QCOMPARE(Maxima(), (std::vector<int>{3, 1, 1, 1, 1}));
        QCOMPARE(Limit("AssetLimit").text(), QStringLiteral("3"));
        QCOMPARE(Child<QLineEdit>(*m_form, "TotalBox").text(), QStringLiteral("4"));

        // A start deck counts toward the cap: Alpha Agent gives one more.
        QString shownCap;
        Rules([&](TDeckRulesForm& rules) {
            shownCap = Child<QLineEdit>(rules, "MaxCopies").text();
            SetCap(rules, QStringLiteral("2"));
            m_desktop.openAnswers.push_back(DeckPath("start.txt"));
            rules.BrowseButtonClick();
            return rules.OkButtonClick();
        });
        QCOMPARE(shownCap, QStringLiteral("1"));
        QVERIFY(m_desktop.messages.empty());
        QVERIFY(m_state.rules.startFrom.has_value());
        QCOMPARE(Maxima(), (std::vector<int>{6, 2, 2, 2, 2}));
        // Its headquarters overrides the HQ box, and the window says so.
        QVERIFY(
            Child<QComboBox>(*m_form, "HQBox").toolTip().contains(QStringLiteral("North Tower")));

        // Cleared again, the start deck no longer counts or overrides.
        QString note;
        Rules([&](TDeckRulesForm& rules) {
            note = Child<QLabel>(rules, "HqNote").text();
            rules.ClearButtonClick();
            SetCap(rules, QString());
            return rules.OkButtonClick();
        });
        QVERIFY2(note.contains(QStringLiteral("North Tower")), qPrintable(note));
        QVERIFY(m_state.rules.IsDefault());
        QCOMPARE(Maxima(), (std::vector<int>{9, 3, 2, 2, 2}));
        QVERIFY(Child<QComboBox>(*m_form, "HQBox").toolTip().isEmpty());
    }

    // A rule in force shows without opening Rules: a line below the client
    // area, which keeps its size, and a start deck's headquarters in the HQ
    // box, which takes no choice while the rule stands. Cleared, the window
    // is as it was, the player's HQ choice included.
    void rulesInForceShowInTheWindow_data() {
        QTest::addColumn<QString>("cap");
        QTest::addColumn<bool>("start");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("cap") << QStringLiteral("2") << false
                             << QStringList{QStringLiteral("at most 2 copies of a card")};
        QTest::newRow("cap of one") << QStringLiteral("1") << false
                                    << QStringList{QStringLiteral("at most 1 copy of a card")};
        QTest::newRow("start deck")
            << QString() << true << QStringList{QStringLiteral("starting from 'start.txt'")};
        QTest::newRow("both") << QStringLiteral("3") << true
                              << QStringList{QStringLiteral("at most 3 copies"),
                                             QStringLiteral("'start.txt'")};
    }
    void rulesInForceShowInTheWindow() {
        QFETCH(QString, cap);
        QFETCH(bool, start);
        QFETCH(QStringList, said);
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        Load("collection.txt");
        auto& hq = Child<QComboBox>(*m_form, "HQBox");
        auto& line = Child<QLabel>(*m_form, "RulesLine");
        hq.setCurrentIndex(hq.findText(QStringLiteral("Random")));
        const QSize window = m_form->size();
        const QSize client = m_form->centralWidget()->size();
        QVERIFY(!line.isVisibleTo(m_form.get()));

        Rules([&](TDeckRulesForm& rules) {
            SetCap(rules, cap);
            if (start) {
                m_desktop.openAnswers.push_back(DeckPath("start.txt"));
                rules.BrowseButtonClick();
            }
            return rules.OkButtonClick();
        });
        QVERIFY(m_desktop.messages.empty());
        QVERIFY(line.isVisibleTo(m_form.get()));
        for (const QString& part : said) {
            QVERIFY2(line.text().contains(part), qPrintable(line.text()));
        }
        QCOMPARE(m_form->centralWidget()->size(), client);
        QVERIFY(m_form->height() > window.height());
        QCOMPARE(hq.currentText(),
                 start ? QStringLiteral("North Tower") : QStringLiteral("Random"));
        QCOMPARE(hq.isEnabled(), !start);
        QCOMPARE(hq.toolTip().isEmpty(), !start);
        QCOMPARE(hq.accessibleDescription(), hq.toolTip());

        Rules([&](TDeckRulesForm& rules) {
            rules.ClearButtonClick();
            SetCap(rules, QString());
            return rules.OkButtonClick();
        });
        QVERIFY(!line.isVisibleTo(m_form.get()));
        QCOMPARE(m_form->size(), window);
        QCOMPARE(m_form->centralWidget()->size(), client);
        QCOMPARE(hq.currentText(), QStringLiteral("Random"));
        QVERIFY(hq.isEnabled());
        QVERIFY(hq.toolTip().isEmpty());
        QVERIFY(hq.accessibleDescription().isEmpty());
    }

    // The rules line names the start deck as every message names a file: a
    // name beyond ASCII with its own letters, never replacement characters.
    void rulesLineNamesAStartDeckBeyondAscii() {
        Load("collection.txt");
        const fs::path start = m_decks / mervick::PathFromBytes("Zo\xC3\xAB \xE6\x97\xA5.txt");
        WriteBytes(start, DeckListBytes({{1, "Alpha Agent"}}));
        Rules([&](TDeckRulesForm& rules) {
            m_desktop.openAnswers.push_back(mervick::ui::FromPath(mervick::PathBytes(start)));
            rules.BrowseButtonClick();
            return rules.OkButtonClick();
        });
        QVERIFY(m_desktop.messages.empty());
        const QString line = Child<QLabel>(*m_form, "RulesLine").text();
        QCOMPARE(line,
                 QStringLiteral("Rules: starting from 'Zo\u00EB \u65E5.txt' (Deck > Rules\u2026)"));
    }

    // What the dialog refuses keeps it open and the rules as they were. Each
    // message starts as the window's others do, in a sentence of its own,
    // with core's cause as the detail.
    void rulesRefusals_data() {
        QTest::addColumn<QString>("cap");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("taken");  // Browse took the start deck; Ok refused it
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cause");  // empty: no detail
        QTest::newRow("cap 0") << QStringLiteral("0") << QString() << false
                               << QStringLiteral("Copies of one card: 0 is outside 1..99")
                               << QString();
        QTest::newRow("card not in the selection")
            << QString() << QStringLiteral("stranger.txt") << false
            << QStringLiteral("The deck to start from cannot be used.")
            << QStringLiteral(", line 2: 'Zeta Zap': the card is not in the selection");
        QTest::newRow("above the cap at Ok")
            << QStringLiteral("1") << QStringLiteral("double.txt") << true
            << QStringLiteral("The deck to start from cannot be used.")
            << QStringLiteral("'Alpha Agent': 2 copies in all, above the cap of 1 per card");
        QTest::newRow("no such file") << QString() << QStringLiteral("missing.txt") << false
                                      << QStringLiteral("File '") << QStringLiteral("missing.txt");
    }
    void rulesRefusals() {
        QFETCH(QString, cap);
        QFETCH(QString, start);
        QFETCH(bool, taken);
        QFETCH(QString, text);
        QFETCH(QString, cause);
        Load("collection.txt");
        WriteBytes(m_decks / "double.txt", DeckListBytes({{2, "Alpha Agent"}}));
        bool accepted = true;
        QString chosen;
        Rules([&](TDeckRulesForm& rules) {
            SetCap(rules, cap);
            if (!start.isEmpty()) {
                m_desktop.openAnswers.push_back(DeckPath(start.toLatin1().constData()));
                rules.BrowseButtonClick();
                chosen = Child<QLineEdit>(rules, "StartDeck").text();
            }
            accepted = rules.OkButtonClick();
            return accepted;
        });
        // A bad cap keeps the dialog open; a start deck the selection cannot
        // give is not taken, and Ok goes on without it.
        QCOMPARE(accepted, !start.isEmpty() && !taken);
        QCOMPARE(chosen.isEmpty(), !taken);
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        const FakeDesktop::Message& shown = m_desktop.messages.front();
        QVERIFY2(shown.text.startsWith(text), qPrintable(shown.text));
        if (cause.isEmpty()) {
            QVERIFY2(shown.detail.isEmpty(), qPrintable(shown.detail));
        } else {
            QVERIFY2(shown.detail.contains(cause), qPrintable(shown.detail));
            QVERIFY2(shown.detail.contains(start), qPrintable(shown.detail));
        }
        QVERIFY(!m_state.rules.startFrom);
        QVERIFY(!m_state.rules.maxCopies);
        QCOMPARE(Maxima(), (std::vector<int>{9, 3, 2, 2, 2}));
    }

    // Enter in the dialogs' numbers presses Ok: the typed number is taken,
    // or refused with the dialog left open.
    void enterInTheNumberPressesOk_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("rules, a cap") << QStringLiteral("rules") << QStringLiteral("2") << true;
        QTest::newRow("rules, a cap out of bounds")
            << QStringLiteral("rules") << QStringLiteral("0") << false;
        QTest::newRow("several decks") << QStringLiteral("several") << QStringLiteral("3") << true;
    }
    void enterInTheNumberPressesOk() {
        QFETCH(QString, dialog);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        Load("collection.txt");
        Limit("AssetLimit").setValue(2);
        const fs::path dealt = m_dir->Path() / "dealt";
        fs::create_directory(dealt);
        int result = -1;
        m_desktop.onExec = [&](QDialog& shown) {
            if (dialog == QStringLiteral("several")) {
                Child<QLineEdit>(shown, "DeckFolder")
                    .setText(QString::fromStdString(dealt.string()));
            }
            shown.show();
            QVERIFY(QTest::qWaitForWindowActive(&shown));
            // Where the dialog puts the focus as it opens, the number selected.
            QWidget* field = QApplication::focusWidget();
            QVERIFY(field != nullptr);
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Return);
            result = shown.isVisible() ? -1 : shown.result();
            shown.hide();
            m_desktop.dialogResults.push_back(result == -1 ? QDialog::Rejected : result);
        };
        if (dialog == QStringLiteral("rules")) {
            m_form->DeckRulesClick();
        } else {
            m_form->BuildSeveralDecksClick();
        }
        m_desktop.onExec = nullptr;
        QCOMPARE(result, accepted ? int(QDialog::Accepted) : -1);
        if (dialog == QStringLiteral("rules")) {
            QCOMPARE(m_state.rules.maxCopies,
                     accepted ? std::optional<std::int32_t>(typed.toInt()) : std::nullopt);
            QCOMPARE(m_desktop.messages.size(), std::size_t{accepted ? 0U : 1U});
        } else {
            QVERIFY(fs::exists(dealt / "deck-3.txt"));
            QVERIFY(!fs::exists(dealt / "deck-4.txt"));
        }
    }

    // A load puts the rules back with the refinement settings.
    void loadResetsTheRules() {
        Load("collection.txt");
        Rules([&](TDeckRulesForm& rules) {
            SetCap(rules, QStringLiteral("1"));
            m_desktop.openAnswers.push_back(DeckPath("start.txt"));
            rules.BrowseButtonClick();
            return rules.OkButtonClick();
        });
        QCOMPARE(Maxima(), (std::vector<int>{3, 1, 1, 1, 1}));
        QVERIFY(!Child<QComboBox>(*m_form, "HQBox").toolTip().isEmpty());

        Load("collection.txt");
        QVERIFY(m_state.rules.IsDefault());
        QCOMPARE(Maxima(), (std::vector<int>{9, 3, 2, 2, 2}));
        QVERIFY(Child<QComboBox>(*m_form, "HQBox").toolTip().isEmpty());
        QVERIFY(Child<QComboBox>(*m_form, "HQBox").isEnabled());
        QCOMPARE(Child<QComboBox>(*m_form, "HQBox").currentText(), QStringLiteral("Normal HQ"));
        QVERIFY(!Child<QLabel>(*m_form, "RulesLine").isVisibleTo(m_form.get()));
        QString shown = QStringLiteral("not shown");
        Rules([&](TDeckRulesForm& rules) {
            shown = Child<QLineEdit>(rules, "MaxCopies").text() +
                    Child<QLineEdit>(rules, "StartDeck").text();
            return false;
        });
        QVERIFY2(shown.isEmpty(), qPrintable(shown));

        // A failed load too: nothing of the old rules reaches the next one.
        Rules([&](TDeckRulesForm& rules) {
            SetCap(rules, QStringLiteral("1"));
            return rules.OkButtonClick();
        });
        Load("no such deck.txt");
        QVERIFY(m_state.rules.IsDefault());
    }

    // The build follows the rules, and the copied line repeats it where the
    // player pastes it: it runs the mervick-cli beside the window from a
    // shell whose PATH does not name it, and with --out saves the very file
    // Save Deck saves, byte for byte, from a folder and with a headquarters
    // beyond ASCII too. (The fixture's names sort alike by the locale and by
    // bytes, so the two orders of the lines agree.)
    void copiedCommandRepeatsTheBuild_data() {
        QTest::addColumn<bool>("rules");
        QTest::addColumn<QString>("hq");
        QTest::addColumn<QString>("folder");
        QTest::newRow("settings changed, random HQ")
            << false << QStringLiteral("Random") << QStringLiteral("decks");
        QTest::newRow("cap and start deck")
            << true << QStringLiteral("South Tower") << QStringLiteral("decks");
        QTest::newRow("folder and headquarters beyond ASCII")
            << false << QStringLiteral("Zo\u00EB Tower") << QStringLiteral("Zo\u00EB \u65E5\u672C");
    }
    void copiedCommandRepeatsTheBuild() {
        QFETCH(bool, rules);
        QFETCH(QString, hq);
        QFETCH(QString, folder);
        const fs::path decks = m_dir->Path() / mervick::ui::ToPath(folder);
        if (decks != m_decks) {
            fs::create_directories(decks);
            fs::copy_file(m_decks / "collection.txt", decks / "collection.txt");
        }
        const auto text = [](const fs::path& path) {
            return mervick::ui::FromPath(mervick::PathBytes(path));
        };
        PlaceCliBesideTheWindow(MERVICK_CLI);

        m_desktop.openAnswers.push_back(text(decks / "collection.txt"));
        m_form->OpenButtonClick();
        // A refinement the command line must bring back with --set.
        m_state.settings.AssetMinHp = 2;
        if (rules) {
            Rules([&](TDeckRulesForm& form) {
                SetCap(form, QStringLiteral("1"));
                m_desktop.openAnswers.push_back(DeckPath("start.txt"));
                form.BrowseButtonClick();
                return form.OkButtonClick();
            });
        }
        Limit("AssetLimit").setValue(rules ? 3 : 4);
        Limit("BaseLimit").setValue(1);
        Limit("ProgramLimit").setValue(2);
        Child<QComboBox>(*m_form, "HQBox").setEditText(hq);
        m_form->BuildButtonClick();
        QVERIFY(m_desktop.messages.empty());
        const Copies window = CopiesOfLines(Results());
        if (rules) {
            // The start deck is in, its headquarters in place of the HQ box's,
            // and no card more often than the cap.
            QCOMPARE(window.count("Alpha Agent") ? window.at("Alpha Agent") : 0, 1);
            QCOMPARE(window.count("North Tower") ? window.at("North Tower") : 0, 1);
            QVERIFY(!window.contains("South Tower"));
            QVERIFY(std::ranges::all_of(window, [](const auto& card) { return card.second == 1; }));
        } else {
            QVERIFY(!window.contains("Alpha Agent"));  // filtered out by its HP
        }
        m_desktop.saveAnswers.push_back(text(decks / "window.txt"));
        m_form->SaveButtonClick();
        QVERIFY(m_desktop.messages.empty());

        OpenDeckMenu();
        QVERIFY(Action("CopyBuildCommand1").isEnabled());
        const QRegularExpressionMatch seed =
            QRegularExpression(QStringLiteral("^&Copy Build Command.* \\(seed (\\d+)\\)$"))
                .match(Action("CopyBuildCommand1").text());
        QVERIFY2(seed.hasMatch(), qPrintable(Action("CopyBuildCommand1").text()));
        m_form->CopyBuildCommandClick();
        const QString line = m_desktop.clipboard;
        QVERIFY2(line.contains(QStringLiteral("--seed=") + seed.captured(1)), qPrintable(line));
        const fs::path out = decks / "cli.txt";
#ifdef _WIN32
        // Windows Terminal's PowerShell gets the first line; its quoting is
        // checked against expected lines in the core's tests.
        QVERIFY2(line.startsWith(QStringLiteral("& '") + text(m_program / "mervick-cli.exe") +
                                 QStringLiteral("' build ")),
                 qPrintable(line));
        QCOMPARE(Action("CopyCmdBuildCommand1").text(),
                 QStringLiteral("Copy Build Command for Command &Prompt (seed ") +
                     seed.captured(1) + QLatin1Char(')'));
        m_form->CopyBuildCommand(mervick::CommandShell::Cmd);
        const QString cmdLine = m_desktop.clipboard;
        QVERIFY2(cmdLine.startsWith(QLatin1Char('"') + text(m_program / "mervick-cli.exe") +
                                    QStringLiteral("\" ^\"build^\" ")),
                 qPrintable(cmdLine));
        // As typed at the prompt: /s takes the outer quotes off and leaves
        // the line as it is.
        const wchar_t* comspec = _wgetenv(L"ComSpec");
        const mervick::testing::ProgramRun run = mervick::testing::RunProgram(
            mervick::BytesFromWide(comspec != nullptr ? comspec
                                                      : L"C:\\windows\\system32\\cmd.exe"),
            {"/d", "/s", "/c",
             "\"" + mervick::BytesFromWide(cmdLine.toStdWString()) + " --out " +
                 mervick::QuoteArgument(mervick::PathBytes(out), mervick::CommandShell::Cmd) +
                 "\""},
            {.verbatim = true});
#else
        QVERIFY2(line.startsWith(QLatin1Char('\'') + text(m_program / "mervick-cli") +
                                 QStringLiteral("' build ")),
                 qPrintable(line));
        // The line as a player pastes it into a shell that has never heard
        // of mervick-cli.
        const mervick::testing::ProgramRun run = mervick::testing::RunProgram(
            "/bin/sh", {"-c", line.toStdString() + " --out '" + out.string() + "'"}, {},
            {.environment = {"PATH=/usr/bin:/bin"}, .workingDirectory = m_dir->Path()});
#endif
        QVERIFY2(run.code == 0, (run.err + run.out).c_str());
        QCOMPARE(mervick::testing::ReadFileBytes(out),
                 mervick::testing::ReadFileBytes(decks / "window.txt"));
    }

    void copyBuildCommandWantsABuild() {
        m_form->CopyBuildCommandClick();
        QVERIFY(m_desktop.clipboard.isEmpty());

        Load("collection.txt");
        Limit("AssetLimit").setValue(2);
        Child<QComboBox>(*m_form, "HQBox").setEditText(QString());
        m_form->BuildButtonClick();
        QVERIFY(m_desktop.messages.empty());
        // An empty HQ text is a line of its own in the deck, but no --hq.
        m_form->CopyBuildCommandClick();
        QVERIFY(m_desktop.clipboard.isEmpty());
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});

        // A failed build leaves nothing to repeat.
        Child<QComboBox>(*m_form, "HQBox").setEditText(QStringLiteral("Normal HQ"));
        Limit("AssetLimit").setValue(3);
        m_state.settings.AssetMinHp = 99;  // no asset passes any more
        m_form->BuildButtonClick();
        QCOMPARE(m_desktop.messages.back().text,
                 mervick::ui::ToDisplay(mervick::kBuildProblemMessage));
        OpenDeckMenu();
        QVERIFY(!Action("CopyBuildCommand1").isEnabled());
        QVERIFY2(!Action("CopyBuildCommand1").text().contains(QStringLiteral("seed")),
                 qPrintable(Action("CopyBuildCommand1").text()));
        m_form->CopyBuildCommandClick();
        QVERIFY(m_desktop.clipboard.isEmpty());
    }

    void severalDecksAreSavedWithoutSharingACopy() {
        Load("collection.txt");
        Limit("AssetLimit").setValue(3);
        Limit("BaseLimit").setValue(1);
        const QString folder = QString::fromStdString((m_dir->Path() / "dealt").string());
        fs::create_directory(m_dir->Path() / "dealt");
        SeveralDecks(3, folder);
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QVERIFY2(
            m_desktop.messages[0].text.startsWith(QStringLiteral("Saved 3 decks to '%1' (seed ")
                                                      .arg(QDir::toNativeSeparators(folder))),
            qPrintable(m_desktop.messages[0].text));
        QVERIFY(m_desktop.questions.empty());
        Copies dealt;
        for (const char* name : {"deck-1.txt", "deck-2.txt", "deck-3.txt"}) {
            const Copies deck = CopiesOfFile(m_dir->Path() / "dealt" / name);
            int copies = 0;
            for (const auto& [card, count] : deck) {
                dealt[card] += count;
                copies += count;
            }
            QCOMPARE(copies, 4);
        }
        // 9 assets and 3 bases to deal from: no copy is in two decks.
        QVERIFY(dealt["Alpha Agent"] <= 4 && dealt["Beta Bot"] <= 3 && dealt["Gamma Gun"] <= 2);
        QCOMPARE(dealt["Home Base"], 3);
        QVERIFY(!fs::exists(m_dir->Path() / "dealt" / "deck-4.txt"));

        // Offered again: the last number and folder; the first time the
        // remembered deck folder.
        m_desktop.onExec = [&](QDialog& dialog) {
            QCOMPARE(Child<QSpinBox>(dialog, "DeckCount").value(), 3);
            QCOMPARE(Child<QLineEdit>(dialog, "DeckFolder").text(), folder);
            QCOMPARE(Child<QSpinBox>(dialog, "DeckCount").minimum(), 2);
            QCOMPARE(Child<QSpinBox>(dialog, "DeckCount").maximum(), 99);
        };
        m_form->BuildSeveralDecksClick();
        m_desktop.onExec = nullptr;
    }

    void severalDecksStartInTheDeckFolder() {
        Load("collection.txt");
        Limit("AssetLimit").setValue(1);
        QString offered;
        m_desktop.onExec = [&](QDialog& dialog) {
            offered = Child<QLineEdit>(dialog, "DeckFolder").text();
            // Browse picks another folder.
            m_desktop.folderAnswers.push_back(QStringLiteral("/elsewhere"));
            static_cast<TSeveralDecksForm&>(dialog).BrowseButtonClick();
            QCOMPARE(Child<QLineEdit>(dialog, "DeckFolder").text(), QStringLiteral("/elsewhere"));
        };
        m_form->BuildSeveralDecksClick();
        m_desktop.onExec = nullptr;
        QCOMPARE(QDir::cleanPath(offered),
                 QDir::cleanPath(QString::fromStdString(m_decks.string())));
        QCOMPARE(QDir::cleanPath(m_desktop.folderRequests.at(0)), QDir::cleanPath(offered));
    }

    void severalDecksNeverReplaceWithoutAsking() {
        Load("collection.txt");
        Limit("AssetLimit").setValue(2);
        const fs::path dealt = m_dir->Path() / "dealt";
        fs::create_directory(dealt);
        WriteBytes(dealt / "deck-2.txt", "keep me");
        const QString folder = QString::fromStdString(dealt.string());

        // No: nothing is written at all.
        SeveralDecks(2, folder);
        QCOMPARE(m_desktop.questions.size(), std::size_t{1});
        QVERIFY2(m_desktop.questions[0].contains(QStringLiteral("deck-2.txt")),
                 qPrintable(m_desktop.questions[0]));
        QVERIFY(!m_desktop.questions[0].contains(QStringLiteral("deck-1.txt")));
        QCOMPARE(mervick::testing::ReadFileBytes(dealt / "deck-2.txt"), std::string("keep me"));
        QVERIFY(!fs::exists(dealt / "deck-1.txt"));
        QVERIFY(m_desktop.messages.empty());

        // Yes: both written.
        m_desktop.questionAnswers.push_back(true);
        SeveralDecks(2, folder);
        QCOMPARE(m_desktop.questions.size(), std::size_t{2});
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QVERIFY(mervick::testing::ReadFileBytes(dealt / "deck-2.txt") != "keep me");
        QVERIFY(fs::exists(dealt / "deck-1.txt"));
    }

    // The decks are built, and every file there judged, before anything is
    // asked: a selection that cannot fill them all is said at once, naming
    // the deck and the type in the message itself, and no question is put
    // about files that then would not be written.
    void severalDecksThatRunOutAskNothingAndSaveNothing_data() {
        QTest::addColumn<int>("decks");
        QTest::addColumn<int>("filesThere");
        QTest::newRow("one deck too many, empty folder") << 4 << 0;
        QTest::newRow("99 decks, deck-1.txt to deck-5.txt there") << 99 << 5;
    }
    void severalDecksThatRunOutAskNothingAndSaveNothing() {
        QFETCH(int, decks);
        QFETCH(int, filesThere);
        Load("collection.txt");
        Limit("AssetLimit").setValue(3);
        const fs::path dealt = m_dir->Path() / "dealt";
        fs::create_directory(dealt);
        for (int deck = 1; deck <= filesThere; ++deck) {
            WriteBytes(dealt / ("deck-" + std::to_string(deck) + ".txt"), "keep me");
        }
        // 9 assets deal three decks of 3, not four.
        SeveralDecks(decks, QString::fromStdString(dealt.string()));
        QVERIFY(m_desktop.questions.empty());
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QCOMPARE(
            m_desktop.messages[0].text,
            QStringLiteral("Deck 4 of %1 ran out of asset cards. No deck was saved.").arg(decks));
        QVERIFY2(m_desktop.messages[0].detail.contains(
                     QStringLiteral("deck 4 of %1: no asset left to draw").arg(decks)),
                 qPrintable(m_desktop.messages[0].detail));
        QCOMPARE(static_cast<int>(
                     std::distance(fs::directory_iterator(dealt), fs::directory_iterator())),
                 filesThere);
        for (const auto& entry : fs::directory_iterator(dealt)) {
            QCOMPARE(mervick::testing::ReadFileBytes(entry.path()), std::string("keep me"));
        }

        // A dialog without a folder is not accepted.
        m_desktop.messages.clear();
        SeveralDecks(2, QString());
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QVERIFY(m_desktop.questions.empty());
    }

    // A file there that even a Yes would not let the save replace is said
    // before the question, and nothing is written.
    void severalDecksRefuseBeforeAsking() {
#ifdef _WIN32
        QSKIP("a FIFO");
#else
        Load("collection.txt");
        Limit("AssetLimit").setValue(2);
        const fs::path dealt = m_dir->Path() / "dealt";
        fs::create_directory(dealt);
        WriteBytes(dealt / "deck-1.txt", "keep me");
        QCOMPARE(::mkfifo((dealt / "deck-2.txt").c_str(), 0666), 0);
        m_desktop.questionAnswers.push_back(true);
        SeveralDecks(2, QString::fromStdString(dealt.string()));
        QVERIFY(m_desktop.questions.empty());
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QVERIFY2(m_desktop.messages[0].text.contains(
                     QStringLiteral("deck-2.txt': it is there and is not a plain file")),
                 qPrintable(m_desktop.messages[0].text));
        QCOMPARE(mervick::testing::ReadFileBytes(dealt / "deck-1.txt"), std::string("keep me"));
        QVERIFY(fs::is_fifo(dealt / "deck-2.txt"));
#endif
    }

    // After several decks, Copy Build Command repeats them, not the single
    // build before: its seed, shown in the report and on the item, and how
    // many decks went where. Run through mervick-cli, the line deals the
    // same decks into the same files.
    void copiedCommandRepeatsSeveralDecks() {
        Load("collection.txt");
        Limit("AssetLimit").setValue(2);
        Limit("BaseLimit").setValue(1);
        m_form->BuildButtonClick();
        QVERIFY(m_desktop.messages.empty());
        const QString single = Action("CopyBuildCommand1").text();

        const fs::path dealt = m_dir->Path() / "dealt";
        fs::create_directory(dealt);
        const QString folder = QString::fromStdString(dealt.string());
        SeveralDecks(3, folder);
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        const QRegularExpressionMatch reported =
            QRegularExpression(QStringLiteral("^Saved 3 decks to '(.*)' \\(seed (\\d+)\\)\\.$"))
                .match(m_desktop.messages[0].text);
        QVERIFY2(reported.hasMatch(), qPrintable(m_desktop.messages[0].text));
        QCOMPARE(reported.captured(1), QDir::toNativeSeparators(folder));
        OpenDeckMenu();
        // "&Copy Build Command", for one shell or another on Windows.
        const QString item = Action("CopyBuildCommand1").text();
        QVERIFY2(item.startsWith(QStringLiteral("&Copy Build Command")) &&
                     item.endsWith(QStringLiteral(" (seed %1)").arg(reported.captured(2))),
                 qPrintable(item));
        m_form->CopyBuildCommandClick();
        const QString line = m_desktop.clipboard;
        // Each shell quotes the arguments its own way.
        QVERIFY2(QRegularExpression(
                     QStringLiteral("--seed=%1\\W+--decks=3\\W").arg(reported.captured(2)))
                     .match(line)
                     .hasMatch(),
                 qPrintable(line + QStringLiteral(" / ") + single));
        QVERIFY2(line.contains(QStringLiteral("--out-dir=")), qPrintable(line));
#ifndef _WIN32
        std::vector<Copies> saved;
        for (const char* name : {"deck-1.txt", "deck-2.txt", "deck-3.txt"}) {
            saved.push_back(CopiesOfFile(dealt / name));
            fs::remove(dealt / name);
        }
        // The line names the mervick-cli beside the window; no PATH helps.
        PlaceCliBesideTheWindow(MERVICK_CLI);
        const mervick::testing::ProgramRun run = mervick::testing::RunProgram(
            "/bin/sh", {"-c", "PATH=/usr/bin:/bin; export PATH; " + line.toStdString()});
        QVERIFY2(run.code == 0, run.err.c_str());
        for (std::size_t i = 0; i < saved.size(); ++i) {
            QCOMPARE(CopiesOfFile(dealt / ("deck-" + std::to_string(i + 1) + ".txt")), saved[i]);
        }
#endif
    }

    // Every control of the two dialogs can be reached from the keyboard and
    // has a name a screen reader can say.
    void dialogsAreReachableAndNamed() {
        Load("collection.txt");
        Limit("AssetLimit").setValue(1);
        std::vector<QDialog*> dialogs;
        m_desktop.onExec = [&](QDialog& dialog) { dialogs.push_back(&dialog); };
        m_form->DeckRulesClick();
        m_form->BuildSeveralDecksClick();
        m_desktop.onExec = nullptr;
        QCOMPARE(dialogs.size(), std::size_t{2});
        for (QDialog* dialog : dialogs) {
            QSet<QChar> letters;
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->text().contains(QLatin1Char('&'))) {
                    QVERIFY2(label->buddy() != nullptr, qPrintable(label->text()));
                    letters.insert(label->text().at(label->text().indexOf('&') + 1).toLower());
                }
            }
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                const qsizetype amp = button->text().indexOf(QLatin1Char('&'));
                QVERIFY2(amp >= 0, qPrintable(button->text()));
                const QChar letter = button->text().at(amp + 1).toLower();
                QVERIFY2(!letters.contains(letter), qPrintable(button->text()));
                letters.insert(letter);
            }
            for (QWidget* control : dialog->findChildren<QWidget*>()) {
                if ((qobject_cast<QLineEdit*>(control) != nullptr && control->parent() == dialog) ||
                    qobject_cast<QSpinBox*>(control) != nullptr) {
                    QVERIFY2(!control->accessibleName().isEmpty(),
                             qPrintable(control->objectName()));
                }
            }
        }
    }
};

QTEST_MAIN(DeckMenuTest)
#include "deck_menu_test.moc"
