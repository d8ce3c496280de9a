#pragma once
// The government's consolidated return of the R-4000 series for a
// contributor's period (evtRetCons, R-9015): status, receipt with the
// closing indicator, the totals by revenue code as informed, computed and
// declared, and the totals computed for the DCTF. Sub-periods stay the
// document's text.
#include "fis_leitor.h"
#include "fis_reinf_comum.h"
#include "fis_reinf_consolidados.h"
#include "fis_reinf_conversao.h"
#include "fis_reinf_grupos.h"
#include "fis_reinf_retorno_evtret.h"
#include "text/currency.h"

#include <QString>

namespace fiscal::events::reinf {

namespace retcons {

// One total of a revenue code by month, and by sub-period (the document's
// text) in the other four lists. In infoTotalCR only the code, the
// sub-period and the two DCTF amounts are read.
struct TtotApurMenCollectionItem {
    QString CRMen;
    Currency vlrCRMenInf, vlrCRMenCalc, vlrCRMenDCTF, vlrCRMenSuspInf, vlrCRMenSuspCalc, vlrCRMenSuspDCTF;
    QString natRend;
};

#define FIS_RF_TOTAPUR_SUBPERIODO(S)                                                                            \
    struct TtotApur##S##CollectionItem {                                                                     \
        QString perApur##S;                                                                                  \
        QString CR##S;                                                                                       \
        Currency vlrCR##S##Inf, vlrCR##S##Calc, vlrCR##S##DCTF, vlrCR##S##SuspInf, vlrCR##S##SuspCalc,        \
            vlrCR##S##SuspDCTF;                                                                              \
        QString natRend;                                                                                     \
    };
FIS_RF_TOTAPUR_SUBPERIODO(Qui)
FIS_RF_TOTAPUR_SUBPERIODO(Dec)
FIS_RF_TOTAPUR_SUBPERIODO(Sem)
FIS_RF_TOTAPUR_SUBPERIODO(Dia)
#undef FIS_RF_TOTAPUR_SUBPERIODO

struct TtotApur {
    TListaDona<TtotApurMenCollectionItem> totApurMen;
    TListaDona<TtotApurQuiCollectionItem> totApurQui;
    TListaDona<TtotApurDecCollectionItem> totApurDec;
    TListaDona<TtotApurSemCollectionItem> totApurSem;
    TListaDona<TtotApurDiaCollectionItem> totApurDia;
};

struct TinfoCR_CNR : TtotApur {
    QString nrRecArqBase;
    TindExistInfo indExistInfo = TindExistInfo::eiComMovComInfo;
    QString identEscritDCTF;
};

struct TinfoTotalCR : TtotApur {};

}  // namespace retcons

struct TevtRetCons {
    QString Id;
    TIdeEvento1 IdeEvento;
    TideContrib IdeContri;
    TideStatus IdeStatus;
    TInfoRecEv InfoRecEv;
    retcons::TinfoCR_CNR infoCR_CNR;
    retcons::TinfoTotalCR infoTotalCR;
    TRetornoEventosCollection RetornoEventos;
};

// Reads the text in Leitor.Arquivo, keeping a copy in XML: an evtRetCons when
// there is one, else the status and events of a plain Reinf answer. Reading
// adds to what is there; LerXml is false only when the reading failed.
class TRetConsulta_R9015 : public TRespostaLida {
public:
    bool LerXml();

    TevtRetCons evtRetCons;
};

}  // namespace fiscal::events::reinf
