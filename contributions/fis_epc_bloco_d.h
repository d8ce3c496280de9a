#pragma once
// Block D of the EFD-Contribuições file: per establishment, the transport
// and communication service documents: transport bills taken (D100) and
// the consolidations of those issued (D200), of transport tickets (D300)
// and of a fiscal printer's day (D350), communication invoices taken (D500)
// and the consolidation of the communication services provided (D600),
// each with its PIS/COFINS details and processes. This system's generator
// leaves the block without data ("|D001|1|" and "|D990|2|"); every record
// is written when a caller fills it and sets D001 to imComDados.

#include "fis_epc_bloco.h"
#include "fis_epc_blocos.h"
#include "fis_epc_lista.h"
#include "fis_variant.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace fiscal::sped {

// The process records of the block: one register, under the names of each.
struct TRegistroProcessoD {
    QString fNUM_PROC;
    TFisOrigemProcesso fIND_PROC = opJusticaFederal;
};

using TRegistroD111 = TRegistroProcessoD;
using TRegistroD209 = TRegistroProcessoD;
using TRegistroD309 = TRegistroProcessoD;
using TRegistroD359 = TRegistroProcessoD;
using TRegistroD509 = TRegistroProcessoD;
using TRegistroD609 = TRegistroProcessoD;

struct TRegistroD101 {
    TFisNaturezaFrtContratado fIND_NAT_FRT = nfcVendaOnusEstVendedor;
    Currency fVL_ITEM;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    TFisNatBcCred fNAT_BC_CRED = bccVazio;
    Currency fVL_BC_PIS;
    Currency fALIQ_PIS;
    Currency fVL_PIS;
    QString fCOD_CTA;
};

struct TRegistroD105 {
    TFisNaturezaFrtContratado fIND_NAT_FRT = nfcVendaOnusEstVendedor;
    Currency fVL_ITEM;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    TFisNatBcCred fNAT_BC_CRED = bccVazio;
    Currency fVL_BC_COFINS;
    Currency fALIQ_COFINS;
    Currency fVL_COFINS;
    QString fCOD_CTA;
};

// A transport service document taken.
struct TRegistroD100 {
    QString fIND_OPER;
    TFisIndEmit fIND_EMIT = iedfProprio;
    QString fCOD_PART;
    QString fCOD_MOD;
    TFisCodSit fCOD_SIT = sdfRegular;
    QString fSER;
    QString fSUB;
    QString fNUM_DOC;
    QString fCHV_CTE;
    QDate fDT_DOC;
    QDate fDT_A_P;
    QString fTP_CT_e;
    QString fCHV_CTE_REF;
    Currency fVL_DOC;
    Currency fVL_DESC;
    TFisIndFrt fIND_FRT = tfPorContaEmitente;
    Currency fVL_SERV;
    Currency fVL_BC_ICMS;
    Currency fVL_ICMS;
    Currency fVL_NT;
    QString fCOD_INF;
    QString fCOD_CTA;
    TFisRegistroList<TRegistroD101> FRegistroD101;
    TFisRegistroList<TRegistroD105> FRegistroD105;
    TFisRegistroList<TRegistroD111> FRegistroD111;
};

struct TRegistroD201 {
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    Currency fVL_ITEM;
    Currency fVL_BC_PIS;
    Currency fALIQ_PIS;
    Currency fVL_PIS;
    QString fCOD_CTA;
};

struct TRegistroD205 {
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    Currency fVL_ITEM;
    Currency fVL_BC_COFINS;
    Currency fALIQ_COFINS;
    Currency fVL_COFINS;
    QString fCOD_CTA;
};

// The transport documents issued, consolidated.
struct TRegistroD200 {
    QString fCOD_MOD;
    TFisCodSit fCOD_SIT = sdfRegular;
    QString fSER;
    QString fSUB;
    std::int32_t fNUM_DOC_INI = 0;
    std::int32_t fNUM_DOC_FIN = 0;
    std::int32_t fCFOP = 0;
    QDate fDT_REF;
    Currency fVL_DOC;
    Currency fVL_DESC;
    TFisRegistroList<TRegistroD201> FRegistroD201;
    TFisRegistroList<TRegistroD205> FRegistroD205;
    TFisRegistroList<TRegistroD209> FRegistroD209;
};

// The transport tickets, consolidated.
struct TRegistroD300 {
    QString fCOD_MOD;
    QString fSER;
    std::int32_t fSUB = 0;
    std::int32_t fNUM_DOC_INI = 0;
    std::int32_t fNUM_DOC_FIN = 0;
    std::int32_t fCFOP = 0;
    QDate fDT_REF;
    Currency fVL_DOC;
    Currency fVL_DESC;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    Currency fVL_BC_PIS;
    Currency fALIQ_PIS;
    Currency fVL_PIS;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    Currency fVL_BC_COFINS;
    Currency fALIQ_COFINS;
    Currency fVL_COFINS;
    QString fCOD_CTA;
    TFisRegistroList<TRegistroD309> FRegistroD309;
};

