#include "refine_form_base.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "classic_font.h"
#include "desktop.h"
#include "dialog_frame.h"
#include "push_button.h"
#include "range_pair.h"
#include "spin_edit.h"
#include "window_placement.h"

namespace mervick::ui::detail {

namespace {

QPushButton* NewButton(const QString& name, const QString& text, QWidget* parent) {
    // Enter presses the focused button only; there is no default button.
    auto* button = new PushButton(text, parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

RefineFormBase::RefineFormBase(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : RefineDialog(parent), m_settings(settings), m_desktop(desktop) {
    setModal(true);
    setWindowFlags(kDialogFrame);
    setFont(ClassicFont(font()));
}

void RefineFormBase::setBody(QLayout* groups) {
    // Tab follows the order the controls were made in: the fields from top
    // to bottom, then these.
    m_defaults = NewButton(QStringLiteral("Button3"), QStringLiteral("&Defaults"), this);
    m_ok = NewButton(QStringLiteral("Button1"), QStringLiteral("&Ok"), this);
    m_cancel = NewButton(QStringLiteral("Button2"), QStringLiteral("&Cancel"), this);
    connect(m_defaults, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        Button1Click();
        accept();
    });
    // Cancel has no handler of its own; the frame's close box also rejects.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_defaults);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addStretch();
    buttons->addWidget(m_cancel);

    // The dialogs keep their small classic sizes, so the group boxes get
    // tighter margins than the style would give them.
    for (QGroupBox* group : findChildren<QGroupBox*>()) {
        if (QLayout* inner = group->layout()) {
            inner->setContentsMargins(6, 2, 6, 4);
            inner->setSpacing(2);
            // Rows of a label, "Min:", a control, "Max:" and a control: a
            // clear gap between each, the controls together at the right.
            if (auto* grid = qobject_cast<QGridLayout*>(inner)) {
                grid->setHorizontalSpacing(6);
                grid->setColumnStretch(0, 1);
            }
        }
    }

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 6);
    outer->setSpacing(4);
    outer->addLayout(groups);
    outer->addStretch();
    outer->addLayout(buttons);
}

void RefineFormBase::FormCreate() {
    CentreOnScreenOnceFramed(*this, m_desktop.screenSize(), m_desktop.availableArea());
}

void RefineFormBase::keyPressEvent(QKeyEvent* event) {
    // QDialog would close on Esc as if Cancel were the cancel button.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    RefineDialog::keyPressEvent(event);
}

void RefineFormBase::showEvent(QShowEvent* event) {
    // Otherwise the focus would return to whatever had it when the dialog
    // closed, Ok as often as not. The children are shown by now, so the
    // first control Tab would reach is known.
    if (!event->spontaneous()) {
        for (QWidget* w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && w->isVisibleTo(this)) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
    RefineDialog::showEvent(event);
}

void RefineBinding::addCheck(QCheckBox& box, const CheckRow& row) {
    m_checks.push_back({&box, row.field, row.governor});
}

void RefineBinding::addRange(SpinEdit& minimum, SpinEdit& maximum, const RangeRow& row,
                             QObject& context) {
    const RefineRange* range = RangeOf(row.minField);
    // A table that pairs fields core does not pair would let the window store
    // a range the command line refuses.
    if (range == nullptr || range->minimum->bound != row.minField ||
        range->maximum->bound != row.maxField) {
        qFatal("refinement table pairs %s with a field that is not its maximum", row.minimum);
    }
    m_ranges.push_back({&minimum, &maximum, range});
    QObject::connect(&minimum, &SpinEdit::changed, &context,
                     [&minimum, &maximum] { MinimumChanged(minimum, maximum); });
    QObject::connect(&maximum, &SpinEdit::changed, &context,
                     [&minimum, &maximum] { MaximumChanged(minimum, maximum); });
}

void RefineBinding::show(const RefineSettings& settings) const {
    for (const BoundCheck& check : m_checks) {
        check.box->setChecked(settings.*check.field);
    }
    for (const BoundRange& pair : m_ranges) {
        FillRange(*pair.minimum, *pair.maximum, settings.*pair.range->minimum->bound,
                  settings.*pair.range->maximum->bound);
    }
    for (const BoundCheck& check : m_checks) {
        check.box->setEnabled(check.governor == nullptr || settings.*check.governor);
    }
}

void RefineBinding::store(RefineSettings& settings) const {
    for (const BoundCheck& check : m_checks) {
        settings.*check.field = check.box->isChecked();
    }
    for (const BoundRange& pair : m_ranges) {
        settings.*pair.range->maximum->bound = pair.maximum->value();
        settings.*pair.range->minimum->bound = pair.minimum->value();
    }
}

void RefineBinding::reset(const RefineSettings& settings) const {
    for (const BoundCheck& check : m_checks) {
        check.box->setChecked(check.governor == nullptr || settings.*check.governor);
    }
    // The maximum first: with the minimum still at its old value the coupling
    // never has to drag it.
    for (const BoundRange& pair : m_ranges) {
        pair.maximum->setValue(pair.range->maximum->highest);
        pair.minimum->setValue(pair.range->minimum->lowest);
    }
}

TableRefineForm::TableRefineForm(const RefineTable& table, RefineSettings& settings,
                                 Desktop& desktop, QWidget* parent)
    : RefineFormBase(settings, desktop, parent) {
    setWindowTitle(QString::fromLatin1(table.title));

    auto* groups = new QVBoxLayout;
    if (!table.ranges.empty()) {
        auto* statistics =
            NewGroupBox(QStringLiteral("GroupBox2"), QStringLiteral("Statistics"), this);
        auto* grid = new QGridLayout(statistics);
        int line = 0;
        for (const RangeRow& row : table.ranges) {
            const RefineRange* range = RangeOf(row.minField);
            const std::int32_t lowest = range != nullptr ? range->minimum->lowest : kRangeLowest;
            const std::int32_t highest = range != nullptr ? range->maximum->highest : kRangeHighest;
            SpinEdit* minimum = NewRangeEdit(QString::fromLatin1(row.minimum), lowest, statistics);
            SpinEdit* maximum = NewRangeEdit(QString::fromLatin1(row.maximum), highest, statistics);
            // The row's caption labels the pair's first edit, as "Min:" does.
            grid->addWidget(NewLabel(QString::fromLatin1(row.label), statistics, minimum), line, 0);
            grid->addWidget(NewLabel(QStringLiteral("Min:"), statistics, minimum), line, 1);
            grid->addWidget(minimum, line, 2);
            grid->addWidget(NewLabel(QStringLiteral("Max:"), statistics, maximum), line, 3);
            grid->addWidget(maximum, line, 4);
            m_binding.addRange(*minimum, *maximum, row, *this);
            ++line;
        }
        groups->addWidget(statistics);
    }
    if (!table.checks.empty()) {
        groups->addWidget(NewCheckGroup(QStringLiteral("GroupBox1"),
                                        QString::fromLatin1(table.checksCaption), table.checks,
                                        m_binding, this));
    }
    setBody(groups);

    // The design's size, or what the layout needs at a larger font.
    const QSize size = table.size.expandedTo(minimumSizeHint());
    if (table.fixedSize) {
        setFixedSize(size);
    } else {
        resize(size);
    }
    FormCreate();
}

void TableRefineForm::FormShow() {
    m_binding.show(settings());
}

void TableRefineForm::Button1Click() {
    m_binding.store(settings());
}

void TableRefineForm::Button3Click() {
    m_binding.reset(settings());
}

QGroupBox* NewCheckGroup(const QString& name, const QString& caption,
                         std::span<const CheckRow> rows, RefineBinding& binding, QWidget* parent) {
    QGroupBox* group = NewGroupBox(name, caption, parent);
    auto* boxes = new QVBoxLayout(group);
    for (const CheckRow& row : rows) {
        QCheckBox* box =
            NewCheckBox(QString::fromLatin1(row.control), QString::fromLatin1(row.caption), group);
        boxes->addWidget(box);
        binding.addCheck(*box, row);
    }
    return group;
}

QCheckBox* NewCheckBox(const QString& name, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(true);
    return box;
}

QGroupBox* NewGroupBox(const QString& name, const QString& title, QWidget* parent) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    return group;
}

QLabel* NewLabel(const QString& text, QWidget* parent, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(buddy);
    return label;
}

}  // namespace mervick::ui::detail
