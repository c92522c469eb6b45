/*
 * Creates the refinement dialogs as children of one window, passes each to NameControls, and
 * deletes on destruction those the window has not deleted first.
 */
#include "refine_forms.h"

#include "accessible_names.h"

namespace mervick::ui {

RefineForms::RefineForms(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : base(new TBaseRefineForm(settings, desktop, parent)),
      general(new TGlobalRefineForm(settings, desktop, parent)),
      asset(new TAssetRefineForm(settings, desktop, parent)),
      enhancement(new TEnhanceRefineForm(settings, desktop, parent)),
      intervention(new TInterRefineForm(settings, desktop, parent)),
      program(new TProgRefineForm(settings, desktop, parent)) {
    for (QWidget* form : std::initializer_list<QWidget*>{base, general, asset, enhancement,
                                                         intervention, program}) {
        NameControls(*form);
    }
}

RefineForms::~RefineForms() {
    // A null QPointer means the parent window has deleted that dialog already.
    delete program.data();
    // Deleting a null pointer does nothing, so a dialog that is already gone needs no test.
    delete intervention.data();
    delete enhancement.data();
    delete asset.data();
    delete general.data();
    delete base.data();
}

RefineForms CreateRefineForms(RefineSettings& settings, Desktop& desktop, QWidget* parent) {
    // Returned as a temporary, the struct is built directly in the caller's object; its copy
    // constructor is deleted, so a named local could not be returned.
    return RefineForms(settings, desktop, parent);
}

}  // namespace mervick::ui
