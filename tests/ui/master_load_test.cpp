// The main window's Load Selection: what a load shows, a cancelled and a
// failed load, lists of a million lines, and the settings file it writes.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "Master.h"
#ifdef __linux__
#include <sys/resource.h>
#endif

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>
#include <QProgressDialog>
#include <QTest>
#include <QTimer>

#include <mervick/cards/global.h>
#include <mervick/commands/commands.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/deck_list.h>
#include <mervick/selection/selection.h>
#include <mervick/settings/ini_file.h>
#include <mervick/text/messages.h>

#include "card_fixtures.h"
#include "display_text.h"
#include "main_window_fixture.h"
#include "memory_bounds.h"

using mervick::DrawType;
using mervick::testing::WriteBytes;
using namespace mervick::ui::test;  // the shared helpers of these tests
namespace fs = std::filesystem;

namespace {

/// This process's peak resident memory in KiB; 0 where it is not known.
long PeakKiB() {
#ifdef Q_OS_LINUX
    rusage usage{};
    return ::getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
#else
    return 0;
#endif
}

}  // namespace

class MasterLoadTest final : public QObject, protected mervick::ui::test::MainWindowFixture {
    Q_OBJECT

private:
    /// The core's own load of `deck`, without a window, in milliseconds (at
    /// least 1): the yardstick for the window's load of the same file in
    /// the same run, which a busy or instrumented machine slows alike.
    qint64 CoreLoadMs(const char* deck) {
        mervick::RefineSettings settings;
        QElapsedTimer clock;
        clock.start();
        const mervick::LoadedSelection loaded =
            mervick::LoadSelectionFile(m_decks / deck, settings, m_global);
        const qint64 elapsed = clock.elapsed();
        if (loaded.cardList.Size() == 0) {
            qFatal("the core loaded nothing of %s", deck);
        }
        return std::max<qint64>(elapsed, 1);
    }
    /// How many times the core's own load the window's may take: the core
    /// reads the file and looks every line up; the window only puts a view
    /// over what it returned. A widget item or a text measured per line
    /// takes several times the core's work.
    static constexpr qint64 kWindowLoadTimesCore = 3;

private slots:
    void initTestCase() { mervick::ui::test::UseDesignFontAndLocale(); }

    void init() {
        MakeFolders(MainWindowCards());
        WriteMainWindowDeckLists();
        OpenWindow();
    }

    void cleanup() {
        m_form.reset();
        QCOMPARE(m_desktop.busyDepth, 0);  // every busy cursor was restored
    }

