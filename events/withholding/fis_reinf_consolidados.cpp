/*
 * Fills the consolidated R-2000 totals, or the list of events found when the answer is a plain
 * one. LerXml hands the shared template a callback for the totals group, and the template itself
 * turns to LerRetornoConsulta when the event is absent. The flags in campos_ decide which
 * layout-specific fields are read, so both layouts pass through the same code.
 */
#include "fis_reinf_consolidados.h"

#include "fis_reinf_retorno_leitura.h"

#include <exception>

namespace fiscal::events::reinf {

namespace leitura {

void LerRetornoConsulta(fiscal::events::TLeitor& l, int nivel, TideStatus& status, TRetornoEventosCollection& eventos,
                        bool ligacao)
{
    LerIdeStatus(l, nivel, status);
    Grupo(l, nivel, QStringLiteral("retornoEventos"), [&] {
        Cada(l, nivel + 1, QStringLiteral("evento"), [&] {
            // The item joins the list before its fields are read, so a failure midway leaves a
            // partly filled event behind.
            auto& e = eventos.New();
            Id(l, e.id);
            Texto(l, QStringLiteral("iniValid"), e.iniValid);
            Texto(l, QStringLiteral("fimValid"), e.fimValid);
            Texto(l, QStringLiteral("dtHoraRecebimento"), e.dtHoraRecebimento);
            Texto(l, QStringLiteral("nrProtocolo"), e.nrProtocolo);
            Texto(l, QStringLiteral("nrRecibo"), e.nrRecibo);
            Texto(l, QStringLiteral("situacaoEvento"), e.situacaoEvento);
            Texto(l, QStringLiteral("aplicacaoRecepcao"), e.aplicacaoRecepcao);
            // This return leaves only the callback for the current event; the following ones are
            // still read.
            if (!ligacao)
                return;
            Texto(l, QStringLiteral("tpEntLig"), e.tpEntLig);
            Texto(l, QStringLiteral("cnpjLig"), e.cnpjLig);
            Texto(l, QStringLiteral("tpProc"), e.tpProc);
            Texto(l, QStringLiteral("nrProc"), e.nrProc);
        });
    });
}

}  // namespace leitura

namespace {

using namespace leitura;
using namespace totalcontrib;

// The caller must already have made infoTotalContrib the current group, and nivel is the level of
// the lists inside it.
void LerInfoTotalContrib(fiscal::events::TLeitor& l, int nivel, TInfoTotalContrib& t, const TCamposTotalContrib& campos)
{
    Texto(l, QStringLiteral("nrRecArqBase"), t.nrRecArqBase);
    Codigo(l, QStringLiteral("indExistInfo"), t.indExistInfo, StrToindExistInfo);
    if (campos.identEscritDCTF)
        Texto(l, QStringLiteral("identEscritDCTF"), t.identEscritDCTF);
    Cada(l, nivel, QStringLiteral("RTom"), [&] { totais::LerRTom(l, nivel, t.RTom.New(), campos.cno); });
    Cada(l, nivel, QStringLiteral("RPrest"), [&] { totais::LerRPrest(l, t.RPrest.New()); });
    totais::LerGruposCR(l, nivel, t);
}

}  // namespace

bool TRetConsultaTotalContrib::LerXml()
{
    auto& l = Leitor;
    auto& e = evtTotalContrib;
    return LerTotaisOuRetorno(l, XML, QStringLiteral("evtTotalContrib"), e, TProtocoloRecibo::Entrega, campos_.ligacao, [&] {
        // Levels follow the nesting: the event is 1, this group is 2, and its lists are 3.
        Grupo(l, 2, QStringLiteral("infoTotalContrib"), [&] { LerInfoTotalContrib(l, 3, e.InfoTotalContrib, campos_); });
    });
}

}  // namespace fiscal::events::reinf
