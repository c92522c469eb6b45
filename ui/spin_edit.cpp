#include "spin_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>

#include "display_text.h"

namespace mervick::ui {

SpinEdit::SpinEdit(QWidget* parent) : SpinEdit(m_ownModel, parent) {}

SpinEdit::SpinEdit(LimitState& model, QWidget* parent) : QAbstractSpinBox(parent), m_model(model) {
    // The plain base class keeps no value of its own: the line edit shows
    // the model's text, and what the player types goes straight back to it.
    connect(lineEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        m_shownText = text;
        m_model.SetText(FromDisplay(text));
    });
    // A refused paste or drop is answered like a refused key.
    connect(lineEdit(), &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
    const QPointer<SpinEdit> edit(this);
    m_model.onChange = [edit] {
        if (edit != nullptr) {
            edit->showModelText();
            emit edit->changed();
        }
    };
    m_model.onEnabledChange = [edit] {
        if (edit != nullptr) {
            edit->setEnabled(edit->m_model.Enabled());
        }
    };
    showModelText();
    setEnabled(m_model.Enabled());
}

namespace {

bool IsNumberCharacter(QChar c, const QString& decimalPoint) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || u == '+' || u == '-' || decimalPoint.contains(c);
}

qsizetype ForeignCharacters(const QString& text, const QString& decimalPoint) {
    qsizetype count = 0;
    for (const QChar c : text) {
        count += IsNumberCharacter(c, decimalPoint) ? 0 : 1;
    }
    return count;
}

}  // namespace

QValidator::State SpinEdit::validate(QString& input, int& /*pos*/) const {
    // Only what the edit adds is judged: text set by the program may be
    // longer, and deleting from it must stay possible.
    if (m_maxLength > 0 && input.size() > m_maxLength && input.size() > m_shownText.size()) {
        return QValidator::Invalid;
    }
    const QString decimalPoint = QLocale().decimalPoint();
    if (ForeignCharacters(input, decimalPoint) > ForeignCharacters(m_shownText, decimalPoint)) {
        return QValidator::Invalid;
    }
    return QValidator::Acceptable;
}

LimitState SpinEdit::EnabledModel() {
    LimitState model;
    model.SetEnabled(true);
    return model;
}

void SpinEdit::showModelText() {
    const QString text = ToDisplay(m_model.Text());
    if (lineEdit()->text() != text) {
        lineEdit()->setText(text);
    }
}

int SpinEdit::value() const {
    return m_model.Value();
}

void SpinEdit::setValue(int value) {
    m_model.SetValue(value);
}

void SpinEdit::setText(const QString& text) {
    m_model.SetText(FromDisplay(text));
}

void SpinEdit::setRange(int minimum, int maximum) {
    m_model.SetMinimum(minimum);
    m_model.SetMaximum(maximum);
}

void SpinEdit::stepBy(int steps) {
    m_model.Step(steps);
    lineEdit()->selectAll();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    if (isReadOnly() || !isEnabled()) {
        return StepNone;
    }
    // A step is possible whenever it changes the value: from a typed value
    // above the maximum even the up arrow brings it back to the maximum, and
    // at 9999 the up arrow is off, as four characters hold no more.
    const int current = value();
    StepEnabled enabled = StepNone;
    if (m_model.SteppedValue(1) != current) {
        enabled |= StepUpEnabled;
    }
    if (m_model.SteppedValue(-1) != current) {
        enabled |= StepDownEnabled;
    }
    return enabled;
}

bool SpinEdit::acceptsTypedText(const QString& typed) const {
    const QString decimalPoint = QLocale().decimalPoint();
    for (const QChar c : typed) {
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n') {
            return false;
        }
        const bool control = u < 0x20 || u == 0x7f;
        const bool accepted =
            (u >= '0' && u <= '9') || u == '+' || u == '-' || decimalPoint.contains(c) || control;
        if (!accepted) {
            return false;
        }
    }
    return true;
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    // Only the arrows step, by one; the base class would step by ten on Page Up
    // and Page Down.
    if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
        event->ignore();
        return;
    }
    const QString typed = event->text();
    // Keys without text (arrows, Home, Delete, the step keys) pass on to the
    // base class, which steps on Up and Down and edits otherwise; so do
    // Control shortcuts such as paste, whose text the validator judges.
    const bool shortcut = (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
    if (!typed.isEmpty() && !shortcut && event->key() != Qt::Key_Up &&
        event->key() != Qt::Key_Down) {
        if (!acceptsTypedText(typed)) {
            QApplication::beep();
            event->accept();
            return;
        }
        const bool printable = typed.front().unicode() >= 0x20 && typed.front().unicode() != 0x7f;
        if (printable && m_maxLength > 0) {
            const QLineEdit* edit = lineEdit();
            const qsizetype after =
                edit->text().size() - edit->selectedText().size() + typed.size();
            if (after > m_maxLength) {
                QApplication::beep();
                event->accept();
                return;
            }
        }
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    if (bounded()) {
        m_model.Clamp();
    }
    QAbstractSpinBox::focusOutEvent(event);
}

}  // namespace mervick::ui
