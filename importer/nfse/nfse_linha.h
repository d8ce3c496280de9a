#pragma once
// The one service line of a note whose layout gives no lines of its own:
// the line carries the note's values.

#include "nfse_model.h"

namespace fiscal::nfse {

// The line of the note, with its number, key, recoded withholding and
// amounts, the service's code and description, in units ("UND").
TServicoNFSe linhaDaNota(const TNFSe& nota, const QString& servicoId, const QString& servico);

}  // namespace fiscal::nfse
