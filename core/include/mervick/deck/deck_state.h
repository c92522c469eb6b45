#pragma once
// What the main window works on, held without the window.

#include <mervick/deck/counts.h>
#include <mervick/deck/deck_build.h>
#include <mervick/refine/refine_vars.h>
#include <mervick/selection/selection.h>

namespace mervick {

/// The loaded Selection, the settings its filters read, the five limits and
/// the last built deck (what the result list shows and Save Deck writes). The
/// window is a view over it and is made after it, so the state outlives every
/// widget that shows a part of it.
struct DeckState final {
    Selection selection;
    RefineSettings settings;
    Limits limits;
    BuiltDeck deck;
    /// The copy cap and the deck to start from; a load resets them, as it
    /// resets the settings.
    DeckRules rules{};
};

}  // namespace mervick
