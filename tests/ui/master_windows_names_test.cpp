// The main window under the names only Windows writes: a deck list on a
// network share and in the extended form. Built for Windows only.

#include <filesystem>
#include <string>
#include <vector>

#include <QTest>

#include <mervick/files/native_path.h>
#include <mervick/settings/ini_file.h>

#include "Master.h"
#include "card_fixtures.h"
#include "main_window_fixture.h"
#include "wine_share.h"

using mervick::DrawType;
using mervick::testing::WriteBytes;
using mervick::ui::test::MainWindowCards;
namespace fs = std::filesystem;

class MasterWindowsNamesTest final : public QObject,
                                     protected mervick::ui::test::MainWindowFixture {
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

    // A deck list on a network share, or named in Windows' extended form, is
    // loaded, its folder remembered and offered, and a deck saved there, all
    // under the names the player chose.
    void windowsNetworkAndExtendedNamesAreUsedAsGiven() {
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
    }
};

QTEST_MAIN(MasterWindowsNamesTest)
#include "master_windows_names_test.moc"
