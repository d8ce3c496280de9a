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
            auto& e = eventos.New();
            Id(l, e.id);
            Texto(l, QStringLiteral("iniValid"), e.iniValid);
            Texto(l, QStringLiteral("fimValid"), e.fimValid);
            Texto(l, QStringLiteral("dtHoraRecebimento"), e.dtHoraRecebimento);
            Texto(l, QStringLiteral("nrProtocolo"), e.nrProtocolo);
            Texto(l, QStringLiteral("nrRecibo"), e.nrRecibo);
            Texto(l, QStringLiteral("situacaoEvento"), e.situacaoEvento);
            Texto(l, QStringLiteral("aplicacaoRecepcao"), e.aplicacaoRecepcao);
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

void LerInfoTotalContrib(fiscal::events::TLeitor& l, int nivel, TInfoTotalContrib& t, const TCamposTotalContrib& campos)
{
    Texto(l, QStringLiteral("nrRecArqBase"), t.nrRecArqBase);
    Codigo(l, QStringLiteral("indExistInfo"), t.indExistInfo, StrToindExistInfo);
    if (campos.identEscritDCTF)
        Texto(l, QStringLiteral("identEscritDCTF"), t.identEscritDCTF);
    Cada(l, nivel, QStringLiteral("RTom"), [&] {
        auto& i = t.RTom.New();
        Texto(l, QStringLiteral("cnpjPrestador"), i.cnpjPrestador);
        if (campos.cno)
            Texto(l, QStringLiteral("cno"), i.cno);
        totais::LerTotaisRetencao(l, i);
        totais::LerInfoCRTom(l, nivel + 1, i.infoCRTom);
    });
    Cada(l, nivel, QStringLiteral("RPrest"), [&] {
        auto& i = t.RPrest.New();
        Codigo(l, QStringLiteral("tpInscTomador"), i.tpInscTomador, StrToTpInscricao);
        Texto(l, QStringLiteral("nrInscTomador"), i.nrInscTomador);
        totais::LerTotaisRetencao(l, i);
    });
    totais::LerRRecRepAD(l, nivel, t.RRecRepAD);
    totais::LerRComl(l, nivel, t.RComl);
    totais::LerRAquis(l, nivel, t.RAquis);
    totais::LerRCPRB(l, nivel, t.RCPRB);
}

}  // namespace

bool TRetConsultaTotalContrib::LerXml()
{
    XML = Leitor.Arquivo;
    auto& l = Leitor;
    auto& e = evtTotalContrib;
    const TextoCompleto completo(l);
    try {
        l.Grupo = l.Arquivo;
        const bool totais = Grupo(l, 1, QStringLiteral("evtTotalContrib"), [&] {
            leitura::Id(l, e.Id);
            LerIdentificacao(l, 2, e.IdeEvento, e.IdeContri);
            LerIdeRecRetorno(l, 2, e.IdeStatus);
            LerInfoRecEv(l, 2, e.InfoRecEv, TProtocoloRecibo::Entrega);
            Grupo(l, 2, QStringLiteral("infoTotalContrib"),
                  [&] { LerInfoTotalContrib(l, 3, e.InfoTotalContrib, campos_); });
        });
        if (!totais)
            Grupo(l, 1, QStringLiteral("Reinf"),
                  [&] { LerRetornoConsulta(l, 2, e.IdeStatus, e.RetornoEventos, campos_.ligacao); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace fiscal::events::reinf
