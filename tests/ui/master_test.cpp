// The main window driven through its handlers with a fake desktop and small
// card data fixtures: start-up, loading, the total, building, saving, the
// settings file, the Refine actions and plain-text display of hostile names.

#include "Master.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>
#ifdef __linux__
#include <sys/resource.h>
#endif
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFont>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMap>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <mervick/commands.h>
#include <mervick/deck_list.h>
#include <mervick/deck_state.h>
#include <mervick/file_writer.h>
#include <mervick/global.h>
#include <mervick/ini_file.h>
#include <mervick/messages.h>
#include <mervick/native_path.h>
#include <mervick/refine_vars.h>
#include <mervick/selection.h>

#include "card_fixtures.h"
#include "display_text.h"
#include "fake_desktop.h"
#include "memory_bounds.h"
#include "qt_desktop.h"
#include "refine_dialog.h"
#include "spin_edit.h"
#include "widget_lookup.h"
#include "window_placement.h"
#include "wine_share.h"

using mervick::DrawType;
using mervick::testing::CardWithStatistics;
using mervick::testing::DeckListBytes;
using mervick::testing::ScratchDir;
using mervick::testing::WriteBytes;
using mervick::ui::SpinEdit;
using mervick::ui::TMasterForm;
using mervick::ui::test::Child;
using mervick::ui::test::FakeDesktop;
namespace fs = std::filesystem;

namespace {

std::vector<mervick::tools::CardFields> FixtureCards(const std::string& alphaHp = "1") {
    const auto card = [](std::string name, char type, std::string hp = "1") {
        mervick::tools::CardFields fields = CardWithStatistics(std::move(name), type, '1');
        fields.hp = std::move(hp);
        return fields;
    };
    std::vector<mervick::tools::CardFields> cards = {card("Alpha Agent", 'A', alphaHp),
                                                     card("beta Bot", 'A'),
                                                     card("<b>Bold</b>", 'A'),
                                                     card("Home Base", 'B'),
                                                     card("Edge Kit", 'E'),
                                                     card("Sudden Strike", 'I'),
                                                     card("Worm Program", 'P'),
                                                     card("North Tower", 'H')};
    mervick::tools::SortForLookup(cards);
    return cards;
}

/// A refinement dialog whose Ok runs `accept` on the settings.
class StubRefineDialog final : public mervick::ui::RefineDialog {
public:
    explicit StubRefineDialog(mervick::RefineSettings& settings) : m_settings(settings) {}
    std::function<void(mervick::RefineSettings&)> accept;
    int shown = 0;
    void FormShow() override { ++shown; }
    void Button1Click() override {
        if (accept) {
            accept(m_settings);
        }
    }
    void Button3Click() override {}

private:
    mervick::RefineSettings& m_settings;
};

QStringList Items(const QListView& list) {
    QStringList items;
    for (int i = 0; i < list.model()->rowCount(); ++i) {
        items << list.model()->index(i, 0).data().toString();
    }
    return items;
}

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

class MasterTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScratchDir> m_dir;
    fs::path m_program;  // the program directory, with CardStat.Dat
    fs::path m_decks;    // another folder, with the deck lists
    mervick::Global m_global;
    mervick::DeckState m_state;
    mervick::RefineSettings& m_settings = m_state.settings;  // the settings the dialogs edit
    FakeDesktop m_desktop;
    std::unique_ptr<TMasterForm> m_form;

    SpinEdit* LimitEdit(const char* name) const { return &Child<SpinEdit>(*m_form, name); }
    QString DeckPath(const char* name) const {
        return QString::fromStdString((m_decks / name).string());
    }
    void CreateForm() {
        m_form =
            std::make_unique<TMasterForm>(m_global, m_state, m_desktop, m_program.string() + "/");
    }
    void Load(const char* deck) {
        m_desktop.openAnswers.push_back(DeckPath(deck));
        m_form->OpenButtonClick();
    }
    bool Enabled(const char* name) const { return Child<QWidget>(*m_form, name).isEnabled(); }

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

