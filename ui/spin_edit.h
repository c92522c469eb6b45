#pragma once
// An integer edit with arrow buttons whose text is its value. Unlike
// QSpinBox it keeps whatever the player typed (even "-" or a number out of
// range while it has the focus), and its bounds can be switched off by
// making them equal, which a disabled limit relies on.
//
// The edit is a view over a LimitState (core): text, bounds and enabled
// state live there and nowhere else. The model's change callbacks reach the
// edit through a guarded pointer, so a model that outlives its edit calls
// nothing; the edit itself never outlives its model. Made without one it
// shows a model of its own, enabled, with the text "0" and both bounds 0.

#include <QAbstractSpinBox>
#include <QString>
#include <QValidator>

#include <mervick/deck/counts.h>

namespace mervick::ui {

class SpinEdit final : public QAbstractSpinBox {
    Q_OBJECT
    // Qt's accessible spin box reads and sets these by name, so a screen
    // reader can read and change the value.
    Q_PROPERTY(int value READ value WRITE setValue)
    Q_PROPERTY(int minimum READ minimum)
    Q_PROPERTY(int maximum READ maximum)
    // The step a screen reader's Increase and Decrease take; without one it
    // steps by a tenth of the range. Qt has read it under both names.
    Q_PROPERTY(int singleStep READ singleStep)
    Q_PROPERTY(int stepSize READ singleStep)

public:
    explicit SpinEdit(QWidget* parent = nullptr);
    /// A view over `model`, which must outlive the edit; it takes the
    /// model's change callbacks.
    explicit SpinEdit(LimitState& model, QWidget* parent = nullptr);

    /// The text read as a whole number, or minimum() when it is not one.
    int value() const;
    /// Brought into [minimum, maximum] while the two differ, taken as it is
    /// while they are equal. Notifies only when the text changes.
    void setValue(int value);
    /// Sets the text as it is (the model of the limit decides what it holds).
    void setText(const QString& text);

    int minimum() const { return m_model.Minimum(); }
    int maximum() const { return m_model.Maximum(); }
    /// Changing a bound never changes the value.
    void setMinimum(int minimum) { m_model.SetMinimum(minimum); }
    void setMaximum(int maximum) { m_model.SetMaximum(maximum); }
    void setRange(int minimum, int maximum);
    /// An arrow steps by one, and so does a screen reader.
    static constexpr int singleStep() { return 1; }

    /// The most characters the player may type; 0 means no limit. Text set
    /// by the program is never cut.
    void setMaxLength(int length) { m_maxLength = length; }
    int maxLength() const { return m_maxLength; }

    /// Within the bounds and what a limit's four characters hold
    /// (LimitState::Step), so an arrow at 9999 goes no further.
    void stepBy(int steps) override;

signals:
    /// After every change of the text: typed, stepped, clamped or set.
    void changed();

protected:
    /// Pasted and dropped text keeps the typing rules: no growing past the
    /// most characters, no characters a number cannot hold.
    QValidator::State validate(QString& input, int& pos) const override;
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    static LimitState EnabledModel();
    bool bounded() const { return minimum() != maximum(); }
    bool acceptsTypedText(const QString& typed) const;
    void showModelText();

    LimitState m_ownModel = EnabledModel();
    LimitState& m_model;
    int m_maxLength = 0;
    QString m_shownText;  // the text before the edit being validated
};

}  // namespace mervick::ui
