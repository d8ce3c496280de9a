#pragma once
// The working regime of the Brovik run, taken from the fiscal module that
// loaded it for the working branch and month.

#include "brovik_fiscal.h"

namespace fiscal::core {
class TsysControl;
class TsysDataModules_Fiscal;
}  // namespace fiscal::core

namespace fiscal::integration {

RegimeBrovik regimeDoModulo(core::TsysDataModules_Fiscal& fiscal, const core::TsysControl& control);

}  // namespace fiscal::integration