    /// The fixture's card data with one more headquarters, named `name`.
    void UseCardsWithHeadquarters(const std::string& name) {
        std::vector<mervick::tools::CardFields> cards = FixtureCards();
        mervick::tools::CardFields hqCard = cards.front();
        hqCard.name = name;
        hqCard.cardType = 'H';
        cards.push_back(hqCard);
        mervick::tools::SortForLookup(cards);
        mervick::ReplaceFile(m_program / "CardStat.Dat", mervick::tools::CardDataBytes(cards));
    }

private slots:
    void initTestCase() {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void init() {
        m_dir = std::make_unique<ScratchDir>();
        m_program = m_dir->Path() / "program";
        m_decks = m_dir->Path() / "decks";
        fs::create_directories(m_program);
        fs::create_directories(m_decks);
        mervick::ReplaceFile(m_program / "CardStat.Dat",
                             mervick::tools::CardDataBytes(FixtureCards()));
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
        m_desktop = FakeDesktop{};
        m_state = mervick::DeckState{};
        CreateForm();
    }

    void cleanup() {
        m_form.reset();
        QCOMPARE(m_desktop.busyDepth, 0);  // every busy cursor was restored
    }

    void startUpWithoutCardData() {
        m_form.reset();
        fs::remove(m_program / "CardStat.Dat");
        CreateForm();
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QCOMPARE(m_desktop.messages[0].text,
                 mervick::ui::ToDisplay(mervick::kMissingCardDataMessage));
        QVERIFY(!Enabled("OpenButton"));
        QVERIFY(Enabled("CloseButton"));
        // Shown before the window is placed: not over it, so not in a corner.
        QCOMPARE(m_desktop.messages[0].parent, nullptr);

        // Something that is no card data file is named, not called missing.
        m_form.reset();
        m_desktop = FakeDesktop{};
        fs::create_directory(m_program / "CardStat.Dat");
        CreateForm();
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        // The path as the window was given it (the program folder with "/").
        const fs::path cards = fs::path(m_program.string() + "/") / "CardStat.Dat";
        QCOMPARE(m_desktop.messages[0].text,
                 QString::fromStdString("Cannot use '" + cards.string() +
                                        "': it is a folder, not a card data file"));
        QVERIFY(!Enabled("OpenButton"));
    }

    // The real message box at start-up stands in the middle of the screen.
    void missingCardDataMessageStandsMidScreen() {
        m_form.reset();
        fs::remove(m_program / "CardStat.Dat");
        mervick::ui::QtDesktop desktop;
        QRect shownAt;
        QTimer::singleShot(0, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                shownAt = box->frameGeometry();
                qobject_cast<QDialog*>(box)->accept();
            }
        });
        TMasterForm form(m_global, m_state, desktop, m_program.string() + "/");
        QVERIFY(shownAt.isValid());
        const QPoint screenCentre = QApplication::primaryScreen()->geometry().center();
        QVERIFY2((shownAt.center() - screenCentre).manhattanLength() <= 4,
                 qPrintable(QStringLiteral("box at %1,%2 %3x%4")
                                .arg(shownAt.x())
                                .arg(shownAt.y())
                                .arg(shownAt.width())
                                .arg(shownAt.height())));
    }

    void startUpState() {
        QVERIFY(m_desktop.messages.empty());
        QVERIFY(Enabled("OpenButton"));
        for (const char* name : {"HQBox", "BuildButton", "SaveButton", "GlobalRefine",
                                 "AssetRefine", "ProgramRefine", "AssetLimit", "IntervenLimit"}) {
            QVERIFY2(!Enabled(name), name);
        }
        QCOMPARE(Child<QLineEdit>(*m_form, "TotalBox").text(), QStringLiteral("0"));
        QCOMPARE(LimitEdit("BaseLimit")->text(), QStringLiteral("0"));
        QCOMPARE(Child<QComboBox>(*m_form, "HQBox").currentText(), QStringLiteral("Normal HQ"));
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Zelvane Mervick"));
    }

    // The design's client area below the menu bar, whatever the menu bar's
    // height; centred on the client size while no frame is known, then once
    // more on the frame the platform reports when the window is shown.
    void clientAreaAndCentring() {
        const int menuHeight = m_form->menuBar()->sizeHint().height();
        QVERIFY(menuHeight > 0);
        QCOMPARE(m_form->size(), QSize(528, 302 + menuHeight));
        QCOMPARE(m_form->frameGeometry().topLeft(),
                 QPoint(mervick::ui::HalfToEven(1024 - 528),
                        mervick::ui::HalfToEven(768 - (302 + menuHeight))));
        // Every control keeps its place in the client area.
        QCOMPARE(Child<QWidget>(*m_form, "CloseButton").geometry(), QRect(400, 272, 121, 25));
        QCOMPARE(Child<QWidget>(*m_form, "CardList").geometry(), QRect(8, 24, 153, 239));

        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QWidget* client = m_form->centralWidget();
        QCOMPARE(m_form->menuBar()->height(), menuHeight);
        QCOMPARE(client->geometry(), QRect(0, menuHeight, 528, 302));
        const QRect frame = m_form->frameGeometry();
        QVERIFY2(frame.size() != m_form->size(), "the platform reports no frame");
        QTRY_COMPARE(m_form->frameGeometry().topLeft(),
                     QPoint(mervick::ui::HalfToEven(1024 - frame.width()),
                            mervick::ui::HalfToEven(768 - frame.height())));
        QCOMPARE(client->size(), QSize(528, 302));

        // Shown again after the player moved it: it stays where it was left.
        m_form->move(30, 40);
        m_form->hide();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QApplication::processEvents();
        QCOMPARE(m_form->frameGeometry().topLeft(), QPoint(30, 40));
    }

    void resizeWidensSeparatorOnlyAbove721() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        QWidget* line = &Child<QWidget>(*m_form, "MenuSeperator");
        // The rule reads the outer width; a shown offscreen window has a frame.
        const int frame = m_form->frameGeometry().width() - m_form->width();
        const auto widthAt = [&](int outerWidth) {
            m_form->resize(outerWidth - frame, 348);
            QApplication::processEvents();
            return line->width();
        };
        QCOMPARE(widthAt(721), 527);
        QCOMPARE(widthAt(722), 712);
        QCOMPARE(widthAt(600), 712);
        QCOMPARE(widthAt(800), 790);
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

    // A deck list on a network share, or named in Windows' extended form, is
    // loaded, its folder remembered and offered, and a deck saved there, all
    // under the names the player chose.
    void windowsNetworkAndExtendedNamesAreUsedAsGiven() {
#ifndef Q_OS_WIN
        QSKIP("names as Windows writes them");
#else
        const mervick::testing::WineShare share;
        struct Place {
            const char* what;
            std::wstring name;  ///< the folder as the player writes it
            fs::path folder;    ///< where its files really are
        };
        std::vector<Place> places = {
            {"extended", L"\\\\?\\" + fs::path(m_decks).make_preferred().native() + L"\\",
             m_decks}};
        if (share.Exists()) {
            places.push_back({"network share", share.Name(), share.Folder()});
        }
        for (const Place& place : places) {
            WriteBytes(place.folder / "shared.txt",
                       mervick::testing::ReadFileBytes(m_decks / "full.txt"));
            m_desktop.openAnswers.push_back(QString::fromStdWString(place.name + L"shared.txt"));
            m_form->OpenButtonClick();
            QVERIFY2(m_desktop.messages.empty(), place.what);
            QCOMPARE(mervick::ReadIniString(m_program / "KESTRIN.INI", "DIRECTORIES",
                                            "Deck Directory", ""),
                     mervick::BytesFromWide(place.name));
            m_form->OpenButtonClick();  // cancelled
            QCOMPARE(m_desktop.openRequests.back().folder, QString::fromStdWString(place.name));

            LimitEdit("AssetLimit")->setValue(6);  // every asset copy
            m_form->BuildButtonClick();
            m_desktop.saveAnswers.push_back(QString::fromStdWString(place.name + L"built.txt"));
            m_form->SaveButtonClick();
            QVERIFY2(m_desktop.messages.empty(), place.what);
            const std::string built = mervick::testing::ReadFileBytes(place.folder / "built.txt");
            QVERIFY2(built.find("3\tAlpha Agent\r\n") != std::string::npos, built.c_str());
        }
#endif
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
        // The core's choices and its list of runs hold the names (about 170
        // bytes a line here); the box adds nothing per line. A widget item
        // per line took 450.
        if (mervick::testing::kPeakMemoryIsMeaningful) {
            QVERIFY2(grownKiB * 1024 < 1'000'000L * 220, qPrintable(QString::number(grownKiB)));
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

    void totalRule() {
        Load("full.txt");
        const auto total = [&] { return Child<QLineEdit>(*m_form, "TotalBox").text(); };
        LimitEdit("AssetLimit")->setValue(3);
        QCOMPARE(total(), QStringLiteral("3"));
        QVERIFY(Enabled("BuildButton"));
        LimitEdit("AssetLimit")->setValue(0);
        QVERIFY(!Enabled("BuildButton"));

        LimitEdit("AssetLimit")->setValue(3);
        LimitEdit("BaseLimit")->setValue(2);
        LimitEdit("ProgramLimit")->setValue(1);
        QCOMPARE(total(), QStringLiteral("6"));
        // Typed text: "-" counts 0, and the limit model follows the widget.
        SpinEdit* base = LimitEdit("BaseLimit");
        base->setText(QString());
        QTest::keyClicks(base, QStringLiteral("-"));
        QCOMPARE(m_form->Limit(DrawType::Base).Text(), std::string("-"));
        QCOMPARE(total(), QStringLiteral("4"));
        // A value set on the model shows in the widget and the total.
        m_form->Limit(DrawType::Enhancement).SetValue(2);
        QCOMPARE(LimitEdit("EnhanceLimit")->text(), QStringLiteral("2"));
        QCOMPARE(total(), QStringLiteral("6"));
        // The bounds and the enabled state are the model's, not copies.
        m_form->Limit(DrawType::Asset).SetMaximum(2);
        QCOMPARE(LimitEdit("AssetLimit")->maximum(), 2);
        LimitEdit("AssetLimit")->setValue(9);
        QCOMPARE(m_form->Limit(DrawType::Asset).Value(), 2);
        m_form->Limit(DrawType::Asset).SetEnabled(false);
        QVERIFY(!Enabled("AssetLimit"));
    }

    // A limit's field holds four characters: no way of stepping passes
    // 9999, even below a larger count, and the total is what the limits show.
    void stepsStopAtFourCharacters_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Up") << "Up";
        QTest::newRow("Page Up") << "Page Up";
        QTest::newRow("wheel") << "wheel";
        QTest::newRow("arrow button") << "arrow button";
    }
    void stepsStopAtFourCharacters() {
        QFETCH(QString, how);
        WriteBytes(m_decks / "many.txt",
                   DeckListBytes({{20000, "Alpha Agent"}, {20000, "beta Bot"}, {2, "Home Base"}}));
        Load("many.txt");
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        SpinEdit* assets = LimitEdit("AssetLimit");
        QCOMPARE(assets->maximum(), 40000);
        assets->setValue(9999);
        LimitEdit("BaseLimit")->setValue(2);
        assets->setFocus();
        for (int i = 0; i < 3; ++i) {
            if (how == QStringLiteral("Up")) {
                QTest::keyClick(assets, Qt::Key_Up);
            } else if (how == QStringLiteral("Page Up")) {
                QTest::keyClick(assets, Qt::Key_PageUp);
            } else if (how == QStringLiteral("wheel")) {
                const QPointF at(assets->width() / 2.0, assets->height() / 2.0);
                QWheelEvent wheel(at, assets->mapToGlobal(at), QPoint(), QPoint(0, 120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(assets, &wheel);
            } else {
                QTest::mouseClick(assets, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(assets->width() - 5, 5));
            }
        }
        QCOMPARE(assets->text(), QStringLiteral("9999"));
        QCOMPARE(m_form->Limit(DrawType::Asset).Value(), 9999);
        QCOMPARE(Child<QLineEdit>(*m_form, "TotalBox").text(), QStringLiteral("10001"));

        // One step down still works from there.
        QTest::keyClick(assets, Qt::Key_Down);
        QCOMPARE(assets->text(), QStringLiteral("9998"));
        QCOMPARE(Child<QLineEdit>(*m_form, "TotalBox").text(), QStringLiteral("10000"));
    }

    void buildAndSave() {
        Load("full.txt");
        m_desktop.messages.clear();
        LimitEdit("AssetLimit")->setValue(6);
        LimitEdit("BaseLimit")->setValue(1);
        LimitEdit("ProgramLimit")->setValue(2);
        Child<QComboBox>(*m_form, "HQBox").setEditText(QStringLiteral("North Tower"));
        m_form->BuildButtonClick();
        QVERIFY(m_desktop.messages.empty());
        QVERIFY(Enabled("SaveButton"));

        // Every asset copy is drawn, so the deck is known apart from its order.
        const QStringList lines = Items(Child<QListView>(*m_form, "ResultList"));
        const QStringList expected = {
            QStringLiteral("1    <b>Bold</b>"), QStringLiteral("3    Alpha Agent"),
            QStringLiteral("2    beta Bot"),    QStringLiteral("1    Home Base"),
            QStringLiteral("1    North Tower"), QStringLiteral("2    Worm Program")};
        QCOMPARE(lines, expected);

        m_desktop.saveAnswers.push_back(QString::fromStdString((m_decks / "built.txt").string()));
        m_form->SaveButtonClick();
        QCOMPARE(mervick::testing::ReadFileBytes(m_decks / "built.txt"),
                 std::string("1\t<b>Bold</b>\r\n"
                             "3\tAlpha Agent\r\n"
                             "2\tbeta Bot\r\n"
                             "1\tHome Base\r\n"
                             "1\tNorth Tower\r\n"
                             "2\tWorm Program\r\n"));
        QVERIFY(m_desktop.messages.empty());

        // A failing save reaches the general report and leaves the window as
        // it was. The dialog answers with '/', as Qt writes every path; the
        // report names the file as the system writes it ('\\' on Windows).
        const std::filesystem::path missing = m_decks / "no folder" / "x.txt";
        m_desktop.saveAnswers.push_back(
            QDir::fromNativeSeparators(QString::fromStdString(missing.string())));
        m_form->SaveButtonClick();
        QCOMPARE(m_desktop.savePrevious.back(),
                 QString::fromStdString((m_decks / "built.txt").string()));
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        const QString named = QString::fromStdString("Cannot save '" + missing.string() + "': ");
        QVERIFY2(m_desktop.messages[0].text.startsWith(named),
                 qPrintable(m_desktop.messages[0].text));
        QVERIFY(Enabled("SaveButton"));
        QCOMPARE(Items(Child<QListView>(*m_form, "ResultList")), lines);
    }

    void aSaveToAReaderThatStopsReportsItInsteadOfFreezing() {
#ifdef _WIN32
        QSKIP("a POSIX FIFO; a Windows save into a pipe waits for its reader");
#else
        // A deck far larger than a pipe holds, into a FIFO whose reader keeps
        // its end open and never reads.
        for (int i = 0; i < 2000; ++i) {
            m_state.deck.push_back({1, std::string(60, 'x') + std::to_string(i)});
        }
        const fs::path fifo = m_decks / "reader.txt";
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        QVERIFY(reader >= 0);
        m_form->SetSaveReaderDeadline(std::chrono::milliseconds(300));
        m_desktop.saveAnswers.push_back(QString::fromStdString(fifo.string()));
        QElapsedTimer timer;
        timer.start();
        m_form->SaveButtonClick();
        const qint64 took = timer.elapsed();
        ::close(reader);
        QVERIFY2(took < 5000, QByteArray::number(took));
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        const QString expected = QStringLiteral(
                                     "Cannot save '%1': the program reading it stopped "
                                     "reading (it took nothing for 300 ms)")
                                     .arg(QString::fromStdString(fifo.string()));
        QCOMPARE(m_desktop.messages[0].text, expected);
        QVERIFY(fs::is_fifo(fifo));
        QCOMPARE(std::distance(fs::directory_iterator(m_decks), fs::directory_iterator()),
                 std::ptrdiff_t{6});  // the five deck lists and the FIFO, no temporary
#endif
    }

    void leftOverLimitExhaustsThePool() {
        Load("full.txt");
        LimitEdit("BaseLimit")->setValue(2);
        Load("nobases.txt");
        QVERIFY(!Enabled("BaseLimit"));
        QVERIFY(!Enabled("BaseRefine"));
        QVERIFY(Enabled("HQBox"));
        QVERIFY(Enabled("GlobalRefine"));
        QCOMPARE(LimitEdit("BaseLimit")->text(), QStringLiteral("2"));
        QCOMPARE(Child<QLineEdit>(*m_form, "TotalBox").text(), QStringLiteral("2"));
        QVERIFY(Enabled("BuildButton"));

        m_form->BuildButtonClick();
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QCOMPARE(m_desktop.messages[0].text, mervick::ui::ToDisplay(mervick::kBuildProblemMessage));
        QVERIFY(!m_desktop.messages[0].detail.isEmpty());
        QVERIFY(Items(Child<QListView>(*m_form, "ResultList")).isEmpty());
        QVERIFY(!Enabled("SaveButton"));

        // Confirming the general dialog recounts every type: bases drop to 0.
        StubRefineDialog general(m_settings);
        m_form->SetRefineDialogs({.general = &general});
        m_desktop.dialogResults.push_back(QDialog::Accepted);
        m_form->GlobalRefineClick();
        QCOMPARE(general.shown, 1);
        QCOMPARE(LimitEdit("BaseLimit")->text(), QStringLiteral("0"));
        QCOMPARE(Child<QLineEdit>(*m_form, "TotalBox").text(), QStringLiteral("0"));
        QVERIFY(!Enabled("BuildButton"));
    }

    void refineActions() {
        Load("noprograms.txt");
        QVERIFY(!Enabled("ProgramRefine"));
        LimitEdit("AssetLimit")->setValue(3);
        StubRefineDialog general(m_settings);
        StubRefineDialog asset(m_settings);
        m_form->SetRefineDialogs({.general = &general, .asset = &asset});
        // The player presses Ok exactly when the dialog is to be accepted.
        m_desktop.onExec = [this](QDialog& dialog) {
            if (m_desktop.dialogResults.front() == QDialog::Accepted) {
                static_cast<mervick::ui::RefineDialog&>(dialog).Button1Click();
            }
        };

        // Cancel: nothing is recounted.
        asset.accept = [](mervick::RefineSettings& s) { s.AssetMinHp = 5; };
        m_desktop.dialogResults.push_back(QDialog::Rejected);
        m_form->AssetRefineClick();
        QCOMPARE(LimitEdit("AssetLimit")->maximum(), 3);
        // Ok: the asset count runs again and lowers the limit with it.
        m_desktop.dialogResults.push_back(QDialog::Accepted);
        m_form->AssetRefineClick();
        QCOMPARE(LimitEdit("AssetLimit")->maximum(), 0);
        QCOMPARE(LimitEdit("AssetLimit")->text(), QStringLiteral("0"));
        QVERIFY(!Enabled("AssetLimit"));

        // The general dialog decides the program button alone.
        general.accept = [](mervick::RefineSettings& s) { s.GlobalCyb = false; };
        m_desktop.dialogResults.push_back(QDialog::Accepted);
        m_form->GlobalRefineClick();
        QVERIFY(!Enabled("ProgramRefine"));
        general.accept = [](mervick::RefineSettings& s) { s.GlobalCyb = true; };
        m_desktop.dialogResults.push_back(QDialog::Accepted);
        m_form->GlobalRefineClick();
        QVERIFY(Enabled("ProgramRefine"));  // also without programs in the selection

        // A missing dialog does nothing at all.
        const int execs = m_desktop.execCount;
        m_form->BaseRefineClick();
        QCOMPARE(m_desktop.execCount, execs);
        QVERIFY(m_desktop.messages.empty());
    }

    void failingRecountIsReportedAndTheProgramGoesOn() {
        Load("full.txt");
        LimitEdit("AssetLimit")->setValue(4);
        mervick::ReplaceFile(m_program / "CardStat.Dat",
                             mervick::tools::CardDataBytes(FixtureCards("x")));
        StubRefineDialog asset(m_settings);
        m_form->SetRefineDialogs({.asset = &asset});
        m_desktop.dialogResults.push_back(QDialog::Accepted);
        m_form->AssetRefineClick();
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QCOMPARE(m_desktop.messages[0].text,
                 QStringLiteral("card 'Alpha Agent', field Hp: 'x' is not a valid integer value"));
        QCOMPARE(LimitEdit("AssetLimit")->text(), QStringLiteral("4"));
        QCOMPARE(LimitEdit("AssetLimit")->maximum(), 6);
        QVERIFY(Enabled("BuildButton"));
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
                     (std::filesystem::absolute(m_decks) / "").string() + "\r\n");
    }

    void messageBoxShowsPlainText() {
        mervick::ui::QtDesktop desktop;
        QString shownText;
        Qt::TextFormat format = Qt::AutoText;
        QString title;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr) {
                shownText = box->text();
                format = box->textFormat();
                title = box->windowTitle();
                box->accept();
            }
        });
        desktop.showMessage(nullptr, QStringLiteral("File '<b>x</b>' is not a valid deck file."),
                            QStringLiteral("detail"));
        QCOMPARE(shownText, QStringLiteral("File '<b>x</b>' is not a valid deck file."));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(title, QStringLiteral("Zelvane Mervick"));
    }

    void openDialogTakesAPatternAsAFilter() {
        mervick::ui::DeckOpenDialog dialog;
        dialog.setDirectory(QString::fromStdString(m_decks.string()));
        dialog.presetName(QStringLiteral("*.txt"));
        QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("*.txt")});
        // No list of file types: the name box is the filter.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (const char* name : {"fileTypeCombo", "fileTypeLabel"}) {
            auto* part = dialog.findChild<QWidget*>(QString::fromLatin1(name));
            QVERIFY2(part != nullptr, name);
            QVERIFY2(!part->isVisible(), name);
        }
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(),
                 QStringLiteral("*.txt"));
        dialog.hide();

        // Another pattern typed and confirmed lists its files; nothing is chosen.
        dialog.selectFile(QStringLiteral("*.dat"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("*.dat")});

        // A plain name is chosen, even of a file that does not exist.
        dialog.selectFile(QStringLiteral("missing.txt"));
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QFileInfo(dialog.selectedFiles().value(0)).fileName(),
                 QStringLiteral("missing.txt"));
    }

    void saveDialogNamesItsTypes() {
        mervick::ui::DeckSaveDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types != nullptr && types->isVisible());
        QStringList shown;
        for (int i = 0; i < types->count(); ++i) {
            shown << types->itemText(i);
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("Text Files"), QStringLiteral("All Files")}));
        QCOMPARE(types->currentIndex(), 0);
        QCOMPARE(dialog.defaultSuffix(), QStringLiteral("txt"));
    }

    // Enter presses the focused button as Space does; there is no default
    // button, so Enter on the (read-only) total presses nothing.
    void enterPressesTheFocusedButton() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_form->activateWindow();
        auto* open = &Child<QPushButton>(*m_form, "OpenButton");
        open->setFocus();
        QTest::keyClick(open, Qt::Key_Return);
        QCOMPARE(m_desktop.openRequests.size(), std::size_t{1});
        QTest::keyClick(open, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(m_desktop.openRequests.size(), std::size_t{2});
        QTest::keyClick(open, Qt::Key_Space);
        QCOMPARE(m_desktop.openRequests.size(), std::size_t{3});

        Load("full.txt");
        StubRefineDialog general(m_settings);
        m_form->SetRefineDialogs({.general = &general});
        auto* refine = &Child<QPushButton>(*m_form, "GlobalRefine");
        refine->setFocus();
        QTest::keyClick(refine, Qt::Key_Return);
        QCOMPARE(general.shown, 1);
        for (QPushButton* button : m_form->findChildren<QPushButton*>()) {
            QVERIFY2(!button->isDefault() && !button->autoDefault(),
                     qPrintable(button->objectName()));
        }
        const std::size_t requests = m_desktop.openRequests.size();
        QTest::keyClick(&Child<QLineEdit>(*m_form, "TotalBox"), Qt::Key_Return);
        QCOMPARE(m_desktop.openRequests.size(), requests);
        QCOMPARE(general.shown, 1);
    }

    // The HQ box holds only what a deck list can hold: a character beyond
    // single bytes or a line break is refused as it is typed or pasted.
    void hqBoxRefusesWhatCannotBeSaved() {
        Load("full.txt");
        auto* hq = &Child<QComboBox>(*m_form, "HQBox");
        hq->setEditText(QString());
        QLineEdit* edit = hq->lineEdit();
        for (const QString& typed :
             {QStringLiteral("Z"), QStringLiteral("o"), QString(QChar(0xeb)), QStringLiteral(" "),
              QString(QChar(0x65e5)), QString(QChar(0x672c))}) {
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, typed, Qt::NoModifier);
        }
        QCOMPARE(hq->currentText(), QStringLiteral("Zo\u00eb "));
        QApplication::clipboard()->setText(QStringLiteral("\u65e5\u672c Tower"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(hq->currentText(), QStringLiteral("Zo\u00eb "));
        QApplication::clipboard()->setText(QStringLiteral("Tower"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(hq->currentText(), QStringLiteral("Zo\u00eb Tower"));

        // A line break would save a deck list line of its own.
        for (const QString& pasted : {QStringLiteral("\r\n9999\tKiln Forge Works"),
                                      QStringLiteral("\n9"), QStringLiteral("\r")}) {
            QApplication::clipboard()->setText(pasted);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(hq->currentText(), QStringLiteral("Zo\u00eb Tower"));
        }
    }

    // The drop-down list is wide enough for every headquarters name whole,
    // and the box shows the start of one chosen there.
    void hqListShowsWholeNames() {
        const std::string longName = "Directorate of Unlisted Affairs, Vault Nine";
        UseCardsWithHeadquarters(longName);
        WriteBytes(m_decks / "hq.txt", DeckListBytes({{1, longName}, {2, "Alpha Agent"}}));
        m_form->show();
        Load("hq.txt");
        auto* hq = &Child<QComboBox>(*m_form, "HQBox");
        const QString name = QString::fromStdString(longName);
        QVERIFY(hq->findText(name) >= 0);
        const int nameWidth = hq->view()->fontMetrics().horizontalAdvance(name);
        QVERIFY(nameWidth > hq->width());
        hq->showPopup();
        QTRY_VERIFY(hq->view()->isVisible());
        const QRect row = hq->view()->visualRect(hq->model()->index(hq->findText(name), 0));
        QVERIFY2(
            row.width() > nameWidth && row.right() < hq->view()->viewport()->width(),
            qPrintable(QStringLiteral("row %1 px, name %2 px").arg(row.width()).arg(nameWidth)));

        // Chosen there, the name is too long for the box: the box shows its
        // start, by which names are told apart, not its tail.
        hq->view()->setCurrentIndex(hq->model()->index(hq->findText(name), 0));
        QTest::keyClick(hq->view(), Qt::Key_Return);
        QTRY_VERIFY(!hq->view()->isVisible());
        QCOMPARE(hq->currentText(), name);
        QCOMPARE(hq->lineEdit()->cursorPosition(), 0);
        QVERIFY(!hq->lineEdit()->hasSelectedText());
    }

    // The drop-down list opens on the item the box shows, after a load, after
    // a choice and after typing, so Enter there keeps the box's value; a
    // typed name of no item opens it on none.
    void hqListOpensOnWhatTheBoxShows() {
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        auto* hq = &Child<QComboBox>(*m_form, "HQBox");
        QCOMPARE(hq->itemText(hq->currentIndex()), QStringLiteral("Normal HQ"));
        // Opens the list and presses Enter there; the row it opened on.
        const auto enterOnOpenedList = [hq] {
            hq->showPopup();
            if (!QTest::qWaitFor([hq] { return hq->view()->isVisible(); })) {
                return -2;
            }
            const int opened = hq->view()->currentIndex().row();
            QTest::keyClick(hq->view(), Qt::Key_Return);
            if (hq->view()->isVisible()) {
                QTest::keyClick(hq->view(), Qt::Key_Escape);
            }
            return QTest::qWaitFor([hq] { return !hq->view()->isVisible(); }) ? opened : -3;
        };
        const auto type = [hq](const QString& text) {
            hq->lineEdit()->selectAll();
            QTest::keyClicks(hq->lineEdit(), text);
        };

        Load("full.txt");
        QCOMPARE(hq->currentIndex(), 1);
        QCOMPARE(enterOnOpenedList(), 1);
        QCOMPARE(hq->currentText(), QStringLiteral("Normal HQ"));

        hq->showPopup();
        QTRY_VERIFY(hq->view()->isVisible());
        QTest::keyClick(hq->view(), Qt::Key_Down);
        QTest::keyClick(hq->view(), Qt::Key_Return);
        QCOMPARE(hq->currentText(), QStringLiteral("North Tower"));
        QCOMPARE(enterOnOpenedList(), 2);
        QCOMPARE(hq->currentText(), QStringLiteral("North Tower"));

        type(QStringLiteral("Random"));
        QCOMPARE(enterOnOpenedList(), 0);
        QCOMPARE(hq->currentText(), QStringLiteral("Random"));
        type(QStringLiteral("Nowhere"));
        QCOMPARE(enterOnOpenedList(), -1);
        QCOMPARE(hq->currentText(), QStringLiteral("Nowhere"));

        // The next load shows "Normal HQ" again, and opens on it.
        Load("full.txt");
        QCOMPARE(hq->currentText(), QStringLiteral("Normal HQ"));
        QCOMPARE(enterOnOpenedList(), 1);
        QCOMPARE(hq->currentText(), QStringLiteral("Normal HQ"));
    }

    // The order Tab walks is the design's: the lists and the total are
    // reached otherwise, never by Tab.
    void tabOrderLeavesOutTheListsAndTheTotal() {
        QStringList walked;
        for (QWidget* w = m_form->nextInFocusChain(); w != m_form.get();
             w = w->nextInFocusChain()) {
            // A spin edit's or combo box's own line edit is part of its control.
            const bool inner = w->objectName().isEmpty() ||
                               w->objectName() == QStringLiteral("qt_spinbox_lineedit");
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && !inner) {
                walked << w->objectName();
            }
        }
        QCOMPARE(walked,
                 (QStringList{"CloseButton", "OpenButton", "BuildButton", "SaveButton", "HQBox",
                              "AssetLimit", "BaseLimit", "EnhanceLimit", "IntervenLimit",
                              "ProgramLimit", "AssetRefine", "BaseRefine", "EnhanceRefine",
                              "IntervenRefine", "ProgramRefine", "GlobalRefine"}));
    }

    // Two controls sharing one Alt key make that key only cycle focus between them, so
    // a button behind it no longer acts (Save Deck once lost Alt+S this way).
    void everyAltKeyOfTheWindowIsItsOwn() {
        QMap<QKeySequence, QStringList> owners;
        const auto note = [&](const QString& text, const QString& owner) {
            const QKeySequence key = QKeySequence::mnemonic(text);
            if (!key.isEmpty()) {
                owners[key] << owner;
            }
        };
        for (QLabel* label : m_form->findChildren<QLabel*>()) {
            if (label->buddy() != nullptr) {
                note(label->text(), label->objectName());
            }
        }
        for (QAbstractButton* button : m_form->findChildren<QAbstractButton*>()) {
            note(button->text(), button->objectName());
        }
        for (QMenuBar* bar : m_form->findChildren<QMenuBar*>()) {
            for (QAction* action : bar->actions()) {
                note(action->text(), action->text());
            }
        }
        QVERIFY(owners.size() >= 6);
        for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
            QVERIFY2(it.value().size() == 1,
                     qPrintable(it.key().toString() + " is shared by " + it.value().join(", ")));
        }
    }

    void localeOrderIgnoresCaseAndKeepsEqualNamesTogether() {
        const mervick::NameOrder order = mervick::ui::LocaleNameOrder(QLocale(QLocale::English));
        std::vector<std::string> names = {"beta", "Alpha", "BETA", "alpha", "Gamma", "beta"};
        std::stable_sort(names.begin(), names.end(), order);
        const std::vector<std::string> expected = {"Alpha", "alpha", "BETA",
                                                   "beta",  "beta",  "Gamma"};
        QCOMPARE(names, expected);
    }
};

QTEST_MAIN(MasterTest)
#include "master_test.moc"
