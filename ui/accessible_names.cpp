#include "accessible_names.h"

#include <array>
#include <string_view>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace mervick::ui {
namespace {

struct ControlName final {
    std::string_view form;  // the form's class
    const char* object;
    const char* name;
};

constexpr std::array kNames = {
    // The main window.
    ControlName{"mervick::ui::TMasterForm", "CardList", "Card selection"},
    ControlName{"mervick::ui::TMasterForm", "ResultList", "Results"},
    ControlName{"mervick::ui::TMasterForm", "HQBox", "Headquarters"},
    ControlName{"mervick::ui::TMasterForm", "TotalBox", "Total"},
    ControlName{"mervick::ui::TMasterForm", "AssetLimit", "Assets limit"},
    ControlName{"mervick::ui::TMasterForm", "BaseLimit", "Bases limit"},
    ControlName{"mervick::ui::TMasterForm", "EnhanceLimit", "Enhancements limit"},
    ControlName{"mervick::ui::TMasterForm", "IntervenLimit", "Interventions limit"},
    ControlName{"mervick::ui::TMasterForm", "ProgramLimit", "Programs limit"},
    ControlName{"mervick::ui::TMasterForm", "AssetRefine", "Refine assets"},
    ControlName{"mervick::ui::TMasterForm", "BaseRefine", "Refine bases"},
    ControlName{"mervick::ui::TMasterForm", "EnhanceRefine", "Refine enhancements"},
    ControlName{"mervick::ui::TMasterForm", "IntervenRefine", "Refine interventions"},
    ControlName{"mervick::ui::TMasterForm", "ProgramRefine", "Refine programs"},
    ControlName{"mervick::ui::TMasterForm", "GlobalRefine", "Refine general limits"},
    // The general dialog.
    ControlName{"mervick::ui::TGlobalRefineForm", "RarityMax", "Maximum rarity"},
    // The asset dialog.
    ControlName{"mervick::ui::TAssetRefineForm", "MinHp", "Minimum HP"},
    ControlName{"mervick::ui::TAssetRefineForm", "MaxHp", "Maximum HP"},
    ControlName{"mervick::ui::TAssetRefineForm", "MinFp", "Minimum firepower"},
    ControlName{"mervick::ui::TAssetRefineForm", "MaxFp", "Maximum firepower"},
    ControlName{"mervick::ui::TAssetRefineForm", "MinArmor", "Minimum armor"},
    ControlName{"mervick::ui::TAssetRefineForm", "MaxArmor", "Maximum armor"},
    ControlName{"mervick::ui::TAssetRefineForm", "MinStealth", "Minimum stealth"},
    ControlName{"mervick::ui::TAssetRefineForm", "MaxStealth", "Maximum stealth"},
    ControlName{"mervick::ui::TAssetRefineForm", "MinPerc", "Minimum perception"},
    ControlName{"mervick::ui::TAssetRefineForm", "MaxPerc", "Maximum perception"},
    ControlName{"mervick::ui::TAssetRefineForm", "MinCa", "Minimum cyber affinity"},
    ControlName{"mervick::ui::TAssetRefineForm", "MaxCa", "Maximum cyber affinity"},
    // The base dialog.
    ControlName{"mervick::ui::TBaseRefineForm", "MinHp", "Minimum HP"},
    ControlName{"mervick::ui::TBaseRefineForm", "MaxHP", "Maximum HP"},
    // The program dialog.
    ControlName{"mervick::ui::TProgRefineForm", "MinCA", "Minimum cyber affinity"},
    ControlName{"mervick::ui::TProgRefineForm", "MaxCA", "Maximum cyber affinity"},
    // The Rules dialog.
    ControlName{"mervick::ui::TDeckRulesForm", "MaxCopies", "Most copies of one card"},
    ControlName{"mervick::ui::TDeckRulesForm", "StartDeck", "Deck to start from"},
    ControlName{"mervick::ui::TDeckRulesForm", "BrowseButton", "Browse for a deck to start from"},
    ControlName{"mervick::ui::TDeckRulesForm", "ClearButton", "Clear the deck to start from"},
    // The Build Several Decks dialog.
    ControlName{"mervick::ui::TSeveralDecksForm", "DeckCount", "Number of decks"},
    ControlName{"mervick::ui::TSeveralDecksForm", "DeckFolder", "Folder for the decks"},
    ControlName{"mervick::ui::TSeveralDecksForm", "BrowseButton", "Browse for the folder"},
    // The help window.
    ControlName{"mervick::ui::HelpViewer", "HelpText", "Help text"},
};

}  // namespace

QStringList NameControls(QWidget& form) {
    const std::string_view formClass = form.metaObject()->className();
    QStringList missing;
    for (const ControlName& entry : kNames) {
        if (entry.form != formClass) {
            continue;
        }
        auto* control = form.findChild<QWidget*>(QString::fromLatin1(entry.object));
        if (control == nullptr) {
            missing << QString::fromLatin1(entry.object);
            continue;
        }
        const QString name = QString::fromLatin1(entry.name);
        control->setAccessibleName(name);
        // On Linux a combo box is called by its text; its edit field and
        // its list are what take the focus, so they carry the name.
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            if (combo->lineEdit() != nullptr) {
                combo->lineEdit()->setAccessibleName(name);
            }
            combo->view()->setAccessibleName(name + QStringLiteral(" choices"));
        }
    }
    return missing;
}

void KeepOutOfAccessibleTree(QWidget& widget) {
    // The accessible tree lists a widget's children but not the windows among
    // them; a window never shown has no place in the tree at all.
    const bool visible = widget.isVisible();
    widget.setAttribute(Qt::WA_WindowPropagation);  // still the parent's font
    widget.setWindowFlag(Qt::Window);
    widget.setVisible(visible);
}

}  // namespace mervick::ui
