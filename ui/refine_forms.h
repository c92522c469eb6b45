#pragma once
// The six refinement dialogs, created once (the window program makes them at
// the first Refine click) and reused for every showing.

#include <QPointer>

#include <mervick/refine/refine_vars.h>

#include "AssetRefine.h"
#include "BaseRefine.h"
#include "EnhanceRefine.h"
#include "GlobalRefine.h"
#include "InterRefine.h"
#include "ProgForm.h"

class QWidget;

namespace mervick::ui {

class Desktop;

/// Owns the six dialogs. They are also children of the window passed at
/// creation, so whichever of the two goes first, each dialog is deleted once.
struct RefineForms final {
    RefineForms(RefineSettings& settings, Desktop& desktop, QWidget* parent);
    RefineForms(const RefineForms&) = delete;
    RefineForms& operator=(const RefineForms&) = delete;
    ~RefineForms();

    QPointer<TBaseRefineForm> base;
    QPointer<TGlobalRefineForm> general;
    QPointer<TAssetRefineForm> asset;
    QPointer<TEnhanceRefineForm> enhancement;
    QPointer<TInterRefineForm> intervention;
    QPointer<TProgRefineForm> program;
};

/// Creates the six dialogs, hidden, in the order base, general, asset,
/// enhancement, intervention, program; each edits `settings` and asks
/// `desktop` for the screen size it centres itself on.
RefineForms CreateRefineForms(RefineSettings& settings, Desktop& desktop, QWidget* parent);

}  // namespace mervick::ui
