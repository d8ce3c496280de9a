#pragma once
// The totals groups the government's answers share: the R-9001 totals of
// each event and the consolidated totals of a period (R-9011, R-5011) carry
// the same withholding amounts and the same RRecRepAD, RComl, RAquis and
// RCPRB groups. Each group is described and read here once; the answers'
// namespaces name them again.
#include "fis_leitor.h"
#include "fis_reinf_comum.h"
#include "fis_reinf_retorno_leitura.h"
#include "text/currency.h"

#include <QString>

namespace fiscal::events::reinf::totais {

// The five withholding totals of a taker's or a provider's group.
struct TTotaisRetencao {
    Currency vlrTotalBaseRet, vlrTotalRetPrinc, vlrTotalRetAdic, vlrTotalNRetPrinc, vlrTotalNRetAdic;
};

struct TinfoCRTomCollectionItem {
    QString CRTom;
    Currency VlrCRTom, VlrCRTomSusp;
};

struct TRRecRepADCollectionItem {
    QString cnpjAssocDesp;
    Currency vlrTotalRep, vlrTotalRet, vlrTotalNRet;
    QString CRRecRepAD;
    Currency vlrCRRecRepAD, vlrCRRecRepADSusp;
};

struct TRComlCollectionItem {
    Currency vlrCPApur, vlrRatApur, vlrSenarApur, vlrCPSusp, vlrRatSusp, vlrSenarSusp;
    QString CRComl;
    Currency vlrCRComl, vlrCRComlSusp;
};

struct TRAquisCollectionItem {
    QString CRAquis;
    Currency vlrCRAquis, vlrCRAquisSusp;
};

struct TRCPRBCollectionItem {
    int codRec = 0;
    Currency vlrCPApurTotal, vlrCPRBSusp;
    QString CRCPRB;
    Currency vlrCRCPRB, vlrCRCPRBSusp;
};

// The five withholding totals, read from the current group.
inline void LerTotaisRetencao(const fiscal::events::TLeitor& l, TTotaisRetencao& i)
{
    leitura::Decimal(l, QStringLiteral("vlrTotalBaseRet"), i.vlrTotalBaseRet);
    leitura::Decimal(l, QStringLiteral("vlrTotalRetPrinc"), i.vlrTotalRetPrinc);
    leitura::Decimal(l, QStringLiteral("vlrTotalRetAdic"), i.vlrTotalRetAdic);
    leitura::Decimal(l, QStringLiteral("vlrTotalNRetPrinc"), i.vlrTotalNRetPrinc);
    leitura::Decimal(l, QStringLiteral("vlrTotalNRetAdic"), i.vlrTotalNRetAdic);
}

// Every occurrence of the group at level nivel below the current one.
void LerInfoCRTom(fiscal::events::TLeitor& l, int nivel, TListaDona<TinfoCRTomCollectionItem>& lista);
void LerRRecRepAD(fiscal::events::TLeitor& l, int nivel, TListaDona<TRRecRepADCollectionItem>& lista);
void LerRComl(fiscal::events::TLeitor& l, int nivel, TListaDona<TRComlCollectionItem>& lista);
void LerRAquis(fiscal::events::TLeitor& l, int nivel, TListaDona<TRAquisCollectionItem>& lista);
void LerRCPRB(fiscal::events::TLeitor& l, int nivel, TListaDona<TRCPRBCollectionItem>& lista);

// A taker's group (RTom) read from the current group: the provider, its
// CNO where the answer's layout carries one, the totals and the CR codes
// at level nivel + 1.
template <typename T>
void LerRTom(fiscal::events::TLeitor& l, int nivel, T& r, bool cno)
{
    leitura::Texto(l, QStringLiteral("cnpjPrestador"), r.cnpjPrestador);
    if constexpr (requires { r.cno; }) {
        if (cno)
            leitura::Texto(l, QStringLiteral("cno"), r.cno);
    }
    LerTotaisRetencao(l, r);
    LerInfoCRTom(l, nivel + 1, r.infoCRTom);
}

// A provider's group (RPrest) read from the current group.
template <typename T>
void LerRPrest(const fiscal::events::TLeitor& l, T& r)
{
    leitura::Codigo(l, QStringLiteral("tpInscTomador"), r.tpInscTomador, StrToTpInscricao);
    leitura::Texto(l, QStringLiteral("nrInscTomador"), r.nrInscTomador);
    LerTotaisRetencao(l, r);
}

// The four CR groups that follow RTom and RPrest, at level nivel.
template <typename T>
void LerGruposCR(fiscal::events::TLeitor& l, int nivel, T& t)
{
    LerRRecRepAD(l, nivel, t.RRecRepAD);
    LerRComl(l, nivel, t.RComl);
    LerRAquis(l, nivel, t.RAquis);
    LerRCPRB(l, nivel, t.RCPRB);
}

}  // namespace fiscal::events::reinf::totais
