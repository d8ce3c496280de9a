#include "fis_reinf_totais.h"

namespace fiscal::events::reinf::totais {

using namespace leitura;

void LerInfoCRTom(fiscal::events::TLeitor& l, int nivel, TListaDona<TinfoCRTomCollectionItem>& lista)
{
    Cada(l, nivel, QStringLiteral("infoCRTom"), [&] {
        auto& i = lista.New();
        Texto(l, QStringLiteral("CRTom"), i.CRTom);
        Decimal(l, QStringLiteral("VlrCRTom"), i.VlrCRTom);
        Decimal(l, QStringLiteral("VlrCRTomSusp"), i.VlrCRTomSusp);
    });
}

void LerRRecRepAD(fiscal::events::TLeitor& l, int nivel, TListaDona<TRRecRepADCollectionItem>& lista)
{
    Cada(l, nivel, QStringLiteral("RRecRepAD"), [&] {
        auto& i = lista.New();
        Texto(l, QStringLiteral("cnpjAssocDesp"), i.cnpjAssocDesp);
        Decimal(l, QStringLiteral("vlrTotalRep"), i.vlrTotalRep);
        Decimal(l, QStringLiteral("vlrTotalRet"), i.vlrTotalRet);
        Decimal(l, QStringLiteral("vlrTotalNRet"), i.vlrTotalNRet);
        Texto(l, QStringLiteral("CRRecRepAD"), i.CRRecRepAD);
        Decimal(l, QStringLiteral("vlrCRRecRepAD"), i.vlrCRRecRepAD);
        Decimal(l, QStringLiteral("vlrCRRecRepADSusp"), i.vlrCRRecRepADSusp);
    });
}

void LerRComl(fiscal::events::TLeitor& l, int nivel, TListaDona<TRComlCollectionItem>& lista)
{
    Cada(l, nivel, QStringLiteral("RComl"), [&] {
        auto& i = lista.New();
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
}

void LerRAquis(fiscal::events::TLeitor& l, int nivel, TListaDona<TRAquisCollectionItem>& lista)
{
    Cada(l, nivel, QStringLiteral("RAquis"), [&] {
        auto& i = lista.New();
        Texto(l, QStringLiteral("CRAquis"), i.CRAquis);
        Decimal(l, QStringLiteral("vlrCRAquis"), i.vlrCRAquis);
        Decimal(l, QStringLiteral("vlrCRAquisSusp"), i.vlrCRAquisSusp);
    });
}

void LerRCPRB(fiscal::events::TLeitor& l, int nivel, TListaDona<TRCPRBCollectionItem>& lista)
{
    Cada(l, nivel, QStringLiteral("RCPRB"), [&] {
        auto& i = lista.New();
        Inteiro(l, QStringLiteral("codRec"), i.codRec);
        Decimal(l, QStringLiteral("vlrCPApurTotal"), i.vlrCPApurTotal);
        Decimal(l, QStringLiteral("vlrCPRBSusp"), i.vlrCPRBSusp);
        Texto(l, QStringLiteral("CRCPRB"), i.CRCPRB);
        Decimal(l, QStringLiteral("vlrCRCPRB"), i.vlrCRCPRB);
        Decimal(l, QStringLiteral("vlrCRCPRBSusp"), i.vlrCRCPRBSusp);
    });
}

}  // namespace fiscal::events::reinf::totais
