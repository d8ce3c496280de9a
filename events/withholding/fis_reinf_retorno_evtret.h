#pragma once
// The government's return for an event of the R-4000 series (evtRet): the
// event's status and occurrences, its receipt and the withholding totals of
// the beneficiary by period. Also the receipt data the totals readers share.
#include "fis_leitor.h"
#include "fis_reinf_comum.h"
#include "fis_reinf_conversao.h"
#include "fis_reinf_grupos.h"
#include "fis_reinf_retorno_leitura.h"
#include "text/currency.h"

#include <QDateTime>
#include <QString>

namespace fiscal::events::reinf {

// The receipt of an event as the totals returns give it. fechRet is read
// only with the consolidated totals of the R-4000 series.
struct TInfoRecEv {
    QString nrRecArqBase;
    QString nrProtEntr;
    QString nrProtLote;
    QDateTime dhProcess;
    QDateTime dhRecepcao;
    QString tpEv;
    QString idEv;
    QString hash;
    TtpFechRet fechRet = TtpFechRet::tfrFechamento;
};

namespace evtret {

struct TtotApurTribMen {
    Currency vlrCRMenInf, vlrCRMenCalc, vlrCRMenSuspInf, vlrCRMenSuspCalc;
};
struct TtotApurMenCollectionItem {
    QString CRMen;
    Currency vlrBaseCRMen, vlrBaseCRMenSusp;
    QString natRend;
    TtotApurTribMen totApurTribMen;
};

struct TtotApurTribQui {
    Currency vlrCRQuiInf, vlrCRQuiCalc, vlrCRQuiSuspInf, vlrCRQuiSuspCalc;
};
struct TtotApurQuiCollectionItem {
    TtpPerApurQui perApurQui = TtpPerApurQui::paq01a15;
    QString CRQui;
    Currency vlrBaseCRQui, vlrBaseCRQuiSusp;
    QString natRend;
    TtotApurTribQui totApurTribQui;
};

struct TtotApurTribDec {
    Currency vlrCRDecInf, vlrCRDecCalc, vlrCRDecSuspInf, vlrCRDecSuspCalc;
};
struct TtotApurDecCollectionItem {
    TtpPerApurDec perApurDec = TtpPerApurDec::pad01a10;
    QString CRDec;
    Currency vlrBaseCRDec, vlrBaseCRDecSusp;
    QString natRend;
    TtotApurTribDec totApurTribDec;
};

struct TtotApurTribSem {
    Currency vlrCRSemInf, vlrCRSemCalc, vlrCRSemSuspInf, vlrCRSemSuspCalc;
};
struct TtotApurSemCollectionItem {
    TtpPerApurSem perApurSem = TtpPerApurSem::pasSemana01;
    QString CRSem;
    Currency vlrBaseCRSem, vlrBaseCRSemSusp;
    QString natRend;
    TtotApurTribSem totApurTribSem;
};

struct TtotApurTribDia {
    Currency vlrCRDiaInf, vlrCRDiaCalc, vlrCRDiaSuspInf, vlrCRDiaSuspCalc;
};
struct TtotApurDiaCollectionItem {
    QString perApurDia;
    QString CRDia;
    Currency vlrBaseCRDia, vlrBaseCRDiaSusp;
    QString natRend;
    TtotApurTribDia totApurTribDia;
};

struct TideEstab {
    TtpInsc tpInsc = TtpInsc::tiCNPJ;
    QString nrInsc;
    QString nrInscBenef;
    QString nmBenef;
    QString ideEvtAdic;
    TListaDona<TtotApurMenCollectionItem> totApurMen;
    TListaDona<TtotApurQuiCollectionItem> totApurQui;
    TListaDona<TtotApurDecCollectionItem> totApurDec;
    TListaDona<TtotApurSemCollectionItem> totApurSem;
    TListaDona<TtotApurDiaCollectionItem> totApurDia;
};

struct TinfoTotal {
    QString nrRecArqBase;
    TideEstab ideEstab;
};

}  // namespace evtret

// One R-9005 return. LerXML reads the text in Leitor.Arquivo, keeping a copy
// in XML; it is false only when the reading failed (a malformed date-time),
// and what was read before the failure stays.
class TevtRet : public TRespostaLida {
public:
    bool LerXML();

    QString Id;
    TIdeEvento1 IdeEvento;
    TideContrib IdeContrib;
    TideStatus IdeStatus;
    TInfoRecEv InfoRecEv;
    evtret::TinfoTotal InfoTotal;
};

namespace leitura {
// The status of an event's return (ideRecRetorno / ideStatus), shared by the
// totals readers; the current group is the event, read at level nivel.
// LerIdeStatus reads the ideStatus group alone, wherever it lies.
void LerIdeStatus(fiscal::events::TLeitor& l, int nivel, TideStatus& status);
void LerIdeRecRetorno(fiscal::events::TLeitor& l, int nivel, TideStatus& status);
// The event's period and contributor (ideEvento, ideContri).
void LerIdentificacao(fiscal::events::TLeitor& l, int nivel, TIdeEvento1& evento, TideContrib& contrib);
// The receipt (infoRecEv) with the protocol each return carries: that of
// the batch (nrProtLote) in the R-4000 series, of the delivery (nrProtEntr)
// in the others.
enum class TProtocoloRecibo { Lote, Entrega };
void LerInfoRecEv(fiscal::events::TLeitor& l, int nivel, TInfoRecEv& info, TProtocoloRecibo protocolo);
}  // namespace leitura

}  // namespace fiscal::events::reinf
