// The main window's Deck menu: the rules a build runs under, Build Several
// Decks, Copy Build Command with the line that repeats the last build, and
// the Statistics window.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>

#include <mervick/cards/global.h>
#include <mervick/commands/build_command.h>
#include <mervick/commands/command_texts.h>
#include <mervick/commands/commands.h>
#include <mervick/deck/counts.h>
#include <mervick/deck/deck_build.h>
#include <mervick/deck/deck_rules.h>
#include <mervick/deck/deck_save.h>
#include <mervick/deck/deck_statistics.h>
#include <mervick/files/native_path.h>
#include <mervick/text/messages.h>

#include "DeckRules.h"
#include "Master.h"
#include "SeveralDecks.h"
#include "busy_cursor.h"
#include "desktop.h"
#include "display_text.h"
#include "hq_box.h"
#include "path_text.h"
#include "statistics_window.h"

namespace mervick::ui {

void TMasterForm::CreateDeckMenu() {
    QMenu* deck1 = menuBar()->addMenu(MessageToDisplay(kDeckMenuCaption));
    deck1->setObjectName(QStringLiteral("Deck1"));
    Rules1 =
        deck1->addAction(MessageToDisplay(kDeckRulesCaption), this, &TMasterForm::DeckRulesClick);
    Rules1->setObjectName(QStringLiteral("Rules1"));
    SeveralDecks1 = deck1->addAction(MessageToDisplay(kBuildSeveralDecksCaption), this,
                                     &TMasterForm::BuildSeveralDecksClick);
    SeveralDecks1->setObjectName(QStringLiteral("SeveralDecks1"));
    // Windows Terminal opens PowerShell, where cmd's escapes mean nothing, and
    // the Command Prompt reads no PowerShell: a line for each.
    for (const CommandShell shell : OfferedCommandShells()) {
        QAction* item =
            deck1->addAction(QString(), this, [this, shell] { CopyBuildCommand(shell); });
        item->setObjectName(shell == CommandShell::Cmd ? QStringLiteral("CopyCmdBuildCommand1")
                                                       : QStringLiteral("CopyBuildCommand1"));
        m_copyCommandItems.emplace_back(shell, item);
    }
    CopyBuildCommand1 = m_copyCommandItems.front().second;
    Statistics1 =
        deck1->addAction(MessageToDisplay(kStatisticsCaption), this, &TMasterForm::StatisticsClick);
    Statistics1->setObjectName(QStringLiteral("Statistics1"));
    // Ctrl+T is taken by no other item and is no access key.
    Statistics1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    KeepSelected1 = deck1->addAction(MessageToDisplay(kKeepSelectedCaption), this,
                                     &TMasterForm::KeepSelectedClick);
    KeepSelected1->setObjectName(QStringLiteral("KeepSelected1"));
    Back1 = deck1->addAction(MessageToDisplay(kBuildBackCaption), this, &TMasterForm::BackClick);
    Back1->setObjectName(QStringLiteral("Back1"));
    Back1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    Forward1 =
        deck1->addAction(MessageToDisplay(kBuildForwardCaption), this, &TMasterForm::ForwardClick);
    Forward1->setObjectName(QStringLiteral("Forward1"));
    Forward1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    UpdateHistoryActions();
    // Nothing loaded or built yet. A load, a limit and a build update them,
    // the menu looks again when it opens, and each handler checks anyway.
    Rules1->setEnabled(false);
    SeveralDecks1->setEnabled(false);
    connect(deck1, &QMenu::aboutToShow, this, &TMasterForm::UpdateDeckMenu);
    RememberBuild(std::nullopt);
}

void TMasterForm::UpdateDeckMenu() {
    if (GlobalRefine == nullptr || BuildButton == nullptr) {
        return;  // a limit's first value, set while the controls are made
    }
    // A selection is loaded while the general Refine button is enabled.
    Rules1->setEnabled(GlobalRefine->isEnabled());
    SeveralDecks1->setEnabled(BuildButton->isEnabled());
    for (const auto& [shell, item] : m_copyCommandItems) {
        item->setEnabled(m_lastBuild.has_value());
    }
    UpdateHistoryActions();
}

std::optional<std::string> TMasterForm::PlaceRules(const DeckRules& rules) const {
    if (!rules.startFrom) {
        return std::nullopt;
    }
    const StartCards start = PlaceStartDeck(*rules.startFrom, m_state.selection, rules.maxCopies);
    return start.hq ? std::optional(start.hq->name) : std::nullopt;
}

void TMasterForm::ShowRules() {
    std::optional<std::string> headquarters;
    try {
        headquarters = PlaceRules(m_state.rules);
    } catch (const std::exception&) {
        // The rules were placed when they were set; this is only a note.
    }
    // The start deck's headquarters is the deck's, whatever the box held:
    // the box shows it and takes no choice until the rules drop it.
    if (headquarters) {
        if (!m_heldHqText) {
            m_heldHqText = HQBox->currentText();
        }
        HQBox->SetValue(ToDisplay(*headquarters));
        HQBox->setEnabled(false);
    } else if (m_heldHqText) {
        HQBox->SetValue(*m_heldHqText);
        m_heldHqText.reset();
        HQBox->setEnabled(GlobalRefine->isEnabled());
    }
    const QString note = headquarters ? ToDisplay(StartHeadquartersNote(*headquarters)) : QString();
    HQBox->setToolTip(note);
    HQBox->setAccessibleDescription(note);

    const QString line = MessageToDisplay(RulesInForceLine(m_state.rules));
    RulesLine->setText(line);
    RulesLine->setToolTip(
        m_state.rules.startFrom ? FromPath(PathBytes(m_state.rules.startFrom->file)) : QString());
    const bool shown = !line.isEmpty();
    if (statusBar()->isVisibleTo(this) != shown) {
        // The window grows by the bar and shrinks back by as much, so the
        // client area keeps its size.
        statusBar()->setVisible(shown);
        if (shown) {
            m_rulesBarHeight = statusBar()->sizeHint().height();
        }
        resize(width(), height() + (shown ? m_rulesBarHeight : -m_rulesBarHeight));
    }
    UpdateDeckMenu();
}

void TMasterForm::DeckRulesClick() {
    if (!GlobalRefine->isEnabled()) {
        return;  // no selection to place a start deck against
    }
    if (m_rulesForm == nullptr) {
        m_rulesForm = new TDeckRulesForm(
            m_desktop, [this](const DeckRules& rules) { return PlaceRules(rules); }, this);
    }
    m_rulesForm->FormShow(m_state.rules, RememberedDeckDirectory());
    if (m_desktop.execDialog(*m_rulesForm) != QDialog::Accepted) {
        return;
    }
    m_state.rules = m_rulesForm->Rules();
    ShowRules();
    try {
        const BusyCursor busy(m_desktop);
        Recount(kDrawTypes, m_state.selection, m_state.settings, m_global, m_state.limits,
                m_state.rules);
    } catch (const std::exception& e) {
        m_desktop.showMessage(this, Detail(e.what()));
    }
}

bool TMasterForm::AskSeveralDecks() {
    if (m_severalForm == nullptr) {
        m_severalForm = new TSeveralDecksForm(m_desktop, this);
    }
    QString folder = m_severalFolder;
    if (folder.isEmpty()) {
        folder = RememberedDeckDirectory();
    }
    if (folder.isEmpty()) {
        folder = InstalledStartFolder();
    }
    m_severalForm->FormShow(m_severalDecks, folder);
    if (m_desktop.execDialog(*m_severalForm) != QDialog::Accepted) {
        return false;
    }
    m_severalDecks = m_severalForm->Decks();
    m_severalFolder = m_severalForm->Folder();
    return true;
}

void TMasterForm::BuildSeveralDecksClick() {
    if (!BuildButton->isEnabled() || !AskSeveralDecks()) {
        return;
    }
    BuildChoices choices = ChoicesNow();
    choices.decks = m_severalDecks;
    choices.outDir = ToPath(m_severalFolder);
    try {
        std::vector<BuiltDeck> decks;
        std::vector<std::filesystem::path> existing;
        {
            const BusyCursor busy(m_desktop);
            decks = BuildDecks(m_state.selection, m_state.settings, m_global,
                               MakeBuildRequest(choices), *choices.decks);
            // Built, and every file there judged, before the player is asked
            // anything: a question is only ever about files that a Yes will
            // replace.
            existing = JudgeSeveralDeckPaths(choices.outDir, *choices.decks, true);
        }
        if (!existing.empty() && !m_desktop.askYesNo(this, MessageToDisplay(ReplaceDecksQuestion(
                                                               existing, choices.outDir)))) {
            return;
        }
        std::size_t saved = 0;
        {
            const BusyCursor busy(m_desktop);
            // Only the files the player agreed to are replaced; one that
            // appeared since is left alone.
            saved = SaveSeveralDecks(choices.outDir, decks, existing).size();
        }
        RememberBuild(CommandFor(choices));
        m_desktop.showMessage(this, MessageToDisplay(SavedDecksMessage(saved, choices.outDir) +
                                                     SeedNote(choices.seed) + "."));
    } catch (const std::exception& e) {
        ShowBuildFailure(e, choices);
    }
}

BuildCommand TMasterForm::CommandFor(const BuildChoices& choices) const {
    return CommandFor(choices, m_state.settings);
}

BuildCommand TMasterForm::CommandFor(const BuildChoices& choices,
                                     const RefineSettings& settings) const {
    return MakeBuildCommand(choices, {.program = CommandLineProgramIn(m_programDirectory),
                                      .cards = m_global.CardDataPath(),
                                      .selection = m_loadedFile,
                                      .settings = settings});
}

void TMasterForm::RememberBuild(std::optional<BuildCommand> command) {
    m_lastBuild = std::move(command);
    const std::optional<std::uint32_t> seed =
        m_lastBuild ? std::optional(m_lastBuild->seed) : std::nullopt;
    for (const auto& [shell, item] : m_copyCommandItems) {
        item->setText(ToDisplay(CopyBuildCommandCaption(shell, seed)));
        item->setEnabled(m_lastBuild.has_value());
    }
}

void TMasterForm::CopyBuildCommandClick() {
    CopyBuildCommand(m_copyCommandItems.front().first);
}

void TMasterForm::CopyBuildCommand(CommandShell shell) {
    if (!m_lastBuild) {
        return;
    }
    try {
        // The line is text already, as UTF-8 (WTF-8 for a Windows name with an
        // unpaired surrogate): a card's bytes beyond ASCII are written as the
        // shell recreates them, so it reads as a name's bytes do.
        m_desktop.setClipboardText(FromPath(BuildCommandLine(*m_lastBuild, shell)));
    } catch (const std::exception& e) {
        m_desktop.showMessage(this, ToDisplay(kUnwritableBuildCommandMessage), Detail(e.what()));
    }
}

void TMasterForm::StatisticsClick() {
    if (m_statistics == nullptr) {
        m_statistics = new StatisticsWindow(m_desktop, this);
    }
    m_statistics->BringUp();
    UpdateStatistics();
}

void TMasterForm::UpdateStatistics() {
    if (m_statistics == nullptr || !m_statistics->isVisible()) {
        return;  // counted afresh when it opens
    }
    if (!GlobalRefine->isEnabled()) {
        m_statistics->ShowNote(MessageToDisplay(kStatisticsNothingLoaded));
        return;
    }
    try {
        const BusyCursor busy(m_desktop);
        CardData cards(m_global);
        const DeckStatistics offer =
            SelectionStatistics(m_state.selection, m_state.settings, cards);
        const DeckStatistics deck =
            BuiltDeckStatistics(m_state.deck, m_state.selection, m_state.settings, cards);
        m_statistics->ShowFigures(FiguresOf(deck, offer));
    } catch (const std::exception& e) {
        // A note in the window, not a message box after every build.
        m_statistics->ShowNote(MessageToDisplay(kStatisticsUncountedMessage) + Detail(e.what()));
    }
}

void TMasterForm::ShowNewBuild(BuiltDeck deck, const BuildChoices& choices,
                               const RefineSettings& settings) {
    RememberedBuild build{.deck = deck,
                          .choices = choices,
                          .settings = settings,
                          .command = CommandFor(choices, settings),
                          .load = m_loadGeneration};
    RememberBuild(build.command);
    m_builds.Add(std::move(build));
    ShowBuiltDeck(std::move(deck));
    SaveButton->setEnabled(true);
    UpdateHistoryActions();
}

void TMasterForm::ShowRememberedBuild(const RememberedBuild* build) {
    if (build == nullptr) {
        return;  // nowhere to go
    }
    // Save Deck and Copy Build Command act on the build shown.
    RememberBuild(build->command);
    ShowBuiltDeck(build->deck);
    SaveButton->setEnabled(true);
    UpdateHistoryActions();
}

void TMasterForm::BackClick() {
    ShowRememberedBuild(m_builds.Back());
}

void TMasterForm::ForwardClick() {
    ShowRememberedBuild(m_builds.Forward());
}

std::vector<CardEntry> TMasterForm::SelectedCopies() const {
    std::vector<CardEntry> kept;
    if (ResultList == nullptr) {
        return kept;
    }
    QModelIndexList rows = ResultList->selectionModel()->selectedRows();
    std::ranges::sort(rows, {}, &QModelIndex::row);
    for (const QModelIndex& row : rows) {
        if (row.row() >= 0 && static_cast<std::size_t>(row.row()) < m_state.deck.size()) {
            kept.push_back(m_state.deck[static_cast<std::size_t>(row.row())]);
        }
    }
    return kept;
}

void TMasterForm::UpdateHistoryActions() {
    if (KeepSelected1 == nullptr || ResultList == nullptr) {
        return;  // the menu is made before the lists
    }
    // A build of an earlier load keeps its deck to look at and save, but
    // its copies may no longer be in the selection, so none is kept from it.
    const RememberedBuild* shown = m_builds.Shown();
    KeepSelected1->setEnabled(shown != nullptr && shown->load == m_loadGeneration &&
                              ResultList->selectionModel()->hasSelection());
    Back1->setEnabled(m_builds.CanGoBack());
    Forward1->setEnabled(m_builds.CanGoForward());
}

void TMasterForm::KeepSelectedClick() {
    UpdateHistoryActions();
    if (!KeepSelected1->isEnabled()) {
        return;
    }
    const RememberedBuild& shown = *m_builds.Shown();
    BuildChoices choices = shown.choices;
    choices.seed = DeckRandom::SeedFromClock();
    if (choices.seed == shown.choices.seed) {
        ++choices.seed;  // a reroll in the build's own millisecond still draws anew
    }
    choices.keep = SelectedCopies();
    // Drawn under the filters the shown deck was drawn under, which a
    // Refine dialog may have changed since.
    const RefineSettings settings = shown.settings;
    BuiltDeck deck;
    try {
        const BusyCursor busy(m_desktop);
        deck = BuildDeck(m_state.selection, settings, m_global, MakeBuildRequest(choices));
    } catch (const std::exception& e) {
        // A refused keep leaves the shown deck and its selection, so the
        // player can keep fewer lines.
        ShowBuildFailure(e, choices);
        return;
    }
    ShowNewBuild(std::move(deck), choices, settings);
}

}  // namespace mervick::ui
