#include "accessible_names.h"

#include <array>
#include <string_view>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QKeySequence>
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
    // The Statistics window; its charts and their tables are named by their titles.
    ControlName{"mervick::ui::StatisticsWindow", "ChartList", "Charts"},
};

/// A combo box as a screen reader should hear it: named for what it
/// chooses, with the chosen text as its value. Qt's own interface names a
/// combo box by its text on Linux, so the prompt is never read; this one
/// keeps Qt's parts (the drop-down list, then the edit field) and actions.
class NamedComboBox final : public QAccessibleWidget {
public:
    explicit NamedComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
            case QAccessible::Name: {
                const QString name = QAccessibleWidget::text(t);
                return name.isEmpty() ? shown() : name;
            }
            case QAccessible::Value:
                return shown();
            case QAccessible::Accelerator:
                return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
            default:
                return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override { return box()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override {
        if (index == 0) {
            return QAccessible::queryAccessibleInterface(box()->view());
        }
        if (index == 1 && box()->isEditable()) {
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        }
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) {
            return -1;
        }
        if (child->object() == box()->view()) {
            return 0;
        }
        if (box()->isEditable() && child->object() == box()->lineEdit()) {
            return 1;
        }
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        if (box()->isEditable()) {
            const QLineEdit* edit = box()->lineEdit();
            if (QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(x, y)) {
                return child(1);
            }
        }
        return nullptr;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& action) override {
        if (action != showMenuAction() && action != pressAction()) {
            return;
        }
        if (box()->view()->isVisible()) {
            box()->hidePopup();
        } else {
            box()->showPopup();
        }
    }

    QStringList keyBindingsForAction(const QString& /*action*/) const override { return {}; }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
    QString shown() const {
        return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
    }
};

QAccessibleInterface* ComboBoxFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QComboBox")) {
        return nullptr;
    }
    auto* box = qobject_cast<QComboBox*>(object);
    return box != nullptr ? new NamedComboBox(box) : nullptr;
}

/// Gives `box` the interface above. A box asked for its interface while it
/// was being built (its own changes announce themselves) holds Qt's, which
/// is dropped here so that the next question makes the named one.
void UseNamedInterface(QComboBox& box) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&box);
    if (iface != nullptr && dynamic_cast<NamedComboBox*>(iface) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

}  // namespace

QStringList NameControls(QWidget& form) {
    static const bool kComboBoxesNamed = [] {
        QAccessible::installFactory(ComboBoxFactory);
        return true;
    }();
    Q_UNUSED(kComboBoxesNamed);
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
        // A combo box's edit field shares its name, as a screen reader's
        // review reaches the field inside the named box.
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            if (combo->lineEdit() != nullptr) {
                combo->lineEdit()->setAccessibleName(name);
            }
            combo->view()->setAccessibleName(name + QStringLiteral(" choices"));
            UseNamedInterface(*combo);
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
