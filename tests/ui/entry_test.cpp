// The window as an installed program (the player's settings and card data
// folders), a selection handed over from outside the open dialog (the
// command line, a drop), and the accessible names of every form.

#include <card_fixtures.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <mervick/cards/global.h>
#include <mervick/deck/deck_state.h>
#include <mervick/files/locations.h>
#include <mervick/settings/ini_file.h>

#include "About.h"
#include "Master.h"
#include "accessible_names.h"
#include "fake_desktop.h"
#include "help_viewer.h"
#include "refine_forms.h"

using mervick::ui::TMasterForm;
using mervick::ui::test::FakeDesktop;
namespace fs = std::filesystem;
using mervick::testing::WriteBytes;

namespace {

QStringList Items(const QListView* list) {
    QStringList items;
    for (int i = 0; i < list->model()->rowCount(); ++i) {
        items << list->model()->index(i, 0).data().toString();
    }
    return items;
}

/// The program's folder below the player's folders ("Mervick" on Windows).
const std::string kUser(mervick::kUserFolderName);

/// A folder name that is not UTF-8: Latin-1 "é".
const std::string kNotUtf8 =
    "D\xE9"
    "cks";

// fromStdString() decodes UTF-8, so a path through kNotUtf8 would not survive this call. The test
// for that folder passes only m_root here and keeps the rest as a path or as native bytes.
QString Text(const fs::path& path) {
    return QString::fromStdString(path.string());
}

}  // namespace

// Every test works on a fresh temporary tree from init() and lays out its files before
// CreateForm() builds the window on them. It then drives the window through its handlers or
// through Qt events, and reads the outcome from child widgets, from the settings file on disk and
// from the records in m_desktop. QtTest uses one object for all tests, and m_state is the one
// thing the window is built on that is not renewed between them.
class EntryTest final : public QObject {
    Q_OBJECT

private:
    // Owns the tree on disk: replacing it in init() deletes the tree of the test before.
    std::unique_ptr<QTemporaryDir> m_dir;
    fs::path m_root;
    fs::path m_program;  // the program directory, with the sample card data
    fs::path m_decks;
    std::unique_ptr<mervick::Global> m_global;
    mervick::DeckState m_state;
    FakeDesktop m_desktop;
    // Declared last so that it is destroyed first, while the global, state and desktop it was
    // built on still exist.
    std::unique_ptr<TMasterForm> m_form;

