// The refinement dialogs behind the main window's Refine buttons: the player
// works the real controls inside the fake desktop's modal, and the window
// recounts, enables and reports as it should.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <mervick/cards/global.h>
#include <mervick/deck/deck_state.h>
#include <mervick/files/file_writer.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/selection.h>

#include "Master.h"
#include "card_fixtures.h"
#include "fake_desktop.h"
#include "main_window_fixture.h"
#include "refine_dialog.h"
#include "refine_forms.h"
#include "spin_edit.h"
#include "widget_lookup.h"

using mervick::DrawType;
using mervick::testing::DeckListBytes;
using mervick::ui::SpinEdit;
namespace fs = std::filesystem;

namespace {

/// One card of each drawable type, two copies each in the full selection;
/// every statistic 5 so the default ranges admit them all.
std::vector<mervick::tools::CardFields> Cards(const std::string& assetHp = "5") {
    const auto card = [](std::string name, char type) {
        return mervick::testing::CardWithStatistics(std::move(name), type, '5');
    };
    std::vector<mervick::tools::CardFields> cards = {card("Alpha", 'A'), card("Home", 'B'),
                                                     card("Kit", 'E'), card("Strike", 'I'),
                                                     card("Worm", 'P')};
    cards[0].hp = assetHp;
    mervick::tools::SortForLookup(cards);
    return cards;
}

const DrawType kAllTypes[] = {DrawType::Asset, DrawType::Base, DrawType::Enhancement,
                              DrawType::Intervention, DrawType::Program};

using mervick::ui::test::Child;

void Click(QWidget& dialog, const char* button) {
    Child<QPushButton>(dialog, button).click();
}

}  // namespace

class RefineMasterTest final : public QObject, protected mervick::ui::test::MainWindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<mervick::ui::RefineForms> m_forms;
    /// What the player does inside the modal; it ends with Ok or Cancel.
    std::function<void(QDialog&)> m_player;
    int m_busyWhileOpen = 0;

    void Load(const std::string& deckList) {
        const fs::path deck = m_dir->Path() / "deck.txt";
        std::ofstream(deck, std::ios::binary) << deckList;
        m_desktop.openAnswers.push_back(QString::fromStdString(deck.string()));
        m_form->OpenButtonClick();
        QVERIFY(m_desktop.messages.empty());
    }
    void Refine(const char* button, std::function<void(QDialog&)> player) {
        m_player = std::move(player);
        Child<QPushButton>(*m_form, button).click();
    }
    int Available(DrawType type) const { return m_form->Limit(type).Maximum(); }

