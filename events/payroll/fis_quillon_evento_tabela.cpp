/*
 * Decides, for the table events' shared body, which operation a mode stands for and whether the
 * new validity is written with it.
 */
#include "fis_quillon_evento_tabela.h"

namespace fiscal::events {

bool NovaValidadeEscrita(TModoLancamento modo, const TIdePeriodo* novaValidade, TRegraNovaValidade regra)
{
    if (modo != TModoLancamento::mlAlteracao || !novaValidade)
        return false;
    // Not null here; a group with an empty start passes under GrupoExistente only.
    return regra == TRegraNovaValidade::GrupoExistente || !novaValidade->IniValid.isEmpty();
}

TOperacaoTabela OperacaoDoModo(TModoLancamento modo)
{
    switch (modo) {
    case TModoLancamento::mlAlteracao: return TOperacaoTabela::Alteracao;
    case TModoLancamento::mlExclusao: return TOperacaoTabela::Exclusao;
    case TModoLancamento::mlInclusao: break;
    }
    return TOperacaoTabela::Inclusao;
}

}  // namespace fiscal::events
