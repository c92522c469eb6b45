#include "GlobalRefine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "display_text.h"

namespace mervick::ui {

TGlobalRefineForm::TGlobalRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : RefineFormBase(settings, desktop, parent) {
    setWindowTitle(QStringLiteral("Refine General Limits"));

    auto* general =
        detail::NewGroupBox(QStringLiteral("GroupBox1"), QStringLiteral("General"), this);
    auto* label = detail::NewLabel(QStringLiteral("Maximum Rarity:"), general);
    label->setObjectName(QStringLiteral("Label1"));
    m_rarityMax = new QComboBox(general);
    m_rarityMax->setObjectName(QStringLiteral("RarityMax"));
    m_rarityMax->setEditable(true);
    // The typed text is stored exactly as typed: no completion that could
    // swap its letter case for an item's, and Enter adds no item.
    m_rarityMax->setCompleter(nullptr);
    m_rarityMax->setInsertPolicy(QComboBox::NoInsert);
    m_rarityMax->addItems(
        {ToDisplay(kVeryRare), ToDisplay(kRare), ToDisplay(kUncommon), ToDisplay(kCommon)});
    m_rarityMax->setCurrentText(ToDisplay(kVeryRare));
    auto* rarityRow = new QHBoxLayout(general);
    rarityRow->addWidget(label);
    rarityRow->addWidget(m_rarityMax, 1);

    auto* resources =
        detail::NewGroupBox(QStringLiteral("GroupBox2"), QStringLiteral("Resources Allowed"), this);
    m_mil = detail::NewCheckBox(QStringLiteral("Mil"), QStringLiteral("Allow military in deck"),
                                resources);
    m_cov = detail::NewCheckBox(QStringLiteral("Cov"), QStringLiteral("Allow covert in deck"),
                                resources);
    m_cyb = detail::NewCheckBox(QStringLiteral("Cyb"), QStringLiteral("Allow cyberops in deck"),
                                resources);
    auto* boxes = new QVBoxLayout(resources);
    boxes->addWidget(m_mil);
    boxes->addWidget(m_cov);
    boxes->addWidget(m_cyb);

    auto* groups = new QVBoxLayout;
    groups->addWidget(general);
    groups->addWidget(resources);
    setBody(groups);

    resize(263, 189);
    FormCreate();
}

void TGlobalRefineForm::FormShow() {
    m_rarityMax->setCurrentText(ToDisplay(settings().MaxRarity));
    m_mil->setChecked(settings().GlobalMil);
    m_cov->setChecked(settings().GlobalCov);
    m_cyb->setChecked(settings().GlobalCyb);
}

void TGlobalRefineForm::Button1Click() {
    ApplyGeneralRefine(settings(),
                       GeneralRefine{FromDisplay(m_rarityMax->currentText()), m_mil->isChecked(),
                                     m_cov->isChecked(), m_cyb->isChecked()});
}

void TGlobalRefineForm::Button3Click() {
    m_rarityMax->setCurrentText(ToDisplay(kVeryRare));
    m_mil->setChecked(true);
    m_cov->setChecked(true);
    m_cyb->setChecked(true);
}

}  // namespace mervick::ui
