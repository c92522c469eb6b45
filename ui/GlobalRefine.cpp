#include "GlobalRefine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "display_text.h"

namespace mervick::ui {
namespace {

using S = RefineSettings;

// Nothing governs the general permissions themselves: always enabled, and
// checked by Defaults.
constexpr detail::CheckRow kChecks[] = {
    {"Mil", "Allow military in deck", &S::GlobalMil, nullptr},
    {"Cov", "Allow covert in deck", &S::GlobalCov, nullptr},
    {"Cyb", "Allow cyberops in deck", &S::GlobalCyb, nullptr},
};

}  // namespace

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
    label->setBuddy(m_rarityMax);
    auto* rarityRow = new QHBoxLayout(general);
    rarityRow->addWidget(label);
    rarityRow->addWidget(m_rarityMax, 1);

    QGroupBox* resources = detail::NewCheckGroup(
        QStringLiteral("GroupBox2"), QStringLiteral("Resources Allowed"), kChecks, m_binding, this);

    auto* groups = new QVBoxLayout;
    groups->addWidget(general);
    groups->addWidget(resources);
    setBody(groups);

    // The design's size, or what the layout needs at a larger font.
    resize(QSize(263, 189).expandedTo(minimumSizeHint()));
    FormCreate();
}

void TGlobalRefineForm::FormShow() {
    m_rarityMax->setCurrentText(ToDisplay(settings().MaxRarity));
    m_binding.show(settings());
}

void TGlobalRefineForm::Button1Click() {
    // The boxes are read through the binding; the hand-down to the per-type
    // permissions is core's.
    RefineSettings chosen = settings();
    m_binding.store(chosen);
    ApplyGeneralRefine(settings(),
                       GeneralRefine{FromDisplay(m_rarityMax->currentText()), chosen.GlobalMil,
                                     chosen.GlobalCov, chosen.GlobalCyb});
}

void TGlobalRefineForm::Button3Click() {
    m_rarityMax->setCurrentText(ToDisplay(kVeryRare));
    m_binding.reset(settings());
}

}  // namespace mervick::ui
