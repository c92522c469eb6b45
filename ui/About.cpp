#include "About.h"

#include <algorithm>

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <mervick/text/messages.h>

#include "classic_font.h"
#include "desktop.h"
#include "dialog_frame.h"
#include "display_text.h"
#include "fit_text.h"
#include "window_placement.h"

#if !defined(MERVICK_TANDREL_URL) || !defined(MERVICK_ZELVANE_URL)
#error "MERVICK_TANDREL_URL and MERVICK_ZELVANE_URL must name the home pages"
#endif

namespace mervick::ui {

QUrl TandrelHomePage() {
    return QUrl(QString::fromUtf8(MERVICK_TANDREL_URL));
}

QUrl ZelvaneHomePage() {
    return QUrl(QString::fromUtf8(MERVICK_ZELVANE_URL));
}

namespace {

QLabel* PlainLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->move(left, top);
    label->adjustSize();
    return label;
}

/// A serif face by family name; where the family is missing the style hint
/// lets the font system pick another serif instead of the default sans.
QFont SerifFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace

TAboutForm::TAboutForm(Desktop& desktop, QWidget* parent)
    : QDialog(parent, kDialogFrame), m_desktop(desktop) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About Mervick"));
    setFont(ClassicFont(font()));
    setModal(true);

    Label1 = PlainLabel(this, "Label1", ToDisplay(kProgramTitle), 6, 0);
    Label1->setFont(SerifFont(32, true));
    Label1->setAlignment(Qt::AlignCenter);
    // The title's serif face is taller on some systems (38 px for this size
    // under the Windows fonts): it takes the height it needs, and where the
    // design's 36 suffice the box stays as designed.
    Label1->setGeometry(6, 0, 337, std::max(36, Label1->sizeHint().height()));

    VersionLabel = PlainLabel(this, "VersionLabel", ToDisplay(kVersionText), 146, 39);
    Label4 = PlainLabel(this, "Label4",
                        QStringLiteral("by the Mervick developers <mervick@example.org>"), 77, 58);
    Label13 =
        PlainLabel(this, "Label13",
                   QStringLiteral("You can download new versions of this program at:"), 54, 80);
    Label14 = PlainLabel(this, "Label14", TandrelHomePage().toString(), 77, 96);

    // A bevel drawn as its bottom line only: a sunken line along the bottom edge.
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setGeometry(1, 112, 344, 9);
    Bevel1->setFrameShape(QFrame::NoFrame);
    auto* bevelLine = new QFrame(Bevel1);
    bevelLine->setFrameShape(QFrame::HLine);
    bevelLine->setFrameShadow(QFrame::Sunken);
    bevelLine->setGeometry(0, 7, 344, 2);

    // One sentence in two labels: Label5 runs on from Label6 after one space,
    // wherever this platform's font ends Label6 (about 104 in the design).
    Label6 = PlainLabel(this, "Label6", QStringLiteral("Zelvane is a trademark of"), 8, 128);
    const int runOn =
        Label6->x() + Label6->fontMetrics().horizontalAdvance(Label6->text() + QLatin1Char(' '));
    Label5 = PlainLabel(this, "Label5", QStringLiteral("Halvard Forge Games, \u00a9 1996-2001."),
                        runOn, 128);
    Label12 =
        PlainLabel(this, "Label12",
                   QStringLiteral("All rights reserved in the game, its cards and texts."), 8, 144);

    Label11 = PlainLabel(this, "Label11",
                         QStringLiteral("This program is not a product of the maker of Zelvane "
                                        "and is not supported by it in any way. Please send "
                                        "comments and questions to the Mervick developers at "
                                        "the e-mail address above, not to the game's maker."),
                         8, 168);
    Label11->setFont(SerifFont(9, false));
    Label11->setWordWrap(true);
    Label11->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The design's box holds the small print in the Linux faces. Where the
    // serif face is wider (Windows' fallbacks run it to five or six lines),
    // the box takes the height its text needs and the dialog grows with it,
    // rather than cutting the last sentence.
    constexpr int kPrintWidth = 199;
    constexpr int kPrintHeight = 55;
    const int printHeight = std::max(kPrintHeight, Label11->heightForWidth(kPrintWidth));
    Label11->setGeometry(8, 168, kPrintWidth, printHeight);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(253, 176, 75, 25);
    OKButton->setDefault(true);
    OKButton->setFocus();
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
    // A font larger than the design's moves and widens as its lines need.
    setFixedSize(FitTextToPlaces(*this, QSize(350, 229 + (printHeight - kPrintHeight))));

    FormCreate();
}

void TAboutForm::FormCreate() {
    CentreOnScreenOnceFramed(*this, m_desktop.screenSize(), m_desktop.availableArea());
}

}  // namespace mervick::ui
