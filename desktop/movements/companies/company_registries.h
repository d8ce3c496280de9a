#pragma once
// The registries a branch cannot be saved without: tax offices (INFAZ),
// municipalities (MUNICIPIO, keyed by their IBGE code) and states (UF).

#include "forms/cad_form.h"

namespace fiscal::movements {

const core::CadDescription& infazDescription();
const core::CadDescription& municipioDescription();
const core::CadDescription& ufDescription();

}  // namespace fiscal::movements
