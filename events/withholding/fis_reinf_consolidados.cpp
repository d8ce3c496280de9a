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

// The five totals of withholding that RTom and RPrest share.
template <typename Item>
void LerTotaisRetencao(const fiscal::events::TLeitor& l, Item& i)
{
    Decimal(l, QStringLiteral("vlrTotalBaseRet"), i.vlrTotalBaseRet);
    Decimal(l, QStringLiteral("vlrTotalRetPrinc"), i.vlrTotalRetPrinc);
    Decimal(l, QStringLiteral("vlrTotalRetAdic"), i.vlrTotalRetAdic);
    Decimal(l, QStringLiteral("vlrTotalNRetPrinc"), i.vlrTotalNRetPrinc);
    Decimal(l, QStringLiteral("vlrTotalNRetAdic"), i.vlrTotalNRetAdic);
}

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
        LerTotaisRetencao(l, i);
        Cada(l, nivel + 1, QStringLiteral("infoCRTom"), [&] {
            auto& c = i.infoCRTom.New();
            Texto(l, QStringLiteral("CRTom"), c.CRTom);
            Decimal(l, QStringLiteral("VlrCRTom"), c.VlrCRTom);
            Decimal(l, QStringLiteral("VlrCRTomSusp"), c.VlrCRTomSusp);
        });
    });
    Cada(l, nivel, QStringLiteral("RPrest"), [&] {
        auto& i = t.RPrest.New();
        Codigo(l, QStringLiteral("tpInscTomador"), i.tpInscTomador, StrToTpInscricao);
        Texto(l, QStringLiteral("nrInscTomador"), i.nrInscTomador);
        LerTotaisRetencao(l, i);
    });
    Cada(l, nivel, QStringLiteral("RRecRepAD"), [&] {
        auto& i = t.RRecRepAD.New();
        Texto(l, QStringLiteral("cnpjAssocDesp"), i.cnpjAssocDesp);
        Decimal(l, QStringLiteral("vlrTotalRep"), i.vlrTotalRep);
        Decimal(l, QStringLiteral("vlrTotalRet"), i.vlrTotalRet);
        Decimal(l, QStringLiteral("vlrTotalNRet"), i.vlrTotalNRet);
        Texto(l, QStringLiteral("CRRecRepAD"), i.CRRecRepAD);
        Decimal(l, QStringLiteral("vlrCRRecRepAD"), i.vlrCRRecRepAD);
        Decimal(l, QStringLiteral("vlrCRRecRepADSusp"), i.vlrCRRecRepADSusp);
    });
    Cada(l, nivel, QStringLiteral("RComl"), [&] {
        auto& i = t.RComl.New();
        Decimal(l, QStringLiteral("vlrCPApur"), i.vlrCPApur);
        Decimal(l, QStringLiteral("vlrRatApur"), i.vlrRatApur);
        Decimal(l, QStringLiteral("vlrSenarApur"), i.vlrSenarApur);
        Decimal(l, QStringLiteral("vlrCPSusp"), i.vlrCPSusp);
        Decimal(l, QStringLiteral("vlrRatSusp"), i.vlrRatSusp);
        Decimal(l, QStringLiteral("vlrSenarSusp"), i.vlrSenarSusp);
        Texto(l, QStringLiteral("CRComl"), i.CRComl);
        Decimal(l, QStringLiteral("vlrCRComl"), i.vlrCRComl);
        Decimal(l, QStringLiteral("vlrCRComlSusp"), i.vlrCRComlSusp);
    });
    Cada(l, nivel, QStringLiteral("RAquis"), [&] {
        auto& i = t.RAquis.New();
        Texto(l, QStringLiteral("CRAquis"), i.CRAquis);
        Decimal(l, QStringLiteral("vlrCRAquis"), i.vlrCRAquis);
        Decimal(l, QStringLiteral("vlrCRAquisSusp"), i.vlrCRAquisSusp);
    });
    Cada(l, nivel, QStringLiteral("RCPRB"), [&] {
        auto& i = t.RCPRB.New();
        Inteiro(l, QStringLiteral("codRec"), i.codRec);
        Decimal(l, QStringLiteral("vlrCPApurTotal"), i.vlrCPApurTotal);
        Decimal(l, QStringLiteral("vlrCPRBSusp"), i.vlrCPRBSusp);
        Texto(l, QStringLiteral("CRCPRB"), i.CRCPRB);
        Decimal(l, QStringLiteral("vlrCRCPRB"), i.vlrCRCPRB);
        Decimal(l, QStringLiteral("vlrCRCPRBSusp"), i.vlrCRCPRBSusp);
    });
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