    void successfulLoad() {
        Load("full.txt");
        QVERIFY(m_desktop.messages.empty());
        QCOMPARE(m_desktop.openRequests.size(), std::size_t{1});
        QCOMPARE(m_desktop.openRequests[0].folder, QString());  // no settings file yet
        QCOMPARE(m_desktop.openRequests[0].fileName, QStringLiteral("*.txt"));

        // The window shows exactly what the core reads from the file.
        mervick::Global global;
        QVERIFY(global.StartupCheck(m_program.string() + "/"));
        mervick::InputStream in = mervick::OpenDeckListFile(m_decks / "full.txt");
        mervick::DeckListReader reader(in, "full.txt");
        mervick::Selection selection;
        mervick::DeckLineList cardList;
        mervick::HqChoices hq;
        mervick::CardData cards(global);
        mervick::LoadSelection(reader, cards, selection, cardList, hq);
        QStringList expectedCards;
        for (const std::string& line : cardList.Texts()) {
            expectedCards << mervick::ui::ToDisplay(line);
        }
        QCOMPARE(Items(Child<QListView>(*m_form, "CardList")), expectedCards);
        QVERIFY(expectedCards.contains(QStringLiteral("1    <b>Bold</b>")));
        auto* hqBox = &Child<QComboBox>(*m_form, "HQBox");
        QStringList hqItems;
        for (int i = 0; i < hqBox->count(); ++i) {
            hqItems << hqBox->itemText(i);
        }
        QVERIFY(hqItems.contains(QStringLiteral("North Tower")));
        QCOMPARE(hqItems.size(), static_cast<qsizetype>(hq.items.size()));
        QCOMPARE(hqBox->currentText(), mervick::ui::ToDisplay(hq.text));
        QVERIFY(hqBox->isEnabled());

        // Counts as maxima; every type has copies, so everything is enabled.
        const std::vector<std::pair<const char*, int>> maxima = {{"AssetLimit", 6},
                                                                 {"BaseLimit", 2},
                                                                 {"EnhanceLimit", 2},
                                                                 {"IntervenLimit", 1},
                                                                 {"ProgramLimit", 2}};
        for (const auto& [name, maximum] : maxima) {
            QCOMPARE(LimitEdit(name)->maximum(), maximum);
            QVERIFY2(LimitEdit(name)->isEnabled(), name);
        }
        for (const char* name : {"GlobalRefine", "AssetRefine", "BaseRefine", "EnhanceRefine",
                                 "IntervenRefine", "ProgramRefine"}) {
            QVERIFY2(Enabled(name), name);
        }
        QCOMPARE(m_settings.MaxRarity, std::string(mervick::kVeryRare));  // reset by the load
        QCOMPARE(Child<QLineEdit>(*m_form, "TotalBox").text(), QStringLiteral("0"));
        QVERIFY(!Enabled("BuildButton"));
        QVERIFY(!Enabled("SaveButton"));

        // The folder is remembered with its separator and offered next time.
        // (On Windows the system's full form, with backslashes.)
        const std::string remembered = (std::filesystem::absolute(m_decks) / "").string();
        QCOMPARE(
            mervick::ReadIniString(m_program / "KESTRIN.INI", "DIRECTORIES", "Deck Directory", ""),
            remembered);
        m_form->OpenButtonClick();  // cancelled
        QCOMPARE(m_desktop.openRequests.back().folder, QString::fromStdString(remembered));
    }

    void cancelledLoadChangesNothing() {
        Load("full.txt");
        LimitEdit("AssetLimit")->setValue(2);
        m_form->BuildButtonClick();
        const QStringList cards = Items(Child<QListView>(*m_form, "CardList"));
        const QStringList result = Items(Child<QListView>(*m_form, "ResultList"));
        m_form->OpenButtonClick();  // the queue is empty: cancelled
        QCOMPARE(Items(Child<QListView>(*m_form, "CardList")), cards);
        QCOMPARE(Items(Child<QListView>(*m_form, "ResultList")), result);
        QCOMPARE(LimitEdit("AssetLimit")->text(), QStringLiteral("2"));
        QVERIFY(Enabled("SaveButton"));
        QVERIFY(Enabled("BuildButton"));
        QVERIFY(m_desktop.messages.empty());
    }

    // A list of a million lines loads in seconds and small memory: the card
    // list is a view over the core's lines (8 bytes a line), not a widget
    // item per line.
    void millionLineListLoadsInSeconds() {
        {
            std::ofstream out(m_decks / "million.txt", std::ios::binary);
            for (int i = 0; i < 1'000'000; ++i) {
                out << "1\tWorm Program\r\n";
            }
            out << "2\tAlpha Agent\r\n";
        }
        const long peakBefore = PeakKiB();
        QElapsedTimer clock;
        clock.start();
        Load("million.txt");
        const qint64 elapsed = clock.elapsed();
        const long grownKiB = PeakKiB() - peakBefore;
        // After the window's load, so that its peak is the window's own.
        const qint64 core = CoreLoadMs("million.txt");
        qInfo(
            "a load of 1,000,001 lines took %lld ms (the core's own %lld ms), the peak grew by "
            "%ld KiB",
            elapsed, core, grownKiB);
        // 8 bytes a line, up to 24 while the list grows, as the CLI's test.
        if (mervick::testing::kPeakMemoryIsMeaningful) {
            QVERIFY2(grownKiB * 1024 < 1'000'000L * 24, qPrintable(QString::number(grownKiB)));
        }
        QVERIFY(m_desktop.messages.empty());
        const QAbstractItemModel& rows = *Child<QListView>(*m_form, "CardList").model();
        QCOMPARE(rows.rowCount(), 1'000'001);
        QCOMPARE(rows.index(0, 0).data().toString(), QStringLiteral("1    Worm Program"));
        QCOMPARE(rows.index(1'000'000, 0).data().toString(), QStringLiteral("2    Alpha Agent"));
        QVERIFY2(
            elapsed <= kWindowLoadTimesCore * core,
            qPrintable(QStringLiteral("%1 ms, the core's own load %2 ms").arg(elapsed).arg(core)));
    }

