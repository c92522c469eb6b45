#pragma once
// The main window: the loaded selection, the headquarters choice, one limit
// and one Refine button per drawable card type, the running total and the
// built deck, under a File, a Deck and a Help menu.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <QMainWindow>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <mervick/commands/build_command.h>
#include <mervick/commands/build_history.h>
#include <mervick/commands/commands.h>
#include <mervick/deck/counts.h>
#include <mervick/deck/deck_build.h>
#include <mervick/deck/deck_state.h>
#include <mervick/selection/deck_list.h>
#include <mervick/selection/selection.h>
#include <mervick/settings/player_settings.h>

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QPushButton;

namespace mervick {
class DeckFileError;
class Global;
struct LoadedSelection;
}  // namespace mervick

namespace mervick::ui {

class DeckLinesModel;
class Desktop;
class HelpViewer;
class HqBox;
class ListHints;
class RefineDialog;
class SpinEdit;
class StatisticsWindow;
class TAboutForm;
class TDeckRulesForm;
class TSeveralDecksForm;

namespace detail {
class TopLine;
}

/// The six refinement dialogs, in the order the program creates them. A
/// null pointer leaves its Refine action without effect.
struct RefineDialogs final {
    RefineDialog* base = nullptr;
    RefineDialog* general = nullptr;
    RefineDialog* asset = nullptr;
    RefineDialog* enhancement = nullptr;
    RefineDialog* intervention = nullptr;
    RefineDialog* program = nullptr;
};

/// A QMainWindow: its menu bar and the client area below it are exactly the
/// window's layout, and closing it ends the program as the main window.
class TMasterForm final : public QMainWindow {
    Q_OBJECT

public:
    /// The client area below the menu bar, where the controls stand.
    static constexpr int kClientWidth = 528;
    static constexpr int kClientHeight = 302;

    /// A view over `state`, which must outlive the window.
    TMasterForm(Global& global, DeckState& state, Desktop& desktop,
                const std::filesystem::path& programDirectory, QWidget* parent = nullptr);

    /// How long Save Deck waits on a FIFO's or device's reader that takes
    /// nothing before it reports that the reader stopped: the window must
    /// not freeze on a program that keeps its end open without reading.
    static constexpr std::chrono::seconds kSaveReaderDeadline{10};
    void SetSaveReaderDeadline(std::chrono::milliseconds deadline) {
        m_saveReaderDeadline = deadline;
    }

    void SetRefineDialogs(RefineDialogs dialogs) { m_dialogs = dialogs; }
    /// The refinement dialogs made by `make` at the first Refine click and
    /// reused for every showing after: the window shows without waiting for
    /// six dialogs and their fonts.
    void MakeRefineDialogsOnFirstUse(std::function<RefineDialogs()> make) {
        m_makeDialogs = std::move(make);
    }
    /// The About dialog, made by `make` when Help, About is first chosen (its
    /// title's serif faces are loaded then) and reused for every showing.
    void MakeAboutDialogOnFirstUse(std::function<TAboutForm*()> make) {
        m_makeAbout = std::move(make);
    }
    /// Where Help, Contents looks for the help file, the first place that
    /// holds it wins: beside the program, then the build's fixed path,
    /// unless changed.
    void SetHelpFile(const QStringList& places);
    /// The help window, once Help, Contents has made it; null before.
    HelpViewer* Help() const { return m_help; }

    /// The guarded part of a load, for a deck list file already chosen.
    void LoadSelectionFile(const std::filesystem::path& path);
    /// The same for a name a dialog gave as text.
    void LoadSelectionFile(const QString& path);
    /// Load Selection for a file named outside the open dialog (the command
    /// line, a drop): the same load, refused while Load Selection is disabled.
    /// Returns whether the load ran. The command line and a drop hand over
    /// the name's bytes, which a QString could not keep when they are not
    /// UTF-8.
    bool OpenSelectionFile(const std::filesystem::path& path);
    bool OpenSelectionFile(const QString& path);

    /// The limit behind a card type's spin edit.
    LimitState& Limit(DrawType type) { return m_state.limits[Index(type)]; }
    const LimitState& Limit(DrawType type) const { return m_state.limits[Index(type)]; }

    /// How long a load runs under the busy cursor alone before a progress
    /// dialog shows how far it got and offers to cancel it.
    static constexpr int kLoadProgressDelayMs = 1000;
    /// Changes that delay (tests make it short).
    void SetLoadProgressDelay(int milliseconds) { m_loadProgressDelayMs = milliseconds; }

