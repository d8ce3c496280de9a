#pragma once
// The payroll table events (the employer, its establishments, rubrics,
// lotations, job positions and working hours): one body for all, over the
// shared base's table body. An event gives its information group's tag, what
// identifies the item, what writes its data and which rule it follows for
// the new validity; the body writes the operation by ModoLancamento, the
// identification in every operation, the data unless the item is removed,
// and the new validity only when it changes.
#include "fis_quillon_gerar_grupos.h"

#include <QString>

#include <utility>

namespace fiscal::events {

// When a change writes the validity the item moves to: S-1000, S-1005,
// S-1010 and S-1020 need the group created and its start filled; S-1030 and
// S-1050 need the group created only (an empty start is then written empty,
// with an alert).
enum class TRegraNovaValidade { GrupoComInicio, GrupoExistente };

// Whether novaValidade is written: only on a change, only for a created
// group (nullptr: never created), and under the event's rule.
bool NovaValidadeEscrita(TModoLancamento modo, const TIdePeriodo* novaValidade, TRegraNovaValidade regra);

TOperacaoTabela OperacaoDoModo(TModoLancamento modo);

class TQuillonEventoTabela : public TQuillonEventoGrupos {
public:
    using TQuillonEventoGrupos::TQuillonEventoGrupos;

    TModoLancamento ModoLancamento = TModoLancamento::mlInclusao;

protected:
    // The information group Grupo with the operation of ModoLancamento:
    // what Identificacao writes, then, unless the item is removed, what Dados
    // writes, then, on a change, novaValidade under the rule. novaValidade
    // is the group when the event created it, else nullptr: the body never
    // creates it.
    template <typename Identificacao, typename Dados>
    void GerarTabela(const QString& Grupo, Identificacao&& identificacao, Dados&& dados,
                     const TIdePeriodo* novaValidade, TRegraNovaValidade regra)
    {
        const TModoLancamento modo = ModoLancamento;
        EscreverTabela(
            Grupo, OperacaoDoModo(modo),
            [&] {
                identificacao();
                if (modo != TModoLancamento::mlExclusao)
                    dados();
            },
            [&] {
                if (NovaValidadeEscrita(modo, novaValidade, regra))
                    GerarIdePeriodo(*novaValidade, QStringLiteral("novaValidade"));
            });
    }
};

}  // namespace fiscal::events
