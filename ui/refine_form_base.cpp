#include "refine_form_base.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "classic_font.h"
#include "desktop.h"
#include "push_button.h"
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
    : RefineDialog(parent),
      m_settings(settings),
      m_desktop(desktop),
      m_defaults(NewButton(QStringLiteral("Button3"), QStringLiteral("&Defaults"), this)),
      m_ok(NewButton(QStringLiteral("Button1"), QStringLiteral("&Ok"), this)),
      m_cancel(NewButton(QStringLiteral("Button2"), QStringLiteral("&Cancel"), this)) {
    setModal(true);
    // A caption and a close box: a modal dialog is neither minimized nor
    // maximized, and the buttons would leave its caption no room.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(ClassicFont(font()));
    connect(m_defaults, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        Button1Click();
        accept();
    });
    // Cancel has no handler of its own; the frame's close box also rejects.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void RefineFormBase::setBody(QLayout* groups) {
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
    CentreOnScreenOnceFramed(*this, m_desktop.screenSize());
}

void RefineFormBase::keyPressEvent(QKeyEvent* event) {
    // QDialog would close on Esc as if Cancel were the cancel button.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    RefineDialog::keyPressEvent(event);
}

CostRefineForm::CostRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent,
                               const QString& title, const QString& noun, Permissions permissions,
                               QSize size)
    : RefineFormBase(settings, desktop, parent), m_permissions(permissions) {
    setWindowTitle(title);
    // Both dialogs caption their group "Enhancement Costs"; players know the
    // intervention dialog by it too, so it stays.
    auto* costs =
        NewGroupBox(QStringLiteral("GroupBox1"), QStringLiteral("Enhancement Costs"), this);
    m_mil = NewCheckBox(QStringLiteral("Mil"), QStringLiteral("Allow military ") + noun, costs);
    m_cov = NewCheckBox(QStringLiteral("Cov"), QStringLiteral("Allow covert ") + noun, costs);
    m_cyb = NewCheckBox(QStringLiteral("Cyb"), QStringLiteral("Allow cyberops ") + noun, costs);
    auto* boxes = new QVBoxLayout(costs);
    boxes->addWidget(m_mil);
    boxes->addWidget(m_cov);
    boxes->addWidget(m_cyb);

    auto* groups = new QVBoxLayout;
    groups->addWidget(costs);
    setBody(groups);

    resize(size);
    FormCreate();
}

void CostRefineForm::FormShow() {
    const RefineSettings& s = settings();
    m_mil->setChecked(s.*m_permissions.mil);
    m_cov->setChecked(s.*m_permissions.cov);
    m_cyb->setChecked(s.*m_permissions.cyb);
    EnableByGeneral(s, *m_mil, *m_cov, *m_cyb);
}

void CostRefineForm::Button1Click() {
    RefineSettings& s = settings();
    s.*m_permissions.mil = m_mil->isChecked();
    s.*m_permissions.cov = m_cov->isChecked();
    s.*m_permissions.cyb = m_cyb->isChecked();
}

void CostRefineForm::Button3Click() {
    CheckByGeneral(settings(), *m_mil, *m_cov, *m_cyb);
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

QLabel* NewLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void EnableByGeneral(const RefineSettings& settings, QCheckBox& mil, QCheckBox& cov,
                     QCheckBox& cyb) {
    mil.setEnabled(settings.GlobalMil);
    cov.setEnabled(settings.GlobalCov);
    cyb.setEnabled(settings.GlobalCyb);
}

void CheckByGeneral(const RefineSettings& settings, QCheckBox& mil, QCheckBox& cov,
                    QCheckBox& cyb) {
    mil.setChecked(settings.GlobalMil);
    cov.setChecked(settings.GlobalCov);
    cyb.setChecked(settings.GlobalCyb);
}

}  // namespace mervick::ui::detail