    /// The settings file: beside the program, or the player's own for an
    /// installed program (FindLocations); empty when there is none.
    std::filesystem::path SettingsFile() const;

public slots:
    void FormResize();
    void OpenButtonClick();
    /// The change handler of all five limits: the total and Build Deck's state.
    void AssetLimitChange();
    void BuildButtonClick();
    void SaveButtonClick();
    void CloseButtonClick();
    void Exit1Click();
    // The Deck menu (deck_menu.cpp).
    /// Deck, Rules: the copy cap and the deck to start from; Ok recounts
    /// every type's limit.
    void DeckRulesClick();
    /// Deck, Build Several Decks: deals several decks from the selection
    /// into one folder.
    void BuildSeveralDecksClick();
    /// Deck, Copy Build Command: the line that runs the mervick-cli beside
    /// the window to repeat the last build, on the clipboard, for the first
    /// shell the system offers (sh; on Windows PowerShell).
    void CopyBuildCommandClick();
    /// The same for `shell`: on Windows, Copy Build Command for Command
    /// Prompt is CopyBuildCommand(CommandShell::Cmd).
    void CopyBuildCommand(CommandShell shell);
    /// Deck, Statistics: the built deck beside what the selection offers,
    /// in a window of its own that follows every build, load and refinement.
    void StatisticsClick();
    /// The Statistics window, once Deck, Statistics has made it; null before.
    StatisticsWindow* Statistics() const { return m_statistics; }
    /// Deck, Keep Selected, Rebuild the Rest (also the result list's
    /// context menu): the selected lines' copies stay, the rest is drawn
    /// again under the shown build's choices with a new seed.
    void KeepSelectedClick();
    /// Deck, Back and Forward: the build before or after the shown one in
    /// this run's history, shown as it was built.
    void BackClick();
    void ForwardClick();
    void AssetRefineClick();
    void BaseRefineClick();
    void EnhanceRefineClick();
    void IntervenRefineClick();
    void ProgramRefineClick();
    void GlobalRefineClick();
    void Contents1Click();
    void About1Click();
    void TandrelHomepage1Click();
    void ZelvaneHomePage1Click();
    // File > Recent Selections (recent_menu.cpp).
    /// Loads `entry` of the list as Load Selection loads a chosen file; one
    /// no longer there is said so and taken off the list.
    void RecentSelectionClick(const std::string& entry);
    /// Recent Selections, Clear List.
    void ClearRecentSelectionsClick();
    /// The submenu from the list in the settings file now.
    void UpdateRecentMenu();
    void CardListMouseMove(QPoint pos);
    void ResultListMouseMove(QPoint pos);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate(const std::filesystem::path& programDirectory);
    void CreateControls();
    void CreateMenu();
    void RunRefine(RefineDialog* dialog, std::span<const DrawType> types, bool general);
    /// Keeps `deck` as the built deck and shows it in the result list.
    void ShowBuiltDeck(BuiltDeck deck);
    /// Puts `items` in the HQ box (its edit text is then the first item's).
    void ShowHqItems(HqItems items);
    void RememberDeckDirectory(const std::filesystem::path& file);
    /// The remembered deck folder, as the dialogs take it; empty when none.
    QString RememberedDeckDirectory();
    /// Where an installed program's file dialog starts when the player has
    /// not steered it yet; empty leaves the platform's choice.
    QString InstalledStartFolder();
    /// Fills the widgets from a load that went through.
    void ShowLoadedSelection(LoadedSelection loaded);
    void LoadFailed(const DeckFileError& error);
    void CreateListHints();
    /// The Deck menu's items enabled by what the window holds now.
    void UpdateDeckMenu();
    /// The headquarters a start deck brings, when the rules hold one that
    /// does; throws the core's error when the selection cannot give it.
    std::optional<std::string> PlaceRules(const DeckRules& rules) const;
    /// Shows the rules in force: a start deck's headquarters in the HQ box,
    /// which it overrides, and a line under the controls while any rule is
    /// set.
    void ShowRules();
    /// The HQ text a build reads: the player's, also while a start deck's
    /// headquarters stands in the box.
    QString HqChoice() const;
    /// A build of what the window holds now, with a new seed: what Build
    /// Deck builds, and Build Several Decks with its number and folder.
    BuildChoices ChoicesNow() const;
    /// The one way a failed build of `choices` is told (DescribeBuildFailure).
    void ShowBuildFailure(const std::exception& error, const BuildChoices& choices);
    void CreateDeckMenu();
    void CreateRecentMenu(QMenu& file);
    /// Build Several Decks' dialog, offering the last number and folder;
    /// true when the player chose them.
    bool AskSeveralDecks();
    /// The command line that repeats the build of `choices`.
    BuildCommand CommandFor(const BuildChoices& choices) const;
    BuildCommand CommandFor(const BuildChoices& choices, const RefineSettings& settings) const;
    /// What Copy Build Command copies after a build, and its menu caption.
    void RememberBuild(std::optional<BuildCommand> command);
    /// Counts again what the Statistics window shows, while it is open.
    void UpdateStatistics();