private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8)); }

    void init() {
        MakeFolders(Cards());
        OpenWindow();
        m_forms = std::make_unique<mervick::ui::RefineForms>(m_settings, m_desktop, m_form.get());
        m_form->SetRefineDialogs({.base = m_forms->base.data(),
                                  .general = m_forms->general.data(),
                                  .asset = m_forms->asset.data(),
                                  .enhancement = m_forms->enhancement.data(),
                                  .intervention = m_forms->intervention.data(),
                                  .program = m_forms->program.data()});
        m_desktop.onExec = [this](QDialog& dialog) {
            m_busyWhileOpen = m_desktop.busyDepth;
            m_player(dialog);
            m_desktop.dialogResults.push_back(dialog.result());
        };
    }

    void cleanup() {
        m_forms.reset();
        m_form.reset();
    }

    // Every Refine button shows its own dialog under the busy cursor, and
    // the cursor is back after Cancel and after Ok; Cancel stores nothing,
    // even after Defaults.
    void everyActionRestoresTheCursor_data() {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<QString>("caption");
        QTest::newRow("general") << QByteArray("GlobalRefine") << "Refine General Limits";
        QTest::newRow("base") << QByteArray("BaseRefine") << "Refine Base Limits";
        QTest::newRow("asset") << QByteArray("AssetRefine") << "Refine Asset Limits";
        QTest::newRow("enhancement") << QByteArray("EnhanceRefine") << "Refine Enhancement Limits";
        QTest::newRow("intervention")
            << QByteArray("IntervenRefine") << "Refine Intervention Limits";
        QTest::newRow("program") << QByteArray("ProgramRefine") << "Refine Program Limits";
    }
    void everyActionRestoresTheCursor() {
        QFETCH(QByteArray, button);
        QFETCH(QString, caption);
        Load(DeckListBytes({{2, "Alpha"}, {2, "Home"}, {2, "Kit"}, {2, "Strike"}, {2, "Worm"}}));
        m_settings.MaxRarity = "Rare";
        m_settings.BaseNoResource = false;
        const mervick::RefineSettings before = m_settings;

        QString shown;
        Refine(button.constData(), [&](QDialog& dialog) {
            shown = dialog.windowTitle();
            Click(dialog, "Button3");
            Click(dialog, "Button2");
        });
        QCOMPARE(shown, caption);
        QCOMPARE(m_busyWhileOpen, 1);
        QCOMPARE(m_desktop.busyDepth, 0);
        QVERIFY(m_settings == before);

        Refine(button.constData(), [](QDialog& dialog) { Click(dialog, "Button1"); });
        QCOMPARE(m_busyWhileOpen, 1);
        QCOMPARE(m_desktop.busyDepth, 0);
        QVERIFY(m_desktop.messages.empty());
    }

    // The window program makes the dialogs at the first Refine click: not
    // before, and once; every later click shows the same dialogs, which
    // keep what they were left with.
    void dialogsMadeOnFirstUseAreMadeOnce() {
        Load(DeckListBytes({{2, "Alpha"}, {2, "Home"}, {2, "Kit"}, {2, "Strike"}, {2, "Worm"}}));
        std::unique_ptr<mervick::ui::RefineForms> made;
        int makings = 0;
        m_form->MakeRefineDialogsOnFirstUse([&] {
            ++makings;
            made = std::make_unique<mervick::ui::RefineForms>(m_settings, m_desktop, m_form.get());
            return mervick::ui::RefineDialogs{.base = made->base.data(),
                                              .general = made->general.data(),
                                              .asset = made->asset.data(),
                                              .enhancement = made->enhancement.data(),
                                              .intervention = made->intervention.data(),
                                              .program = made->program.data()};
        });
        QCOMPARE(makings, 0);
        std::vector<QDialog*> shown;
        const auto record = [&shown](QDialog& dialog) {
            shown.push_back(&dialog);
            Click(dialog, "Button2");
        };
        Refine("AssetRefine", record);
        Refine("GlobalRefine", record);
        Refine("AssetRefine", record);
        QCOMPARE(makings, 1);
        QCOMPARE(shown.size(), std::size_t{3});
        QCOMPARE(shown[0], static_cast<QDialog*>(made->asset.data()));
        QCOMPARE(shown[1], static_cast<QDialog*>(made->general.data()));
        QCOMPARE(shown[2], shown[0]);
        made.reset();
    }

    // A typed rarity that is none of the four items is stored as typed and
    // lets no card of any type pass.
    void unknownRarityEmptiesEveryCount() {
        Load(DeckListBytes({{2, "Alpha"}, {2, "Home"}, {2, "Kit"}, {2, "Strike"}, {2, "Worm"}}));
        for (DrawType type : kAllTypes) {
            QCOMPARE(Available(type), 2);
        }
        Refine("GlobalRefine", [](QDialog& dialog) {
            QLineEdit* text = Child<QComboBox>(dialog, "RarityMax").lineEdit();
            text->selectAll();
            QTest::keyClicks(text, QStringLiteral("very rare"));
            Click(dialog, "Button1");
        });
        QCOMPARE(m_settings.MaxRarity, std::string("very rare"));
        for (DrawType type : kAllTypes) {
            QCOMPARE(Available(type), 0);
        }
        QVERIFY(Enabled("ProgramRefine"));
    }

    // The general cyberops box decides the program button and the program
    // count, whether or not the selection holds programs.
    void generalCyberopsDecidesPrograms_data() {
        QTest::addColumn<QByteArray>("deck");
        QTest::addColumn<int>("programs");
        QTest::newRow("with programs")
            << QByteArray::fromStdString(DeckListBytes({{1, "Alpha"}, {2, "Worm"}})) << 2;
        QTest::newRow("without programs")
            << QByteArray::fromStdString(DeckListBytes({{1, "Alpha"}})) << 0;
    }
    void generalCyberopsDecidesPrograms() {
        QFETCH(QByteArray, deck);
        QFETCH(int, programs);
        Load(deck.toStdString());
        QCOMPARE(Enabled("ProgramRefine"), programs > 0);

        const auto general = [this](bool cyberops) {
            Refine("GlobalRefine", [cyberops](QDialog& dialog) {
                Child<QCheckBox>(dialog, "Cyb").setChecked(cyberops);
                Click(dialog, "Button1");
            });
        };
        general(false);
        QVERIFY(!Enabled("ProgramRefine"));
        QCOMPARE(Available(DrawType::Program), 0);
        QVERIFY(!m_settings.AssetCyb);

        general(true);
        QVERIFY(Enabled("ProgramRefine"));
        QCOMPARE(Available(DrawType::Program), programs);

        // The program dialog's Ok recounts, narrowing the CA range past 5.
        Refine("ProgramRefine", [](QDialog& dialog) {
            SpinEdit& low = Child<SpinEdit>(dialog, "MinCA");
            low.selectAll();
            QTest::keyClicks(&low, QStringLiteral("6"));
            Click(dialog, "Button1");
        });
        QCOMPARE(m_settings.ProgramMinCa, 6);
        QCOMPARE(Available(DrawType::Program), 0);
        QVERIFY(m_desktop.messages.empty());
    }

    // A recount that fails after Ok reaches the general error report with
    // the failure's own text; the cursor is restored and what Ok wrote stays.
    void failingRecountIsReportedAndSettingsStay() {
        Load(DeckListBytes({{2, "Alpha"}, {2, "Home"}}));
        mervick::ReplaceFile(m_program / "CardStat.Dat", mervick::tools::CardDataBytes(Cards("x")));
        Refine("AssetRefine", [](QDialog& dialog) {
            SpinEdit& low = Child<SpinEdit>(dialog, "MinHp");
            low.selectAll();
            QTest::keyClicks(&low, QStringLiteral("3"));
            Click(dialog, "Button1");
        });
        QCOMPARE(m_desktop.messages.size(), std::size_t{1});
        QCOMPARE(m_desktop.messages[0].text,
                 QStringLiteral("card 'Alpha', field Hp: 'x' is not a valid integer value"));
        QCOMPARE(m_desktop.busyDepth, 0);
        QCOMPARE(m_settings.AssetMinHp, 3);

        // The next showing fills from those settings.
        int shownMinimum = 0;
        Refine("AssetRefine", [&](QDialog& dialog) {
            shownMinimum = Child<SpinEdit>(dialog, "MinHp").value();
            Click(dialog, "Button2");
        });
        QCOMPARE(shownMinimum, 3);
    }
};

QTEST_MAIN(RefineMasterTest)
#include "refine_master_test.moc"
