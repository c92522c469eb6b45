// The windows at the font DPI and scale this test program is run with (CTest
// runs it at the design's 96 dots per inch, at 120 and 144, and at one and a
// half and twice the scale): every text whole, no two controls on top of each
// other, and a window too large for the screen placed where all of it can
// be reached.

#include <functional>
#include <memory>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QWidget>

#include <mervick/cards/global.h>
#include <mervick/deck/deck_state.h>
#include <mervick/files/file_writer.h>
#include <mervick/refine/refine_vars.h>

#include "About.h"
#include "AssetRefine.h"
#include "BaseRefine.h"
#include "EnhanceRefine.h"
#include "GlobalRefine.h"
#include "InterRefine.h"
#include "Master.h"
#include "ProgForm.h"
#include "card_fixtures.h"
#include "classic_font.h"
#include "fake_desktop.h"
#include "qt_desktop.h"
#include "scratch_dir.h"
#include "spin_edit.h"

using mervick::ui::Desktop;
using mervick::ui::SpinEdit;
using mervick::ui::TMasterForm;
using mervick::ui::test::FakeDesktop;

namespace {

/// A text as it is drawn: an accelerator's '&' takes no room.
QString Shown(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    shown.remove(QLatin1Char('&'));
    shown.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return shown;
}

/// Where a control shows something. A label shows its text from its left
/// edge, however wide its box; a bevel shows only its line.
QRect Drawn(const QWidget& widget) {
    const QRect box = widget.geometry();
    if (const auto* label = qobject_cast<const QLabel*>(&widget); label && !label->wordWrap()) {
        const QFontMetrics metrics = label->fontMetrics();
        if (label->alignment() & Qt::AlignHCenter) {
            return box;  // centred in a box of its own
        }
        return QRect(box.topLeft(),
                     QSize(metrics.horizontalAdvance(Shown(label->text())), metrics.height()));
    }
    if (widget.objectName() == QLatin1String("MenuSeperator") ||
        widget.objectName() == QLatin1String("Bevel1")) {
        const auto* line = widget.findChild<QWidget*>();
        return line != nullptr ? line->geometry().translated(box.topLeft())
                               : QRect(box.topLeft(), QSize(box.width(), 2));
    }
    return box;
}

/// An edit's text stands two pixels in from its frame, with a cursor's pixel after it.
void CheckEditRoom(const QLineEdit& edit, const QString& widest, const QString& name,
                   QStringList& faults) {
    const int frame =
        edit.hasFrame() ? 2 * edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const int needed = edit.fontMetrics().horizontalAdvance(widest) + 2 * 2 + 1 + frame;
    if (edit.width() < needed) {
        faults << QStringLiteral("%1: edit %2 wide for \"%3\" (%4)")
                      .arg(name)
                      .arg(edit.width())
                      .arg(widest)
                      .arg(needed);
    }
}

/// Checks `area`'s own controls, then those of each container among them.
void CheckTextRoom(QWidget& area, const QString& path, QStringList& faults) {
    std::vector<QWidget*> shown;
    for (QWidget* child : area.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden() && !child->isWindow()) {
            shown.push_back(child);
        }
    }
    const QRect inside(QPoint(0, 0), area.size());
    // A label's text keeps a few pixels from the window's frame.
    const QRect clear = inside.adjusted(0, 0, -4, -4);
    for (QWidget* child : shown) {
        const QString name = path + QLatin1Char('/') + child->objectName();
        const QFontMetrics metrics = child->fontMetrics();
        if (const auto* label = qobject_cast<const QLabel*>(child)) {
            const int advance = metrics.horizontalAdvance(Shown(label->text()));
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height()) {
                    faults << name + QStringLiteral(": wrapped text taller than its box");
                }
            } else if (label->width() < advance || label->height() < metrics.height()) {
                faults << QStringLiteral("%1: box %2x%3 for text %4x%5")
                              .arg(name)
                              .arg(label->width())
                              .arg(label->height())
                              .arg(advance)
                              .arg(metrics.height());
            }
        } else if (const auto* button = qobject_cast<const QPushButton*>(child)) {
            const int advance = metrics.horizontalAdvance(Shown(button->text()));
            if (button->width() < advance + 4 || button->height() < metrics.height()) {
                faults << QStringLiteral("%1: button %2 wide for text %3")
                              .arg(name)
                              .arg(button->width())
                              .arg(advance);
            }
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(child)) {
            // The total of five limits of four digits each.
            CheckEditRoom(*edit, QStringLiteral("99999"), name, faults);
        } else if (const auto* spin = qobject_cast<const SpinEdit*>(child)) {
            // A limit holds as many digits as may be typed; a range its maximum.
            const QString widest = spin->maxLength() > 0
                                       ? QString(spin->maxLength(), QLatin1Char('9'))
                                       : QString::number(spin->maximum());
            CheckEditRoom(*spin->findChild<QLineEdit*>(), widest, name, faults);
        } else if (const auto* list = qobject_cast<const QListView*>(child)) {
            // A card line the design's list shows whole beside its scroll
            // bar shows whole at every font: a larger font cuts no more names.
            const QString line = QStringLiteral("   4 Directorate of Unlisted");
            const QStyle& style = *list->style();
            const int room =
                list->viewport()->width() -
                style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) -
                2 * (style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            if (metrics.horizontalAdvance(line) > room) {
                faults << QStringLiteral("%1: %2 pixels for a line of %3")
                              .arg(name)
                              .arg(room)
                              .arg(metrics.horizontalAdvance(line));
            }
        } else if (qobject_cast<const QCheckBox*>(child) != nullptr) {
            if (child->width() < child->minimumSizeHint().width()) {
                faults << name + QStringLiteral(": check box caption cut");
            }
        }
        if (!inside.contains(Drawn(*child))) {
            faults << name + QStringLiteral(": outside its window");
        } else if (qobject_cast<const QLabel*>(child) != nullptr &&
                   !clear.contains(Drawn(*child))) {
            faults << name + QStringLiteral(": text against the window's frame");
        }
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            if (Drawn(*shown[i]).intersects(Drawn(*shown[j]))) {
                faults << QStringLiteral("%1/%2 overlaps %3")
                              .arg(path, shown[i]->objectName(), shown[j]->objectName());
            }
        }
    }
    for (QWidget* child : shown) {
        if (!child->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty() &&
            (qobject_cast<QLabel*>(child) == nullptr) && child->layout() != nullptr) {
            CheckTextRoom(*child, path + QLatin1Char('/') + child->objectName(), faults);
        }
    }
}

