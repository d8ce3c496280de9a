#pragma once
// The government's answer to a withholding batch: the batch status with its
// occurrences, the reception data with the protocol and, for each event, its
// R-9001 totals or its R-9005 return. Both forms are read: the SOAP one of
// the 1.x layouts and the REST one of the 2.x layouts.
#include "fis_leitor.h"
#include "fis_reinf_comum.h"
#include "fis_reinf_conversao.h"
#include "fis_reinf_grupos.h"
#include "fis_reinf_retorno_evtret.h"
#include "fis_reinf_totais.h"
#include "text/currency.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace fiscal::events::reinf {

namespace evttotal {

// The groups both totals carry.
using namespace totais;

struct TRTom : TTotaisRetencao {
    QString cnpjPrestador;
    TListaDona<TinfoCRTomCollectionItem> infoCRTom;
};

struct TRPrest : TTotaisRetencao {
    TtpInsc tpInscTomador = TtpInsc::tiCNPJ;
    QString nrInscTomador;
};

struct TRRecEspetDesp {
    Currency vlrReceitaTotal, vlrCPApurTotal, vlrCPSuspTotal;
    QString CRRecEspetDesp;
    Currency vlrCRRecEspetDesp, vlrCRRecEspetDespSusp;
};

struct TinfoTotal {
    QString nrRecArqBase;
    TRTom RTom;
    TRPrest RPrest;
    TListaDona<TRRecRepADCollectionItem> RRecRepAD;
    TListaDona<TRComlCollectionItem> RComl;
    TListaDona<TRAquisCollectionItem> RAquis;
    TListaDona<TRCPRBCollectionItem> RCPRB;
    TRRecEspetDesp RRecEspetDesp;
};

}  // namespace evttotal

// The R-9001 totals of an event. XML is carried and not filled here.
struct TEvtTotal {
    QString Id;
    QString XML;
    TIdeEvento1 IdeEvento;
    TideContrib IdeContrib;
    TideStatus IdeStatus;
    TInfoRecEv InfoRecEv;
    evttotal::TinfoTotal InfoTotal;
};

// One event of the answer: both returns exist; the one not read keeps an
// empty Id. ArquivoReinf is the inner text of the evento element.
struct TeventoCollectionItem {
    QString Id;
    QString ArquivoReinf;
    TEvtTotal evtTotal;
    TevtRet evtRet;
};
using TeventoCollection = TListaDona<TeventoCollectionItem>;

struct TdadosRecepcaoLote {
    QDateTime dhRecepcao;
    QString versaoAplicativoRecepcao;
    QString protocoloEnvio;
};

struct TdadosProcessamentoLote {
    QString versaoAplicativoProcessamentoLote;
};

// The answer to a batch. The caller puts the answer's text in
// Leitor.Arquivo and calls LerXml. Reading never clears: fields found
// overwrite, lists grow, absent groups leave their properties as they were.
class TRetEnvioLote {
public:
    TRetEnvioLote() = default;
    TRetEnvioLote(const TRetEnvioLote&) = delete;
    TRetEnvioLote& operator=(const TRetEnvioLote&) = delete;

    // The REST form when the text names its root, else the SOAP form.
    bool LerXml();
    // False when the reading failed (a code that is no integer, a malformed
    // date-time) or found no batch status (no root the reader knows, or a
    // root without its status code); what was read before stays.
    bool LerXmlRetornadoWebService();
    bool LerXmlRetornadoAPIRest();
    // The events inside the current root (level 1 of Leitor).
    void LerRetornoEventos();

    fiscal::events::TLeitor Leitor;
    QString Id;
    TIdeTransmissor IdeTransmissor;
    TideContrib IdeContribuinte;
    TStatus Status;
    TdadosRecepcaoLote dadosRecepcaoLote;
    TdadosProcessamentoLote dadosProcessamentoLote;
    TeventoCollection evento;
};

}  // namespace fiscal::events::reinf
