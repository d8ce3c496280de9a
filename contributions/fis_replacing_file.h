#pragma once
// The SPED and DeSTDA writers replace their file only when it is whole,
// through the platform's replacing file.

#include "text/replacing_file.h"

namespace fiscal::sped {

using text::TFisArquivoSubstituto;

}  // namespace fiscal::sped
