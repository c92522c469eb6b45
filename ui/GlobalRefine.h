#pragma once
// The general refinement dialog: the rarity ceiling and the three general
// resource permissions, which its Ok also hands down to every card type.

#include "refine_form_base.h"

class QComboBox;

namespace mervick::ui {

class TGlobalRefineForm final : public detail::RefineFormBase {
    Q_OBJECT

public:
    TGlobalRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent = nullptr);

    void FormShow() override;
    void Button1Click() override;  // Ok
    void Button3Click() override;  // Defaults

private:
    QComboBox* m_rarityMax;
    detail::RefineBinding m_binding;
};

}  // namespace mervick::ui