    /// A deck the result list showed, with what it was built from, so Back
    /// and Forward show it again and Keep Selected rebuilds it as it was.
    struct RememberedBuild final {
        BuiltDeck deck;
        BuildChoices choices;
        RefineSettings settings;  ///< the filters it was drawn under
        BuildCommand command;
        /// Which load it was drawn from (m_loadGeneration): only a build
        /// of the loaded selection can keep copies of it.
        std::uint64_t load = 0;
    };
    /// Shows a successful build of `choices` under `settings` and adds it
    /// to the history.
    void ShowNewBuild(BuiltDeck deck, const BuildChoices& choices, const RefineSettings& settings);
    /// Shows a build of the history again (Back, Forward).
    void ShowRememberedBuild(const RememberedBuild* build);
    /// The shown build's copies on the selected lines, in the list's order.
    std::vector<CardEntry> SelectedCopies() const;
    /// Keep Selected, Back and Forward enabled by the history and the
    /// result list's selection.
    void UpdateHistoryActions();

    Global& m_global;
    DeckState& m_state;
    Desktop& m_desktop;
    /// The dialogs, made first if they are made on first use.
    const RefineDialogs& Dialogs();
    RefineDialogs m_dialogs;
    std::function<RefineDialogs()> m_makeDialogs;
    PlayerSettings m_settings;
    bool m_installed = false;
    QString m_lastSaveName;
    std::chrono::milliseconds m_saveReaderDeadline = kSaveReaderDeadline;
    TAboutForm* m_about = nullptr;
    std::function<TAboutForm*()> m_makeAbout;
    HelpViewer* m_help = nullptr;
    QStringList m_helpFiles;
    ListHints* m_cardListHints = nullptr;
    ListHints* m_resultListHints = nullptr;
    /// The found lines of the last load, which CardList shows.
    DeckLineList m_cardLines;
    DeckLinesModel* m_cardModel = nullptr;
    DeckLinesModel* m_resultModel = nullptr;
    /// The HQ box's items (the last load's headquarters choices), which
    /// m_hqModel shows: one string per item, no widget item.
    HqItems m_hqItems;
    /// The player's HQ text while a start deck's headquarters stands in the
    /// box, given back when the rules no longer bring one.
    std::optional<QString> m_heldHqText;
    DeckLinesModel* m_hqModel = nullptr;
    int m_loadProgressDelayMs = kLoadProgressDelayMs;
    /// The deck list the selection was loaded from (LoadedPath).
    std::filesystem::path m_loadedFile;
    /// The last successful Build Deck, as the command that repeats it.
    std::optional<BuildCommand> m_lastBuild;
    /// The real executable's folder, where mervick-cli lies beside the window.
    std::filesystem::path m_programDirectory;
    TDeckRulesForm* m_rulesForm = nullptr;
    TSeveralDecksForm* m_severalForm = nullptr;
    /// Build Several Decks' last choices, offered again.
    std::int32_t m_severalDecks = 2;
    QString m_severalFolder;
    QMenu* RecentSelections1 = nullptr;
    QAction* Rules1 = nullptr;
    QAction* SeveralDecks1 = nullptr;
    QAction* CopyBuildCommand1 = nullptr;
    QAction* Statistics1 = nullptr;
    StatisticsWindow* m_statistics = nullptr;
    QAction* KeepSelected1 = nullptr;
    QAction* Back1 = nullptr;
    QAction* Forward1 = nullptr;
    /// This run's builds shown in the result list (Back, Forward).
    BuildHistory<RememberedBuild> m_builds;
    /// Counts the loads, so a build knows whether the selection it was
    /// drawn from is still the loaded one.
    std::uint64_t m_loadGeneration = 0;
    /// One Copy Build Command item per shell the system offers, the first
    /// of them CopyBuildCommand1.
    std::vector<std::pair<CommandShell, QAction*>> m_copyCommandItems;

    detail::TopLine* MenuSeperator = nullptr;
    QListView* CardList = nullptr;
    QLabel* CardListName = nullptr;
    QLabel* ResultListName = nullptr;
    HqBox* HQBox = nullptr;
    std::array<SpinEdit*, 5> m_limitEdits{};
    std::array<QPushButton*, 5> m_refineButtons{};
    QLineEdit* TotalBox = nullptr;
    QPushButton* GlobalRefine = nullptr;
    QListView* ResultList = nullptr;
    QPushButton* OpenButton = nullptr;
    QPushButton* BuildButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CloseButton = nullptr;
    /// The rules in force, in a status bar below the client area that shows
    /// only while there are some.
    QLabel* RulesLine = nullptr;
    int m_rulesBarHeight = 0;
};

}  // namespace mervick::ui