    // A million headquarters lines fill the HQ box as quickly, without a
    // widget item or a scan of every row, and an HQ is still chosen from its
    // drop-down list. Two names in turn, one too long to be kept inside its
    // string, so that no line shares another's storage.
    void millionHqLinesLoadInSeconds() {
        const std::string longName = "Directorate of Unlisted Affairs, Vault Nine";
        UseCardsWithHeadquarters(longName);
        {
            std::ofstream out(m_decks / "million-hq.txt", std::ios::binary);
            out << "1\tAlpha Agent\r\n";
            for (int i = 0; i < 500'000; ++i) {
                out << "1\tNorth Tower\r\n1\t" << longName << "\r\n";
            }
        }
        m_form->show();
        auto* hq = &Child<QComboBox>(*m_form, "HQBox");
        const QRect geometry = hq->geometry();
        const long peakBefore = PeakKiB();
        QElapsedTimer clock;
        clock.start();
        Load("million-hq.txt");
        // What a layout or a screen reader may ask of the box, and its list.
        hq->sizeHint();
        hq->minimumSizeHint();
        hq->showPopup();
        QTRY_VERIFY(hq->view()->isVisible());
        const qint64 elapsed = clock.elapsed();
        const long grownKiB = PeakKiB() - peakBefore;
        const qint64 core = CoreLoadMs("million-hq.txt");
        qInfo(
            "a load of 1,000,001 lines, 1,000,000 of them headquarters, took %lld ms (the core's "
            "own %lld ms), the peak grew by %ld KiB",
            elapsed, core, grownKiB);
        QVERIFY(m_desktop.messages.empty());
        QCOMPARE(hq->count(), 1'000'002);  // Random HQ and Normal HQ first
        QCOMPARE(hq->geometry(), geometry);
        QCOMPARE(hq->itemText(1'000'001), QString::fromStdString(longName));
        QVERIFY2(
            elapsed <= kWindowLoadTimesCore * core,
            qPrintable(QStringLiteral("%1 ms, the core's own load %2 ms").arg(elapsed).arg(core)));
        // The core keeps each name once and a line as numbers (the card
        // list's line, the Selection's run, the box's run of rows); the box
        // adds nothing per line. A string per choice took 170 bytes a line,
        // a widget item per line 450.
        if (mervick::testing::kPeakMemoryIsMeaningful) {
            QVERIFY2(grownKiB * 1024 < 1'000'000L * mervick::testing::kWindowBytesPerEntryLine,
                     qPrintable(QString::number(grownKiB)));
        }

        // Choose the long name (the fourth row) with a click in the list.
        QAbstractItemView* rows = hq->view();
        const QModelIndex fourth = hq->model()->index(3, 0);
        rows->scrollTo(fourth);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->visualRect(fourth).center());
        QTRY_VERIFY(!rows->isVisible());
        QCOMPARE(hq->currentIndex(), 3);
        QCOMPARE(hq->currentText(), QString::fromStdString(longName));
        LimitEdit("AssetLimit")->setValue(1);
        m_form->BuildButtonClick();
        QVERIFY(m_desktop.messages.empty());
        QVERIFY(Items(Child<QListView>(*m_form, "ResultList"))
                    .contains(QStringLiteral("1    ") + QString::fromStdString(longName)));
    }

    // A load that runs past the delay shows how far it got; its Cancel
    // leaves the window with the selection and settings it had.
    void cancelledProgressKeepsTheOldSelection() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        Load("full.txt");
        m_settings.AssetMinHp = 5;
        const QStringList cards = Items(Child<QListView>(*m_form, "CardList"));
        QString label;
        m_form->SetLoadProgressDelay(0);
        QTimer::singleShot(0, [&] {
            if (auto* progress = m_form->findChild<QProgressDialog*>("LoadProgress")) {
                label = progress->labelText();
                progress->cancel();
            }
        });
        Load("nobases.txt");
        QVERIFY2(label.contains(QStringLiteral("lines read")), qPrintable(label));
        QCOMPARE(Items(Child<QListView>(*m_form, "CardList")), cards);
        QCOMPARE(m_settings.AssetMinHp, 5);
        QVERIFY(Enabled("BaseRefine"));
        QVERIFY(m_desktop.messages.empty());
        QVERIFY(m_form->findChild<QProgressDialog*>("LoadProgress") == nullptr);
        // The keyboard is the window's again once the progress has gone.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(m_form.get()));

        // Not cancelled, the same slow load goes through.
        Load("nobases.txt");
        QCOMPARE(Items(Child<QListView>(*m_form, "CardList")).size(), 4);
        QVERIFY(!Enabled("BaseRefine"));
    }

    void failedLoad_data() {
        QTest::addColumn<QString>("deck");
        QTest::addColumn<QString>("detailStart");
        QTest::newRow("missing file") << "<b>missing</b>.txt" << QString();
        // A name beyond Latin-1 reads as the system spells it.
        QTest::newRow("Cyrillic name")
            << QStringLiteral("\u041f\u0451\u0442\u0440.txt") << QString();
        QTest::newRow("bad count") << "bad.txt"
                                   << "line 2: 'xx' is not a valid integer value";
        // Control bytes in the detail are escaped: the CR LF of a blank line
        // must not break the quoted count text over lines.
        QTest::newRow("blank line") << "blank.txt"
                                    << "line 2: '\\r\\n2' is not a valid integer value";
    }

    void failedLoad() {
        QFETCH(QString, deck);
        QFETCH(QString, detailStart);
        Load("full.txt");
        LimitEdit("AssetLimit")->setValue(3);
        m_form->BuildButtonClick();
        const QStringList result = Items(Child<QListView>(*m_form, "ResultList"));
        QVERIFY(!result.isEmpty());
        const std::string iniBefore = mervick::testing::ReadFileBytes(m_program / "KESTRIN.INI");
        fs::create_directories(m_decks / "other");
        const QString path = QString::fromStdString((m_decks / "other").string()) + "/" + deck;
        if (fs::exists(m_decks / deck.toStdString())) {
            fs::copy_file(m_decks / deck.toStdString(), m_decks / "other" / deck.toStdString());
        }

        // Behind the message the window already shows the failed load.
        QStringList cardsBehind = {QStringLiteral("(no message)")};
        std::vector<QString> enabledBehind;
        m_desktop.onMessage = [&](const QString&) {
            cardsBehind = Items(Child<QListView>(*m_form, "CardList"));
            for (const char* name : {"BuildButton", "HQBox", "GlobalRefine", "AssetRefine",
                                     "AssetLimit", "SaveButton"}) {
                if (Enabled(name)) {
                    enabledBehind.push_back(QString::fromLatin1(name));
                }
            }
        };
        m_desktop.openAnswers.push_back(path);
        m_form->OpenButtonClick();
        QCOMPARE(cardsBehind, QStringList());
        QCOMPARE(enabledBehind, std::vector<QString>());

        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        // Plain text: a path holding markup is shown as it is, with the
        // system's separators.
        QCOMPARE(m_desktop.messages[0].text, QStringLiteral("File '") +
                                                 QDir::toNativeSeparators(path) +
                                                 QStringLiteral("' is not a valid deck file."));
        QVERIFY(!m_desktop.messages[0].detail.isEmpty());
        QVERIFY2(m_desktop.messages[0].detail.startsWith(detailStart),
                 qPrintable(m_desktop.messages[0].detail));
        if (detailStart.isEmpty()) {  // the file cannot be opened: the detail names it
            QVERIFY2(m_desktop.messages[0].detail.contains(QDir::toNativeSeparators(path)),
                     qPrintable(m_desktop.messages[0].detail));
        }
        QVERIFY(Items(Child<QListView>(*m_form, "CardList")).isEmpty());
        QCOMPARE(Items(Child<QListView>(*m_form, "ResultList")), result);
        QCOMPARE(Child<QLineEdit>(*m_form, "TotalBox").text(), QStringLiteral("3"));
        QCOMPARE(LimitEdit("AssetLimit")->text(), QStringLiteral("3"));
        for (const char* name :
             {"BuildButton", "SaveButton", "HQBox", "GlobalRefine", "AssetRefine", "BaseRefine",
              "EnhanceRefine", "IntervenRefine", "ProgramRefine", "AssetLimit", "BaseLimit",
              "EnhanceLimit", "IntervenLimit", "ProgramLimit"}) {
            QVERIFY2(!Enabled(name), name);
        }
        QVERIFY(Enabled("OpenButton"));
        QCOMPARE(mervick::testing::ReadFileBytes(m_program / "KESTRIN.INI"), iniBefore);
    }

    // Memory that runs out during a load is the list's fault, told with the
    // command line's reason rather than the exception's name.
    void loadBeyondMemoryGivesTheListsReason() {
        Load("full.txt");
        m_desktop.onBusy = [] { throw std::bad_alloc(); };
        Load("nobases.txt");
        m_desktop.onBusy = nullptr;
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QCOMPARE(m_desktop.messages[0].text, QStringLiteral("File '") +
                                                 QDir::toNativeSeparators(DeckPath("nobases.txt")) +
                                                 QStringLiteral("' is not a valid deck file."));
        QCOMPARE(m_desktop.messages[0].detail,
                 QString::fromUtf8(mervick::kListBeyondMemoryMessage.data(),
                                   mervick::kListBeyondMemoryMessage.size()));
        QVERIFY(Items(Child<QListView>(*m_form, "CardList")).isEmpty());
        QVERIFY(!Enabled("BuildButton"));
        QVERIFY(Enabled("OpenButton"));
    }

    void unwritableSettingsFileDoesNotFailTheLoad() {
        fs::create_directory(m_program / "KESTRIN.INI");
        Load("full.txt");
        QVERIFY(m_desktop.messages.empty());
        QVERIFY(Enabled("GlobalRefine"));
        QCOMPARE(Child<QListView>(*m_form, "CardList").model()->rowCount(), 8);
    }

    void otherSettingsAreKept() {
        const std::string before = "[Window]\r\nLeft = 10 \r\n\r\n[directories]\r\nOther=1\r\n";
        WriteBytes(m_program / "KESTRIN.INI", before);
        Load("full.txt");
        QCOMPARE(mervick::testing::ReadFileBytes(m_program / "KESTRIN.INI"),
                 "[Window]\r\nLeft = 10 \r\n\r\n[directories]\r\nOther=1\r\nDeck Directory=" +
                     (std::filesystem::absolute(m_decks) / "").string() +
                     "\r\n[RECENT SELECTIONS]\r\nSelection1=" +
                     std::filesystem::absolute(m_decks / "full.txt").string() + "\r\n");
    }
};

QTEST_MAIN(MasterLoadTest)
#include "master_load_test.moc"