// The day's tickets of a fiscal printer. The variant values left unset are
// written empty.
struct TRegistroD350 {
    QString fCOD_MOD;
    QString fECF_MOD;
    QString fECF_FAB;
    QDate fDT_DOC;
    std::int32_t fCRO = 0;
    std::int32_t fCRZ = 0;
    std::int32_t fNUM_COO_FIN = 0;
    Currency fGT_FIN;
    Currency fVL_BRT;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    TFisVariant fVL_BC_PIS;
    TFisVariant fALIQ_PIS;
    TFisVariant fQUANT_BC_PIS;
    TFisVariant fALIQ_PIS_QUANT;
    TFisVariant fVL_PIS;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fALIQ_COFINS;
    TFisVariant fQUANT_BC_COFINS;
    TFisVariant fALIQ_COFINS_QUANT;
    TFisVariant fVL_COFINS;
    QString fCOD_CTA;
    TFisRegistroList<TRegistroD359> FRegistroD359;
};

struct TRegistroD501 {
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    Currency fVL_ITEM;
    TFisNatBcCred fNAT_BC_CRED = bccVazio;
    Currency fVL_BC_PIS;
    Currency fALIQ_PIS;
    Currency fVL_PIS;
    QString fCOD_CTA;
};

struct TRegistroD505 {
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    Currency fVL_ITEM;
    TFisNatBcCred fNAT_BC_CRED = bccVazio;
    Currency fVL_BC_COFINS;
    Currency fALIQ_COFINS;
    Currency fVL_COFINS;
    QString fCOD_CTA;
};

// A communication service document taken (or provided).
struct TRegistroD500 {
    TFisIndOper fIND_OPER = itoContratado;
    TFisIndEmit fIND_EMIT = iedfProprio;
    QString fCOD_PART;
    QString fCOD_MOD;
    TFisCodSit fCOD_SIT = sdfRegular;
    QString fSER;
    std::int32_t fSUB = 0;
    std::int32_t fNUM_DOC = 0;
    QDate fDT_DOC;
    QDate fDT_A_P;
    Currency fVL_DOC;
    Currency fVL_DESC;
    Currency fVL_SERV;
    Currency fVL_SERV_NT;
    Currency fVL_TERC;
    Currency fVL_DA;
    Currency fVL_BC_ICMS;
    Currency fVL_ICMS;
    QString fCOD_INF;
    Currency fVL_PIS;
    Currency fVL_COFINS;
    QString fCHV_DOC_E;
    TFisRegistroList<TRegistroD501> FRegistroD501;
    TFisRegistroList<TRegistroD505> FRegistroD505;
    TFisRegistroList<TRegistroD509> FRegistroD509;
};

// VL_PIS is read as a number (unset is 0), the other variants are written
// empty when unset.
struct TRegistroD601 {
    std::int32_t fCOD_CLASS = 0;
    TFisVariant fVL_ITEM;
    TFisVariant fVL_DESC;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    TFisVariant fVL_BC_PIS;
    TFisVariant fALIQ_PIS;
    TFisVariant fVL_PIS;
    QString fCOD_CTA;
};

struct TRegistroD605 {
    std::int32_t fCOD_CLASS = 0;
    TFisVariant fVL_ITEM;
    TFisVariant fVL_DESC;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fALIQ_COFINS;
    TFisVariant fVL_COFINS;
    QString fCOD_CTA;
};

// The communication services provided, consolidated.
struct TRegistroD600 {
    QString fCOD_MOD;
    std::int32_t fCOD_MUN = 0;
    QString fSER;
    std::int32_t fSUB = 0;
    TFisIndRec fIND_REC = irPropServPrestados;
    std::int32_t fQTD_CONS = 0;
    QDate fDT_DOC_INI;
    QDate fDT_DOC_FIN;
    Currency fVL_DOC;
    Currency fVL_DESC;
    Currency fVL_SERV;
    Currency fVL_SERV_NT;
    Currency fVL_TERC;
    Currency fVL_DA;
    Currency fVL_BC_ICMS;
    Currency fVL_ICMS;
    Currency fVL_PIS;
    Currency fVL_COFINS;
    TFisRegistroList<TRegistroD601> FRegistroD601;
    TFisRegistroList<TRegistroD605> FRegistroD605;
    TFisRegistroList<TRegistroD609> FRegistroD609;
};

struct TRegistroD010 {
    QString fCNPJ;
    TFisRegistroList<TRegistroD100> FRegistroD100;
    TFisRegistroList<TRegistroD200> FRegistroD200;
    TFisRegistroList<TRegistroD300> FRegistroD300;
    TFisRegistroList<TRegistroD350> FRegistroD350;
    TFisRegistroList<TRegistroD500> FRegistroD500;
    TFisRegistroList<TRegistroD600> FRegistroD600;
};