    void CreateForm() {
        // The old window has to go before the Global it was built on is replaced.
        m_form.reset();
        m_global = std::make_unique<mervick::Global>();
        // Assigned in place, this empties every queue and record. Answers and `documents` must
        // therefore be set after CreateForm(), while messages from the window's constructor are
        // still there to check.
        m_desktop = FakeDesktop{};
        m_form = std::make_unique<TMasterForm>(*m_global, m_state, m_desktop, m_program);
    }
    // The lists and buttons are found by object name, so the form must keep the names used here.
    QStringList CardList() const {
        return Items(m_form->findChild<QListView*>(QStringLiteral("CardList")));
    }
    bool LoadEnabled() const {
        return m_form->findChild<QPushButton*>(QStringLiteral("OpenButton"))->isEnabled();
    }
    // The marker sits beside the sample card data. Each test that needs it writes it before
    // CreateForm(), so that the window already finds it while it is being built.
    void MarkInstalled() const { WriteBytes(m_program / "mervick.installed", "installed\n"); }

private slots:
    // QtTest calls this before every test and every data row, so a settings file written by one
    // row cannot satisfy a check in the next.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_root = fs::path(m_dir->path().toStdString());
        m_program = m_root / "program";
        m_decks = m_root / "decks";
        fs::create_directories(m_program);
        fs::create_directories(m_decks);
        // The sample data holds only "Sample Agent", and the player's own data, where a test
        // writes it, only "Own Agent". The deck list names both with different counts, so the line
        // that loads tells which data was read: "2    Sample Agent" or "3    Own Agent".
        mervick::testing::WriteCardData(m_program / "CardStat.Dat",
                                        {mervick::testing::PassingCard("Sample Agent")});
        WriteBytes(m_decks / "both.txt",
                   mervick::testing::DeckListBytes({{2, "Sample Agent"}, {3, "Own Agent"}}));
        // The line starts with "xx" where a count is expected, which makes the whole file invalid.
        WriteBytes(m_decks / "bad.txt", "xx\tSample Agent\r\n");
        // The player's folders now lie inside the temporary tree, so the real ones of whoever runs
        // the tests stay out of it. They are named but not created: a folder that exists later was
        // made by the test or by the program.
        qputenv("HOME", QFile::encodeName(Text(m_root / "home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(Text(m_root / "config")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(Text(m_root / "data")));
#ifdef Q_OS_WIN
        // Windows looks in these variables instead. They lead to the same two folders, so the
        // expectations below hold on both systems.
        qputenv("APPDATA", Text(m_root / "config").toUtf8());
        qputenv("LOCALAPPDATA", Text(m_root / "data").toUtf8());
#endif
    }

    // Runs after a failed test too. The window closes before its files go, and remove_all()
    // accepts a folder that was never made, so no test needs a case of its own.
    void cleanup() {
        m_form.reset();
        // QTemporaryDir names files through QString and cannot remove this one.
        fs::remove_all(m_root / kNotUtf8);
        // Each busy cursor set must have been taken back: one left on would leave the depth at 1.
        QCOMPARE(m_desktop.busyDepth, 0);
    }

    // The player's own card data is there but the marker is not, so only the program's folder may
    // count.
    void portableIgnoresThePlayersFolders() {
        fs::create_directories(m_root / "data" / kUser);
        mervick::testing::WriteCardData(m_root / "data" / kUser / "CardStat.Dat",
                                        {mervick::testing::PassingCard("Own Agent")});
        CreateForm();
        QVERIFY(m_form->OpenSelectionFile(Text(m_decks / "both.txt")));
        QCOMPARE(CardList(), QStringList{QStringLiteral("2    Sample Agent")});
        QCOMPARE(m_form->SettingsFile(), m_program / "KESTRIN.INI");
        QVERIFY(fs::exists(m_program / "KESTRIN.INI"));
        // init() did not create this folder, so its absence shows that nothing was written there.
        QVERIFY(!fs::exists(m_root / "config"));
    }

    void installedUsesThePlayersFolders() {
        MarkInstalled();
        fs::create_directories(m_root / "data" / kUser);
        mervick::testing::WriteCardData(m_root / "data" / kUser / "CardStat.Dat",
                                        {mervick::testing::PassingCard("Own Agent")});
        CreateForm();
        QVERIFY(m_desktop.messages.empty());

        // One answer for two clicks: the first loads the file, the second finds the queue empty
        // and counts as cancelled.
        m_desktop.openAnswers.push_back(Text(m_decks / "both.txt"));
        m_form->OpenButtonClick();
        QVERIFY(m_desktop.messages.empty());
        QCOMPARE(CardList(), QStringList{QStringLiteral("3    Own Agent")});

        // The folder is remembered, and offered again, with the system's separators.
        const fs::path settings = m_root / "config" / kUser / "KESTRIN.INI";
        QCOMPARE(m_form->SettingsFile(), settings);
        // Appending an empty name to a path adds the final separator: "/x/decks" becomes
        // "/x/decks/", the form in which the folder is stored.
        QCOMPARE(mervick::ReadIniString(settings, mervick::kDirectoriesSection,
                                        mervick::kDeckDirectoryKey, ""),
                 QDir::toNativeSeparators(Text(fs::absolute(m_decks) / "")).toStdString());
        QVERIFY(!fs::exists(m_program / "KESTRIN.INI"));

        // The next Load Selection starts in the remembered folder.
        m_form->OpenButtonClick();
        // The fake records a request before it answers, so even a cancelled dialog shows where it
        // started.
        QCOMPARE(m_desktop.openRequests.back().folder,
                 QDir::toNativeSeparators(Text(fs::absolute(m_decks) / "")));
    }

    void installedFallsBackToTheSample() {
        MarkInstalled();
        CreateForm();
        QVERIFY(m_desktop.messages.empty());
        QVERIFY(m_form->OpenSelectionFile(Text(m_decks / "both.txt")));
        QCOMPARE(CardList(), QStringList{QStringLiteral("2    Sample Agent")});
        // Only the card data falls back to the program's folder; the settings still go to the
        // player's, which the program had to create.
        QVERIFY(fs::exists(m_root / "config" / kUser / "KESTRIN.INI"));
    }

    void installedWithoutAnyCardData() {
        MarkInstalled();
        // With the sample gone and no data of the player's, neither place has any cards.
        fs::remove(m_program / "CardStat.Dat");
        CreateForm();
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QCOMPARE(m_desktop.messages[0].text, QString::fromLatin1(mervick::kMissingCardDataMessage));
        QVERIFY(!LoadEnabled());
        // Neither the command line nor a drop loads while Load Selection is off.
        QVERIFY(!m_form->OpenSelectionFile(Text(m_decks / "both.txt")));
        QVERIFY(CardList().isEmpty());
        // Still the one message from start-up: the refused load adds none.
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
    }

    // A Windows Start-menu shortcut starts the program in Program Files: there
    // an installed program's first dialogs start in the player's documents,
    // then in the remembered deck folder. Portable, and on Linux, the
    // platform's choice stays.
    void firstDialogFolders_data() {
        QTest::addColumn<bool>("installed");
        QTest::newRow("portable") << false;
        QTest::newRow("installed") << true;
    }
    void firstDialogFolders() {
        QFETCH(bool, installed);
        if (installed) {
            MarkInstalled();
        }
        CreateForm();
        m_desktop.documents = Text(m_root / "Documents");
#ifdef Q_OS_WIN
        const bool away = installed;
#else
        const bool away = false;
#endif
        m_form->OpenButtonClick();  // cancelled
        // An empty folder leaves the choice to the platform.
        QCOMPARE(m_desktop.openRequests.back().folder, away ? m_desktop.documents : QString());
        m_form->SaveButtonClick();
        QCOMPARE(m_desktop.saveFolders.back(), away ? m_desktop.documents : QString());

        // This load remembers the deck folder. From here on Load Selection starts there on every
        // system, but the save dialog only where `away` is true.
        QVERIFY(m_form->OpenSelectionFile(Text(m_decks / "both.txt")));
        const QString decks = QDir::toNativeSeparators(Text(fs::absolute(m_decks) / ""));
        m_form->OpenButtonClick();
        QCOMPARE(m_desktop.openRequests.back().folder, decks);
        m_form->SaveButtonClick();
        QCOMPARE(m_desktop.saveFolders.back(), away ? decks : QString());

        // After a save the dialog stays where the player left it.
        m_desktop.saveAnswers.push_back(Text(m_decks / "saved.txt"));
        // The first click takes the queued name and saves; the second is cancelled and only
        // records its folder.
        m_form->SaveButtonClick();
        m_form->SaveButtonClick();
        QCOMPARE(m_desktop.saveFolders.back(), QString());
    }

    void aRelativeNameFailsWithTheFullPath() {
        CreateForm();
        const QString before = QDir::currentPath();
        QDir::setCurrent(Text(m_decks));
        m_form->OpenSelectionFile(QStringLiteral("bad.txt"));
        // Restored before any check, because a failing QCOMPARE returns at once and would leave
        // the process in a folder about to be deleted.
        QDir::setCurrent(before);
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QCOMPARE(m_desktop.messages[0].text,
                 QStringLiteral("File '") +
                     QDir::toNativeSeparators(Text(fs::absolute(m_decks) / "bad.txt")) +
                     QStringLiteral("' is not a valid deck file."));
        // A load that fails leaves no settings file behind.
        QVERIFY(!fs::exists(m_program / "KESTRIN.INI"));
    }

    void aDroppedDeckListLoads_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("web");
        QTest::addColumn<bool>("loads");
        QTest::newRow("one deck list") << 1 << false << true;
        QTest::newRow("two files") << 2 << false << false;
        QTest::newRow("a web address") << 0 << true << false;
    }

    void aDroppedDeckListLoads() {
        QFETCH(int, files);
        QFETCH(bool, web);
        QFETCH(bool, loads);
        // Zero files give an empty list, so the web row carries the web address alone. The
        // two-file row repeats one valid deck list, so the number of files is the only reason to
        // refuse it.
        QList<QUrl> urls(files, QUrl::fromLocalFile(Text(m_decks / "both.txt")));
        if (web) {
            urls << QUrl(QStringLiteral("https://example.org/deck.txt"));
        }
        CreateForm();
        // The events keep a pointer to this object, so it must outlive both.
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_form.get(), &enter);
        QCOMPARE(enter.isAccepted(), loads);
        // Sent even when the enter event was refused, so the drop handler has to turn the data
        // down by itself.
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_form.get(), &drop);
        QCOMPARE(CardList().isEmpty(), !loads);
        QCOMPARE(fs::exists(m_program / "KESTRIN.INI"), loads);
    }