QStringList TextRoomFaults(QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return {QStringLiteral("window not shown")};
    }
    QStringList faults;
    QWidget* area = &window;
    if (auto* main = qobject_cast<TMasterForm*>(&window)) {
        area = main->centralWidget();
    }
    CheckTextRoom(*area, window.objectName(), faults);
    return faults;
}

using MakeWindow = std::function<std::unique_ptr<QWidget>(Desktop&)>;

}  // namespace

Q_DECLARE_METATYPE(MakeWindow)

namespace {

template <typename Form>
MakeWindow RefineMaker() {
    return [](Desktop& desktop) -> std::unique_ptr<QWidget> {
        static mervick::RefineSettings settings = [] {
            mervick::RefineSettings defaults;
            mervick::ResetRefineSettings(defaults);
            return defaults;
        }();
        auto form = std::make_unique<Form>(settings, desktop, nullptr);
        form->FormShow();
        return form;
    };
}

}  // namespace

class TextRoomTest final : public QObject {
    Q_OBJECT

    mervick::testing::ScratchDir m_dir;
    mervick::Global m_global;
    mervick::DeckState m_state;

    MakeWindow MainWindow() {
        return [this](Desktop& desktop) -> std::unique_ptr<QWidget> {
            m_state = mervick::DeckState{};
            return std::make_unique<TMasterForm>(m_global, m_state, desktop,
                                                 m_dir.Path().string() + "/");
        };
    }

    void windows() {
        QTest::addColumn<MakeWindow>("make");
        QTest::newRow("main") << MainWindow();
        QTest::newRow("about") << MakeWindow([](Desktop& desktop) -> std::unique_ptr<QWidget> {
            return std::make_unique<mervick::ui::TAboutForm>(desktop);
        });
        QTest::newRow("general") << RefineMaker<mervick::ui::TGlobalRefineForm>();
        QTest::newRow("base") << RefineMaker<mervick::ui::TBaseRefineForm>();
        QTest::newRow("asset") << RefineMaker<mervick::ui::TAssetRefineForm>();
        QTest::newRow("enhancement") << RefineMaker<mervick::ui::TEnhanceRefineForm>();
        QTest::newRow("intervention") << RefineMaker<mervick::ui::TInterRefineForm>();
        QTest::newRow("program") << RefineMaker<mervick::ui::TProgRefineForm>();
    }

private slots:
    void initTestCase() {
        mervick::tools::CardFields card =
            mervick::testing::CardWithStatistics("Alpha Agent", 'A', '1');
        mervick::ReplaceFile(m_dir.Path() / "CardStat.Dat", mervick::tools::CardDataBytes({card}));
        qInfo("font DPI %g, device pixel ratio %g",
              QApplication::primaryScreen()->logicalDotsPerInch(),
              QApplication::primaryScreen()->devicePixelRatio());
    }

    void everyTextWholeAndNoControlsOverlap_data() { windows(); }
    void everyTextWholeAndNoControlsOverlap() {
        QFETCH(MakeWindow, make);
        FakeDesktop desktop;
        std::unique_ptr<QWidget> window = make(desktop);
        const QStringList faults = TextRoomFaults(*window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // Centred on the whole screen, a window larger than the part the panels
    // leave would lose its caption and close box off the screen's edges: it
    // stands at that part's top-left corner, and stays there once framed.
    void tooLargeForTheScreenStandsAtItsCorner_data() { windows(); }
    void tooLargeForTheScreenStandsAtItsCorner() {
        QFETCH(MakeWindow, make);
        FakeDesktop desktop;
        desktop.screen = QSize(200, 160);
        desktop.available = QRect(3, 20, 190, 130);
        std::unique_ptr<QWidget> window = make(desktop);
        QCOMPARE(window->frameGeometry().topLeft(), QPoint(3, 20));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->frameGeometry().size() != window->size());
        QTRY_COMPARE(window->frameGeometry().topLeft(), QPoint(3, 20));
    }

    // The program's own desktop reads the screen: at a scale that makes the
    // main window larger than the screen it stands at the screen's corner.
    void mainWindowOnTheRealScreen() {
        mervick::ui::QtDesktop desktop;
        std::unique_ptr<QWidget> window = MainWindow()(desktop);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QRect available = desktop.availableArea();
        const QSize outer = window->frameGeometry().size();
        if (outer.width() <= available.width() && outer.height() <= available.height()) {
            QTRY_VERIFY(available.contains(window->frameGeometry()));
        } else {
            QTRY_COMPARE(window->frameGeometry().topLeft(), available.topLeft());
        }
    }
};

// The scales as the program takes them, which must be chosen before the
// application object is made.
int main(int argc, char* argv[]) {
    mervick::ui::UseWholePixelScales();
    QApplication application(argc, argv);
    TextRoomTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "text_room_test.moc"