struct TRegistroD001 : TOpenBlocos {
    TFisRegistroList<TRegistroD010> FRegistroD010;
};

struct TRegistroD990 {
    int fQTD_LIN_D = 0;
};

class TBloco_D : public TFisBlocoEPC<TRegistroD001, TRegistroD990, &TRegistroD990::fQTD_LIN_D> {
public:
    TBloco_D();

    TRegistroD001& RegistroD001() const { return RegistroX001(); }
    TRegistroD990& RegistroD990() const { return RegistroX990(); }

    TRegistroD001& RegistroD001New() { return RegistroX001(); }
    TRegistroD010& RegistroD010New() { return RegistroX001().FRegistroD010.New(); }
    // Under the last establishment; without one, the message of a record
    // with no parent, and nothing is added.
    TRegistroD100& RegistroD100New() { return UltimoD010("D100").FRegistroD100.New(); }
    TRegistroD200& RegistroD200New() { return UltimoD010("D200").FRegistroD200.New(); }
    TRegistroD300& RegistroD300New() { return UltimoD010("D300").FRegistroD300.New(); }
    TRegistroD350& RegistroD350New() { return UltimoD010("D350").FRegistroD350.New(); }
    TRegistroD500& RegistroD500New() { return UltimoD010("D500").FRegistroD500.New(); }
    TRegistroD600& RegistroD600New() { return UltimoD010("D600").FRegistroD600.New(); }
    // Under the last document of its kind of the last establishment.
    TRegistroD101& RegistroD101New() { return Ultimo(&Estab::FRegistroD100, "D101", "D100").FRegistroD101.New(); }
    TRegistroD105& RegistroD105New() { return Ultimo(&Estab::FRegistroD100, "D105", "D100").FRegistroD105.New(); }
    TRegistroD111& RegistroD111New() { return Ultimo(&Estab::FRegistroD100, "D111", "D100").FRegistroD111.New(); }
    TRegistroD201& RegistroD201New() { return Ultimo(&Estab::FRegistroD200, "D201", "D200").FRegistroD201.New(); }
    TRegistroD205& RegistroD205New() { return Ultimo(&Estab::FRegistroD200, "D205", "D200").FRegistroD205.New(); }
    TRegistroD209& RegistroD209New() { return Ultimo(&Estab::FRegistroD200, "D209", "D200").FRegistroD209.New(); }
    TRegistroD309& RegistroD309New() { return Ultimo(&Estab::FRegistroD300, "D309", "D300").FRegistroD309.New(); }
    TRegistroD359& RegistroD359New() { return Ultimo(&Estab::FRegistroD350, "D359", "D350").FRegistroD359.New(); }
    TRegistroD501& RegistroD501New() { return Ultimo(&Estab::FRegistroD500, "D501", "D500").FRegistroD501.New(); }
    TRegistroD505& RegistroD505New() { return Ultimo(&Estab::FRegistroD500, "D505", "D500").FRegistroD505.New(); }
    TRegistroD509& RegistroD509New() { return Ultimo(&Estab::FRegistroD500, "D509", "D500").FRegistroD509.New(); }
    TRegistroD601& RegistroD601New() { return Ultimo(&Estab::FRegistroD600, "D601", "D600").FRegistroD601.New(); }
    TRegistroD605& RegistroD605New() { return Ultimo(&Estab::FRegistroD600, "D605", "D600").FRegistroD605.New(); }
    TRegistroD609& RegistroD609New() { return Ultimo(&Estab::FRegistroD600, "D609", "D600").FRegistroD609.New(); }

    void WriteRegistroD001() { WriteRegistroX001(); }
    void WriteRegistroD990() { WriteRegistroX990(); }

protected:
    void WriteRegistrosDoBloco() override;

private:
    using Estab = TRegistroD010;
    TRegistroD010& UltimoD010(const char* Registro) const;
    // The last document of a list of the last establishment; with no
    // establishment the document is missing too, and is the one named.
    template <typename R>
    R& Ultimo(TFisRegistroList<R> TRegistroD010::*Lista, const char* Registro, const char* Pai) const
    {
        const TFisRegistroList<TRegistroD010>& estabelecimentos = RegistroX001().FRegistroD010;
        if (estabelecimentos.IsEmpty()) FisSemRegistroPai(QString::fromLatin1(Registro), QString::fromLatin1(Pai));
        return FisUltimoPai(estabelecimentos.Last().*Lista, QString::fromLatin1(Registro), QString::fromLatin1(Pai));
    }
    // Whether the period of block 0 is filed with the freight table of
    // July 2012.
    bool FreteDe2012() const;
    void WriteRegistroD010(TRegistroD010& r);
};

}  // namespace fiscal::sped