#ifndef Q_OS_WIN  // a Windows name is UTF-16 and cannot hold the byte
    // A drop names its file by URL; a byte that is not UTF-8 reaches it only
    // percent-encoded ("%E9"), as a file manager sends it in its uri-list.
    // The load reads that very file, and a message shows the byte as the
    // command line program shows it.
    void aDroppedNameThatIsNotUtf8Loads_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("loads");
        QTest::newRow("a deck list") << "both.txt" << true;
        QTest::newRow("a bad deck list") << "bad.txt" << false;
    }
    void aDroppedNameThatIsNotUtf8Loads() {
        QFETCH(QString, file);
        QFETCH(bool, loads);
        const fs::path folder = m_root / kNotUtf8;
        fs::create_directories(folder);
        fs::copy_file(m_decks / file.toStdString(), folder / file.toStdString());
        CreateForm();
        QMimeData data;
        // Written as raw bytes because a QString path could not carry the byte. Slashes stay
        // unencoded: "/D\xE9cks/both.txt" is sent as "/D%E9cks/both.txt".
        data.setData(QStringLiteral("text/uri-list"),
                     "file://" +
                         QByteArray::fromStdString((folder / file.toStdString()).native())
                             .toPercentEncoding("/") +
                         "\r\n");
        // Confirms that Qt reads the list as one URL, so a later failure lies with the window and
        // not with this data.
        QCOMPARE(data.urls().size(), 1);
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_form.get(), &enter);
        // The bad deck list is accepted here too: its contents matter only once it is dropped.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_form.get(), &drop);
        if (loads) {
            QVERIFY(m_desktop.messages.empty());
            QCOMPARE(CardList(), QStringList{QStringLiteral("2    Sample Agent")});
            // Compared as native bytes, so the settings must hold the original byte and not a
            // replacement character.
            QCOMPARE(mervick::ReadIniString(m_program / "KESTRIN.INI", mervick::kDirectoriesSection,
                                            mervick::kDeckDirectoryKey, ""),
                     (folder / "").native());
        } else {
            // The message spells the byte as the four characters \xE9.
            QCOMPARE(m_desktop.messages.size(), std::size_t{1});
            QCOMPARE(m_desktop.messages[0].text,
                     QStringLiteral("File '") + Text(m_root) +
                         QStringLiteral("/D\\xE9cks/bad.txt' is not a valid deck file."));
        }
    }
