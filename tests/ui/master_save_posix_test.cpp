// The main window's Save Deck into a POSIX FIFO whose reader stops: built
// only where FIFOs are (a Windows save into a pipe waits for its reader).

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QTest>

#include "Master.h"
#include "main_window_fixture.h"

using mervick::DrawType;
using mervick::ui::test::MainWindowCards;
namespace fs = std::filesystem;

class MasterSavePosixTest final : public QObject, protected mervick::ui::test::MainWindowFixture {
    Q_OBJECT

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

    void aSaveToAReaderThatStopsReportsItInsteadOfFreezing() {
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
    }
};

QTEST_MAIN(MasterSavePosixTest)
#include "master_save_posix_test.moc"
