#include "refine_forms.h"

namespace mervick::ui {

RefineForms::RefineForms(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : base(new TBaseRefineForm(settings, desktop, parent)),
      general(new TGlobalRefineForm(settings, desktop, parent)),
      asset(new TAssetRefineForm(settings, desktop, parent)),
      enhancement(new TEnhanceRefineForm(settings, desktop, parent)),
      intervention(new TInterRefineForm(settings, desktop, parent)),
      program(new TProgRefineForm(settings, desktop, parent)) {}

RefineForms::~RefineForms() {
    // A null QPointer means the parent window has deleted that dialog already.
    delete program.data();
    delete intervention.data();
    delete enhancement.data();
    delete asset.data();
    delete general.data();
    delete base.data();
}

RefineForms CreateRefineForms(RefineSettings& settings, Desktop& desktop, QWidget* parent) {
    return RefineForms(settings, desktop, parent);
}

}  // namespace mervick::ui