#endif

    void everyNamedControlExists() {
        CreateForm();
        // Lives on the stack although the window is its parent. It is destroyed first, at the end
        // of the test, and so leaves the parent's children before the window could delete it.
        mervick::ui::TAboutForm about(m_desktop, m_form.get());
        mervick::ui::RefineForms refine =
            mervick::ui::CreateRefineForms(m_state.settings, m_desktop, m_form.get());
        // The help file does not exist; the viewer's controls must be there all the same.
        mervick::ui::HelpViewer help(m_desktop, {QStringLiteral("/nonexistent/Mervick.hlp")});
        const std::vector<QWidget*> forms = {
            m_form.get(),        &about,         refine.base,
            refine.general,      refine.asset,   refine.enhancement,
            refine.intervention, refine.program, &help};
        for (QWidget* form : forms) {
            // The list holds the names that found no control. The failure message puts the form's
            // class before them, since the loop stops at the first form that fails.
            const QStringList missing = mervick::ui::NameControls(*form);
            QVERIFY2(missing.isEmpty(),
                     qPrintable(QString::fromLatin1(form->metaObject()->className()) +
                                QStringLiteral(": ") + missing.join(u',')));
        }
        // An empty list above does not show that the texts arrived, so one name is read back from
        // the main window and one from a refine form.
        QCOMPARE(m_form->findChild<QWidget*>(QStringLiteral("AssetLimit"))->accessibleName(),
                 QStringLiteral("Assets limit"));
        QCOMPARE(refine.asset->findChild<QWidget*>(QStringLiteral("MaxCa"))->accessibleName(),
                 QStringLiteral("Maximum cyber affinity"));
    }
};

// Creates the QApplication that the widgets need and runs the private slots. The class is defined
// in a source file, so its moc output is included below.
QTEST_MAIN(EntryTest)
#include "entry_test.moc"
