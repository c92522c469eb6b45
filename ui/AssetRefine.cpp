/*
 * Describes the asset dialog as constant tables and hands them to TableRefineForm; the class adds
 * no behaviour of its own. The rows reach the settings through member pointers, so a new limit
 * needs a field in RefineSettings as well as a row here.
 */
#include "AssetRefine.h"

namespace mervick::ui {
namespace {

using S = RefineSettings;

// The armor label has never had a colon; players know the dialog so.
constexpr detail::RangeRow kRanges[] = {
    {"HP:", "MinHp", "MaxHp", &S::AssetMinHp, &S::AssetMaxHp},
    {"Firepower:", "MinFp", "MaxFp", &S::AssetMinFp, &S::AssetMaxFp},
    {"Armor", "MinArmor", "MaxArmor", &S::AssetMinArmor, &S::AssetMaxArmor},
    {"Stealth:", "MinStealth", "MaxStealth", &S::AssetMinStealth, &S::AssetMaxStealth},
    {"Perception:", "MinPerc", "MaxPerc", &S::AssetMinPerc, &S::AssetMaxPerc},
    {"CyberAffinity:", "MinCa", "MaxCa", &S::AssetMinCa, &S::AssetMaxCa},
};

// Each row pairs an asset setting with its general permission. Swapping two of the Global pointers
// would still compile.
constexpr detail::CheckRow kChecks[] = {
    {"Mil", "Allow military assets", &S::AssetMil, &S::GlobalMil},
    {"Cov", "Allow covert assets", &S::AssetCov, &S::GlobalCov},
    {"Cyb", "Allow cyberops assets", &S::AssetCyb, &S::GlobalCyb},
};

constexpr detail::RefineTable kTable{"Refine Asset Limits", kRanges, "Deployment Costs", kChecks,
                                     QSize(263, 309)};

}  // namespace

TAssetRefineForm::TAssetRefineForm(RefineSettings& settings, Desktop& desktop, QWidget* parent)
    : TableRefineForm(kTable, settings, desktop, parent) {}

}  // namespace mervick::ui
