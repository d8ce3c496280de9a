#pragma once
// What the payments of the R-4000 series share, to individuals (R-4010) and
// to companies (R-4020): the first fields of the paying establishment, of a
// nature of income and of a lawsuit suspending a withholding, the last
// fields of a payment, the judicial decision a payment comes from with its
// costs and lawyers, and the payment to a beneficiary living abroad with the
// address there. Each event writes them where its layout puts them; a
// payment abroad of R-4020 also names the beneficiary's relation to the
// payer.
#include "fis_gerador.h"
#include "fis_reinf_conversao.h"
#include "fis_reinf_grupos.h"
#include "text/currency.h"

#include <QDate>
#include <QString>

namespace fiscal::events::reinf {

// The establishment of the taxpayer that paid: what ideEstab opens with.
struct TideEstabPagador {
    TtpInsc tpInscEstab = TtpInsc::tiCNPJ;
    QString nrInscEstab;
};

// A nature of income: what idePgto opens with.
struct TidePgtoNatureza {
    QString natRend;
    QString observ;
};

// A nature of income with its payments, P the payment of the event's layout.
template <typename P>
struct TidePgtoDe : TidePgtoNatureza {
    TListaGrupos<P> infoPgto;
};

struct TideAdvCollectionItem {
    TtpInsc tpInscAdv = TtpInsc::tiCNPJ;
    QString nrInscAdv;
    Currency vlrAdv;
};
using TideAdvCollection = TListaGrupos<TideAdvCollectionItem>;

// The costs of a lawsuit: court costs, lawyers' fees and the lawyers paid.
struct TdespProcJud {
    Currency vlrDespCustas;
    Currency vlrDespAdvogados;
    TideAdvCollection ideAdv;
};

// The judicial decision the payment comes from; written only with its
// number.
struct TinfoProcJud {
    QString nrProc;
    TindOrigemRecursos indOrigRec = TindOrigemRecursos::iorProprios;
    QString cnpjOrigRecurso;
    QString desc;
    TdespProcJud despProcJud;
};

// The beneficiary's address abroad; written only with a street or a postal
// code.
struct TendExt {
    QString dscLograd;
    QString nrLograd;
    QString complem;
    QString bairro;
    QString cidade;
    QString estado;
    QString codPostal;
    QString telef;
};

// A payment to a beneficiary resident abroad; written only with its form of
// taxation.
struct TinfoPgtoExt {
    TindNIF indNIF = TindNIF::nifCom;
    QString nifBenef;
    QString frmTribut;
    TendExt endExt;
};

// The fields that close a payment's own fields in both events: the fund or
// partnership it was paid through with its share, the lawsuit flag, the
// country of residence abroad and, from v2_01_02 on, the bookkeeping date
// and a note.
struct TinfoPgtoFinal {
    QString indFciScp;
    QString nrInscFciScp;
    Currency percSCP;  // one decimal
    QString indJud;
    QString paisResidExt;
    QDate dtEscrCont;
    QString observ;
};

void EscreverIdeEstabPagador(TGerador& g, TVersaoReinf versao, const TideEstabPagador& estab);
// A lawsuit suspending a withholding: what infoProcRet opens with; the
// amounts suspended follow, each event its own.
struct TinfoProcRetProcesso {
    TtpProc tpProcRet = TtpProc::tpAdministrativo;
    QString nrProcRet;
    QString codSusp;
};

// The idePgto groups of either event, more than 100 alerted (the writers
// see the whole type in fis_reinf_listas.h).
template <typename Item>
struct TRepeticao;
const TRepeticao<TidePgtoNatureza>& RepeticaoIdePgto();
// The infoProcRet groups of either event, more than 50 alerted.
const TRepeticao<TinfoProcRetProcesso>& RepeticaoInfoProcRet();
void EscreverInfoPgtoFinal(TGerador& g, TVersaoReinf versao, const TinfoPgtoFinal& pgto);
// despProcJud, written when the lawsuit had costs, lawyers' fees or a
// lawyer: the fees and the lawyers of a lawsuit without court costs are
// part of the decision all the same.
void EscreverDespProcJud(TGerador& g, TVersaoReinf versao, const TdespProcJud& desp);
// infoProcJud with its costs, when it has a number.
void EscreverInfoProcJud(TGerador& g, TVersaoReinf versao, const TinfoProcJud& proc);
// infoPgtoExt with its address, when it has a form of taxation. relFontPg:
// the relation to the payer that R-4020 writes after nifBenef, always (an
// empty element when not given); nullptr for R-4010, which has none.
void EscreverInfoPgtoExt(TGerador& g, TVersaoReinf versao, const TinfoPgtoExt& ext,
                         const QString* relFontPg = nullptr);

}  // namespace fiscal::events::reinf
