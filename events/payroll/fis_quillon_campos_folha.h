#pragma once
// What the field tables of the payroll kinds are written with: a field's
// description in the layouts of the payroll events, and the code of an
// enumeration as the documents carry it.
#include "fis_gerador_campos.h"
#include "fis_quillon_conversao.h"

#include <QString>

namespace fiscal::events::campos_folha {

template <typename G>
using TCampoDesc = TCampoDescricao<G, TVersaoQuillon>;

template <typename E>
QString cod(E valor)
{
    return CodigoQuillon(valor);
}

}  // namespace fiscal::events::campos_folha
