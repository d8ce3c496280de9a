/*
 * Models block C as a tree of plain records and gives callers a New method for each record below
 * the root. The root holds the establishments, an establishment holds a list per document group,
 * and a document holds lists of its child records. A New method looks up the last parent at each
 * level and appends under it, so a parent has to be added before its children. Writing walks the
 * same tree, except for the SAT coupons, and four callbacks let the caller adjust the
 * fiscal-printer tax records on the way out. The structs check and calculate nothing; they carry
 * what the caller stored.
 */
#pragma once
// Block C of the EFD-Contribuições file: the goods documents of the period
// per establishment (invoices with their items, imports and processes, the
// consolidations of electronic invoices, consumer invoices, fiscal printers,
// utility bills and SAT equipment). Like blocks A and I it is written in
// passes while it is filled: each pass writes what was added since the last
// one under the last establishment and frees the documents it wrote.

#include "fis_epc_bloco.h"
#include "fis_epc_blocos.h"
#include "fis_epc_lista.h"
#include "fis_variant.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <functional>

namespace fiscal::sped {

// The callback types below take these records by const reference, which needs only their names.
// The full definitions follow with the other fiscal-printer records.
struct TRegistroC481;
struct TRegistroC485;
struct TRegistroC491;
struct TRegistroC495;

// Called before each fiscal-printer record is written, with the record and
// five flags that the handler may set to write a zero value empty.
using TWriteRegistroC481Event =
    std::function<void(const TRegistroC481& AC481, bool& ANullVL_BC_PIS, bool& ANullALIQ_PIS,
                       bool& ANullQUANT_BC_PIS, bool& ANullALIQ_PIS_QUANT, bool& ANullVL_PIS)>;
using TWriteRegistroC485Event =
    std::function<void(const TRegistroC485& AC485, bool& ANullVL_BC_COFINS, bool& ANullALIQ_COFINS,
                       bool& ANullQUANT_BC_COFINS, bool& ANullALIQ_COFINS_QUANT, bool& ANullVL_COFINS)>;
using TWriteRegistroC491Event =
    std::function<void(const TRegistroC491& AC491, bool& ANullVL_BC_PIS, bool& ANullALIQ_PIS,
                       bool& ANullQUANT_BC_PIS, bool& ANullALIQ_PIS_QUANT, bool& ANullVL_PIS)>;
using TWriteRegistroC495Event =
    std::function<void(const TRegistroC495& AC495, bool& ANullVL_BC_COFINS, bool& ANullALIQ_COFINS,
                       bool& ANullQUANT_BC_COFINS, bool& ANullALIQ_COFINS_QUANT, bool& ANullVL_COFINS)>;

// A process referenced by a document or a consolidation (C111, C188, C198,
// C489, C499, C509, C609, C830, C890).
struct TRegistroProcessoC {
    QString fNUM_PROC;
    // Starts at the federal courts value, so a process of another origin has to set it along with
    // the number.
    TFisOrigemProcesso fIND_PROC = opJusticaFederal;
};

// ---- Invoices (C100) and their children ----

struct TRegistroC110 {
    QString fCOD_INF;
    QString fTXT_COMPL;
};

// Adds no member, but is a type of its own, as are the other records built on this base. Their
// lists therefore cannot be mixed up by accident, while a field added to the base appears in all
// nine.
struct TRegistroC111 : TRegistroProcessoC {};

// Import document of one invoice. It holds the same data as C199, but the amounts are fPIS_IMP and
// fCOFINS_IMP here and fVL_PIS_IMP and fVL_COFINS_IMP there, so code written against the field
// names of one does not fit the other.
struct TRegistroC120 {
    TFisDoctoImporta fCOD_DOC_IMP = diImportacao;
    QString fNUM_DOC__IMP;
    Currency fPIS_IMP;
    Currency fCOFINS_IMP;
    QString fNUM_ACDRAW;
};

// One item of an invoice, with its ICMS, IPI, PIS and COFINS figures side by side. No amount is
// derived from a base and a rate: for a PIS base of 1000.00 at 1.65 percent the caller also stores
// the 16.50 in fVL_PIS.
struct TRegistroC170 {
    QString fNUM_ITEM;
    QString fCOD_ITEM;
    QString fDESCR_COMPL;
    TFisVariant fQTD;
    QString fUNID;
    Currency fVL_ITEM;
    Currency fVL_DESC;
    TFisIndMovFisica fIND_MOV = mfSim;
    // The ICMS and IPI codes start at their none and empty values, whereas the PIS and COFINS
    // codes further down start at the normal rate. An item with another PIS or COFINS treatment
    // must set both codes, because nothing here infers them from the amounts.
    TFisCstIcms fCST_ICMS = sticmsNenhum;
    QString fCFOP;
    QString fCOD_NAT;
    Currency fVL_BC_ICMS;
    Currency fALIQ_ICMS;
    Currency fVL_ICMS;
    Currency fVL_BC_ICMS_ST;
    Currency fALIQ_ST;
    Currency fVL_ICMS_ST;
    TFisApuracaoIPI fIND_APUR = iaVazio;
    TFisCstIpi fCST_IPI = stipiVazio;
    QString fCOD_ENQ;
    Currency fVL_BC_IPI;
    Currency fALIQ_IPI;
    Currency fVL_IPI;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    TFisVariant fVL_BC_PIS;
    TFisVariant fALIQ_PIS_PERC;
    // The second way to state PIS: a quantity and an amount per unit instead of a base and a
    // percentage. With 200 units at 0.05 each, fVL_PIS is 10.00. COFINS below has the same two
    // pairs.
    TFisVariant fQUANT_BC_PIS;
    TFisVariant fALIQ_PIS_R;
    TFisVariant fVL_PIS;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fALIQ_COFINS_PERC;
    TFisVariant fQUANT_BC_COFINS;
    TFisVariant fALIQ_COFINS_R;
    TFisVariant fVL_COFINS;
    QString fCOD_CTA;
};

// The consumer electronic invoice's analytical record; its members in
// alphabetical order, its fields written in the layout's.
struct TRegistroC175 {
    // Because the members are alphabetical, filling this struct by position follows neither the
    // layout nor the order of C170. Assign the fields by name.
    TFisVariant fALIQ_COFINS;
    TFisVariant fALIQ_COFINS_QUANT;
    TFisVariant fALIQ_PIS;
    TFisVariant fALIQ_PIS_QUANT;
    QString fCFOP;
    QString fCOD_CTA;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    QString fINFO_COMPL;
    TFisVariant fQUANT_BC_COFINS;
    TFisVariant fQUANT_BC_PIS;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fVL_BC_PIS;
    TFisVariant fVL_COFINS;
    TFisVariant fVL_DESC;
    TFisVariant fVL_OPR;
    TFisVariant fVL_PIS;
};

// One invoice with the lists of its child records. The totals are stored separately from the items
// and are not summed from them, so adding a C170 leaves fVL_DOC and the tax totals as they were.
struct TRegistroC100 {
    // A new record starts as an incoming, self-issued, regular document paid at sight with freight
    // on the issuer's account. These are ordinary values, not markers for "unset", so a sale, for
    // example, must change fIND_OPER itself.
    TFisIndTipoOper fIND_OPER = tpEntradaAquisicao;
    TFisEmitente fIND_EMIT = edEmissaoPropria;
    QString fCOD_PART;
    QString fCOD_MOD;
    TFisCodSit fCOD_SIT = sdfRegular;
    QString fSER;
    QString fNUM_DOC;
    QString fCHV_NFE;
    // A QDate is null until it is assigned, so both dates start out invalid rather than at some
    // default day.
    QDate fDT_DOC;
    QDate fDT_E_S;
    Currency fVL_DOC;
    TFisIndPgto fIND_PGTO = tpVista;
    Currency fVL_DESC;
    Currency fVL_ABAT_NT;
    Currency fVL_MERC;
    TFisIndFrt fIND_FRT = tfPorContaEmitente;
    Currency fVL_FRT;
    Currency fVL_SEG;
    Currency fVL_OUT_DA;
    Currency fVL_BC_ICMS;
    Currency fVL_ICMS;
    Currency fVL_BC_ICMS_ST;
    Currency fVL_ICMS_ST;
    Currency fVL_IPI;
    Currency fVL_PIS;
    Currency fVL_COFINS;
    Currency fVL_PIS_ST;
    Currency fVL_COFINS_ST;
    // The children live inside their invoice and hold no key back to it; being in these lists is
    // the only link. Moving or removing the invoice takes them along.
    TFisRegistroList<TRegistroC110> FRegistroC110;
    TFisRegistroList<TRegistroC111> FRegistroC111;
    TFisRegistroList<TRegistroC120> FRegistroC120;
    TFisRegistroList<TRegistroC170> FRegistroC170;
    TFisRegistroList<TRegistroC175> FRegistroC175;
};

// ---- Consolidations of electronic invoices (C180 sales, C190 purchases) ----

struct TRegistroC181 {
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    QString fCFOP;
    Currency fVL_ITEM;
    TFisVariant fVL_DESC;
    TFisVariant fVL_BC_PIS;
    TFisVariant fALIQ_PIS;
    TFisVariant fQUANT_BC_PIS;
    TFisVariant fALIQ_PIS_QUANT;
    TFisVariant fVL_PIS;
    QString fCOD_CTA;
};

// COFINS counterpart of C181. The consolidation keeps the two taxes in separate records, so the
// caller adds the same item value once to each list, and nothing here compares the two.
struct TRegistroC185 {
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    QString fCFOP;
    Currency fVL_ITEM;
    TFisVariant fVL_DESC;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fALIQ_COFINS;
    TFisVariant fQUANT_BC_COFINS;
    TFisVariant fALIQ_COFINS_QUANT;
    TFisVariant fVL_COFINS;
    QString fCOD_CTA;
};

struct TRegistroC188 : TRegistroProcessoC {};

// Sales of one item over a range of dates. The item is identified here, and the C181 and C185
// children split its total by tax code and CFOP.
struct TRegistroC180 {
    QString fCOD_MOD;
    QDate fDT_DOC_INI;
    QDate fDT_DOC_FIN;
    QString fCOD_ITEM;
    QString fCOD_NCM;
    QString fEX_IPI;
    Currency fVL_TOT_ITEM;
    TFisRegistroList<TRegistroC181> FRegistroC181;
    TFisRegistroList<TRegistroC185> FRegistroC185;
    TFisRegistroList<TRegistroC188> FRegistroC188;
};

// PIS share of a purchase consolidation. Unlike C181 it also names the participant, so the same
// tax code and CFOP can occur once per supplier.
struct TRegistroC191 {
    QString fCNPJ_CPF_PART;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    // A number here but a string in C181 and C170: CFOP 1102 is the integer 1102 in this record
    // and the text "1102" in those. Code that copies between them has to convert, and 0 stands for
    // a code not yet set.
    std::int32_t fCFOP = 0;
    Currency fVL_ITEM;
    TFisVariant fVL_DESC;
    TFisVariant fVL_BC_PIS;
    TFisVariant fALIQ_PIS;
    TFisVariant fQUANT_BC_PIS;
    TFisVariant fALIQ_PIS_QUANT;
    TFisVariant fVL_PIS;
    QString fCOD_CTA;
};

struct TRegistroC195 {
    QString fCNPJ_CPF_PART;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    std::int32_t fCFOP = 0;
    Currency fVL_ITEM;
    TFisVariant fVL_DESC;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fALIQ_COFINS;
    TFisVariant fQUANT_BC_COFINS;
    TFisVariant fALIQ_COFINS_QUANT;
    // Declared as Currency, while its PIS counterpart in C191 is a TFisVariant. A template meant
    // to serve both records has to cope with either type.
    Currency fVL_COFINS;
    QString fCOD_CTA;
};

struct TRegistroC198 : TRegistroProcessoC {};

struct TRegistroC199 {
    TFisDoctoImporta fCOD_DOC_IMP = diImportacao;
    QString fNUM_DOC__IMP;
    Currency fVL_PIS_IMP;
    Currency fVL_COFINS_IMP;
    QString fNUM_ACDRAW;
};

// Purchases of one item over a range of dates. Besides the tax shares and processes it can carry
// import documents, which its sales counterpart C180 has no list for.
struct TRegistroC190 {
    QString fCOD_MOD;
    QDate fDT_REF_INI;
    QDate fDT_REF_FIN;
    QString fCOD_ITEM;
    QString fCOD_NCM;
    QString fEX_IPI;
    Currency fVL_TOT_ITEM;
    TFisRegistroList<TRegistroC191> FRegistroC191;
    TFisRegistroList<TRegistroC195> FRegistroC195;
    TFisRegistroList<TRegistroC198> FRegistroC198;
    TFisRegistroList<TRegistroC199> FRegistroC199;
};

// ---- Consumer invoices (C380 issued, C395 received) ----

struct TRegistroC381 {
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    QString fCOD_ITEM;
    Currency fVL_ITEM;
    TFisVariant fVL_BC_PIS;
    TFisVariant fALIQ_PIS;
    TFisVariant fQUANT_BC_PIS;
    TFisVariant fALIQ_PIS_QUANT;
    TFisVariant fVL_PIS;
    QString fCOD_CTA;
};

struct TRegistroC385 {
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    QString fCOD_ITEM;
    Currency fVL_ITEM;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fALIQ_COFINS;
    TFisVariant fQUANT_BC_COFINS;
    TFisVariant fALIQ_COFINS_QUANT;
    TFisVariant fVL_COFINS;
    QString fCOD_CTA;
};

// A range of issued consumer invoices, described by its first and last date and its first and last
// number, with cancelled value kept apart in fVL_DOC_CANC.
struct TRegistroC380 {
    QString fCOD_MOD;
    QDate fDT_DOC_INI;
    QDate fDT_DOC_FIN;
    // Held as integers, so leading zeros are lost: document 000123 is stored as 123. The largest
    // number that fits is 2147483647. C395 keeps its document number as text and has neither
    // limit.
    std::int32_t fNUM_DOC_INI = 0;
    std::int32_t fNUM_DOC_FIN = 0;
    Currency fVL_DOC;
    Currency fVL_DOC_CANC;
    TFisRegistroList<TRegistroC381> FRegistroC381;
    TFisRegistroList<TRegistroC385> FRegistroC385;
};

// One item of a received consumer invoice, with PIS and COFINS together in a single record. C380
// differs: there each tax has its own child list.
struct TRegistroC396 {
    QString fCOD_ITEM;
    Currency fVL_ITEM;
    Currency fVL_DESC;
    TFisNatBcCred fNAT_BC_CRED = bccVazio;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    Currency fVL_BC_PIS;
    Currency fALIQ_PIS;
    Currency fVL_PIS;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    Currency fVL_BC_COFINS;
    Currency fALIQ_COFINS;
    Currency fVL_COFINS;
    QString fCOD_CTA;
};

struct TRegistroC395 {
    QString fCOD_MOD;
    QString fCOD_PART;
    QString fSER;
    QString fSUB_SER;
    QString fNUM_DOC;
    QDate fDT_DOC;
    Currency fVL_DOC;
    TFisRegistroList<TRegistroC396> FRegistroC396;
};

// ---- Fiscal printers (C400 equipment, C490 consolidation) ----

struct TRegistroC481 {
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    Currency fVL_ITEM;
    TFisVariant fVL_BC_PIS;
    TFisVariant fALIQ_PIS;
    TFisVariant fQUANT_BC_PIS;
    TFisVariant fALIQ_PIS_QUANT;
    TFisVariant fVL_PIS;
    QString fCOD_ITEM;
    QString fCOD_CTA;
};

// COFINS counterpart of C481 with the same shape. Both can pass through a callback before they are
// written, so a field renamed here also affects the handlers that read it.
struct TRegistroC485 {
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    Currency fVL_ITEM;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fALIQ_COFINS;
    TFisVariant fQUANT_BC_COFINS;
    TFisVariant fALIQ_COFINS_QUANT;
    TFisVariant fVL_COFINS;
    QString fCOD_ITEM;
    QString fCOD_CTA;
};

// A dated entry of one fiscal printer. It adds a level to the tree: its C481 and C485 records sit
// below C405, which sits below C400, so they need three parents in place, counting the
// establishment.
struct TRegistroC405 {
    QDate fDT_DOC;
    std::int32_t fCRO = 0;
    std::int32_t fCRZ = 0;
    std::int32_t fNUM_COO_FIN = 0;
    Currency fGT_FIN;
    Currency fVL_BRT;
    TFisRegistroList<TRegistroC481> FRegistroC481;
    TFisRegistroList<TRegistroC485> FRegistroC485;
};

struct TRegistroC489 : TRegistroProcessoC {};

struct TRegistroC400 {
    QString fCOD_MOD;
    QString fECF_MOD;
    QString fECF_FAB;
    std::int32_t fECF_CX = 0;
    TFisRegistroList<TRegistroC405> FRegistroC405;
    // Processes belong to the equipment as a whole, not to one C405 entry, so they can be added as
    // soon as the C400 exists.
    TFisRegistroList<TRegistroC489> FRegistroC489;
};

// Consolidated PIS record of the fiscal printers. It resembles C481 but adds a CFOP and places the
// item code first, so the two are not interchangeable when filled by position.
struct TRegistroC491 {
    QString fCOD_ITEM;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    std::int32_t fCFOP = 0;
    Currency fVL_ITEM;
    TFisVariant fVL_BC_PIS;
    TFisVariant fALIQ_PIS;
    TFisVariant fQUANT_BC_PIS;
    TFisVariant fALIQ_PIS_QUANT;
    TFisVariant fVL_PIS;
    QString fCOD_CTA;
};

struct TRegistroC495 {
    QString fCOD_ITEM;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    std::int32_t fCFOP = 0;
    Currency fVL_ITEM;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fALIQ_COFINS;
    TFisVariant fQUANT_BC_COFINS;
    TFisVariant fALIQ_COFINS_QUANT;
    TFisVariant fVL_COFINS;
    QString fCOD_CTA;
};

struct TRegistroC499 : TRegistroProcessoC {};

// Consolidation over a range of dates. It names no equipment, and its children hang directly below
// it without a level such as C405 between.
struct TRegistroC490 {
    QDate fDT_DOC_INI;
    QDate fDT_DOC_FIN;
    QString fCOD_MOD;
    TFisRegistroList<TRegistroC491> FRegistroC491;
    TFisRegistroList<TRegistroC495> FRegistroC495;
    TFisRegistroList<TRegistroC499> FRegistroC499;
};

// ---- Utility bills (C500 received, C600 issued) ----

struct TRegistroC501 {
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    Currency fVL_ITEM;
    TFisNatBcCred fNAT_BC_CRED = bccVazio;
    Currency fVL_BC_PIS;
    Currency fALIQ_PIS;
    Currency fVL_PIS;
    QString fCOD_CTA;
};

// COFINS counterpart of C501. Both carry fNAT_BC_CRED, which starts empty; the records of issued
// bills, C601 and C605, have no such field.
struct TRegistroC505 {
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    Currency fVL_ITEM;
    TFisNatBcCred fNAT_BC_CRED = bccVazio;
    Currency fVL_BC_COFINS;
    Currency fALIQ_COFINS;
    Currency fVL_COFINS;
    QString fCOD_CTA;
};

struct TRegistroC509 : TRegistroProcessoC {};

struct TRegistroC500 {
    QString fCOD_PART;
    QString fCOD_MOD;
    TFisCodSit fCOD_SIT = sdfRegular;
    QString fSER;
    // An integer like fNUM_DOC below, while the series stays text. A value with letters or
    // significant leading zeros does not survive in these two fields.
    std::int32_t fSUB = 0;
    std::int32_t fNUM_DOC = 0;
    QDate fDT_DOC;
    QDate fDT_ENT;
    Currency fVL_DOC;
    Currency fVL_ICMS;
    QString fCOD_INF;
    Currency fVL_PIS;
    Currency fVL_COFINS;
    QString FCHV_DOCe;
    TFisRegistroList<TRegistroC501> FRegistroC501;
    TFisRegistroList<TRegistroC505> FRegistroC505;
    TFisRegistroList<TRegistroC509> FRegistroC509;
};

struct TRegistroC601 {
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    Currency fVL_ITEM;
    Currency fVL_BC_PIS;
    Currency fALIQ_PIS;
    Currency fVL_PIS;
    QString fCOD_CTA;
};

struct TRegistroC605 {
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    Currency fVL_ITEM;
    Currency fVL_BC_COFINS;
    Currency fALIQ_COFINS;
    Currency fVL_COFINS;
    QString fCOD_CTA;
};

struct TRegistroC609 : TRegistroProcessoC {};

// Issued utility bills summarised for a date. fQTD_CONS and fQTD_CANC are counts supplied by the
// caller; neither is computed from the children.
struct TRegistroC600 {
    QString fCOD_MOD;
    std::int32_t fCOD_MUN = 0;
    QString fSER;
    std::int32_t fSUB = 0;
    std::int32_t fCOD_CONS = 0;
    std::int32_t fQTD_CONS = 0;
    std::int32_t fQTD_CANC = 0;
    QDate fDT_DOC;
    Currency fVL_DOC;
    Currency fVL_DESC;
    std::int32_t fCONS = 0;
    Currency fVL_FORN;
    Currency fVL_SERV_NT;
    Currency fVL_TERC;
    Currency fVL_DA;
    Currency fVL_BC_ICMS;
    Currency fVL_ICMS;
    Currency fVL_BC_ICMS_ST;
    Currency fVL_ICMS_ST;
    Currency fVL_PIS;
    Currency fVL_COFINS;
    TFisRegistroList<TRegistroC601> FRegistroC601;
    TFisRegistroList<TRegistroC605> FRegistroC605;
    TFisRegistroList<TRegistroC609> FRegistroC609;
};

// ---- SAT coupons (C800): held for the caller, never written ----

struct TRegistroC810 {
    QString fCFOP;
    Currency fVL_ITEM;
    QString fCOD_ITEM;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    TFisVariant fVL_BC_PIS;
    TFisVariant fALIQ_PIS;
    TFisVariant fVL_PIS;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fALIQ_COFINS;
    TFisVariant fVL_COFINS;
    QString fCOD_CTA;
};

// Like C810, but stated by quantity and amount per unit instead of base and percentage. The tax
// codes still start at the normal-rate values, so set them together with the quantities.
struct TRegistroC820 {
    QString fCFOP;
    Currency fVL_ITEM;
    QString fCOD_ITEM;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    TFisVariant fQUANT_BC_PIS;
    TFisVariant fALIQ_PIS_QUANT;
    TFisVariant fVL_PIS;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    TFisVariant fQUANT_BC_COFINS;
    TFisVariant fALIQ_COFINS_QUANT;
    TFisVariant fVL_COFINS;
    QString fCOD_CTA;
};

struct TRegistroC830 : TRegistroProcessoC {};

// The caller can fill this record and its children and read them back through RegistroC001(), but
// values placed here do not reach the file. Declaring a writer in the block class would be the
// first step to change that.
struct TRegistroC800 {
    QString FCOD_MOD;
    TFisCodSit FCOD_SIT = sdfRegular;
    std::int32_t FNUM_CFE = 0;
    QDate FDT_DOC;
    TFisVariant FVL_PIS;
    TFisVariant FVL_COFINS;
    TFisVariant FVL_CFE;
    QString FCNPJ_CPF;
    QString FNR_SAT;
    QString FCHV_CFE;
    TFisVariant FVL_DESC;
    TFisVariant FVL_MERC;
    TFisVariant FVL_OUT_DA;
    TFisVariant FVL_PIS_ST;
    TFisVariant FVL_ICMS;
    TFisVariant FVL_COFINS_ST;
    TFisRegistroList<TRegistroC810> FRegistroC810;
    TFisRegistroList<TRegistroC820> FRegistroC820;
    TFisRegistroList<TRegistroC830> FRegistroC830;
};

// ---- SAT equipment of a day (C860) ----

// Members: COD_ITEM, CFOP, VL_ITEM, VL_DESC, then the others alphabetically.
struct TRegistroC870 {
    QString fCOD_ITEM;
    QString fCFOP;
    TFisVariant fVL_ITEM;
    TFisVariant fVL_DESC;
    TFisVariant fALIQ_COFINS;
    TFisVariant fALIQ_PIS;
    QString fCOD_CTA;
    // One record carries both taxes, so an item needs a single C870, and both codes have to be set
    // on it. The quantity-based C880 works the same way.
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    TFisVariant fVL_BC_COFINS;
    TFisVariant fVL_BC_PIS;
    TFisVariant fVL_COFINS;
    TFisVariant fVL_PIS;
};

// Members: CFOP, VL_ITEM, COD_ITEM, then the others alphabetically.
struct TRegistroC880 {
    QString fCFOP;
    TFisVariant fVL_ITEM;
    QString fCOD_ITEM;
    TFisVariant fALIQ_COFINS_QUANT;
    TFisVariant fALIQ_PIS_QUANT;
    QString fCOD_CTA;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    TFisVariant fQUANT_BC_COFINS;
    TFisVariant fQUANT_BC_PIS;
    TFisVariant fVL_COFINS;
    TFisVariant fVL_PIS;
};

struct TRegistroC890 : TRegistroProcessoC {};

struct TRegistroC860 {
    QString fCOD_MOD;
    // The last document number is declared before the first one. Filling the struct by position
    // therefore puts the end of the range ahead of its start; assign both by name.
    std::int32_t fDOC_FIM = 0;
    std::int32_t fDOC_INI = 0;
    QDate fDT_DOC;
    // An integer here, but text in C800 under FNR_SAT, so matching equipment between the two needs
    // a conversion.
    std::int32_t fNR_SAT = 0;
    TFisRegistroList<TRegistroC870> FRegistroC870;
    TFisRegistroList<TRegistroC880> FRegistroC880;
    TFisRegistroList<TRegistroC890> FRegistroC890;
};

// ---- The establishment and the block's opening and closing ----

struct TRegistroC010 {
    // Identifies the establishment. Its documents hold no reference back to it; the lists below
    // are what ties them together.
    QString fCNPJ;
    TFisIndEscrituracao fIND_ESCRI = IndEscriConsolidado;
    TFisRegistroList<TRegistroC100> FRegistroC100;
    TFisRegistroList<TRegistroC180> FRegistroC180;
    TFisRegistroList<TRegistroC190> FRegistroC190;
    TFisRegistroList<TRegistroC380> FRegistroC380;
    TFisRegistroList<TRegistroC395> FRegistroC395;
    TFisRegistroList<TRegistroC400> FRegistroC400;
    TFisRegistroList<TRegistroC490> FRegistroC490;
    TFisRegistroList<TRegistroC500> FRegistroC500;
    TFisRegistroList<TRegistroC600> FRegistroC600;
    TFisRegistroList<TRegistroC800> FRegistroC800;
    TFisRegistroList<TRegistroC860> FRegistroC860;
};

// Root of the tree. The establishments hang here, and the members of TOpenBlocos come with it.
struct TRegistroC001 : TOpenBlocos {
    TFisRegistroList<TRegistroC010> FRegistroC010;
};

struct TRegistroC990 {
    // The base class reaches this counter through the pointer to member in its template arguments,
    // so renaming it means changing the base clause of TBloco_C too.
    int fQTD_LIN_C = 0;
};

class TBloco_C : public TFisBlocoEPC<TRegistroC001, TRegistroC990, &TRegistroC990::fQTD_LIN_C> {
public:
    TBloco_C();

    // Const, yet it returns a modifiable record: a const block still lets its callers change the
    // tree.
    TRegistroC001& RegistroC001() const { return RegistroX001(); }
    TRegistroC990& RegistroC990() const { return RegistroX990(); }

    // Appends nothing, despite the name: it makes the same call as RegistroC001().
    TRegistroC001& RegistroC001New() { return RegistroX001(); }
    // The new establishment becomes the last one, so the document methods below attach to it from
    // now on. Finish one establishment before adding the next.
    TRegistroC010& RegistroC010New() { return RegistroX001().FRegistroC010.New(); }

    // Under the last establishment; without one the model's message that
    // the parent is missing is raised and nothing is added. A missing
    // establishment is reported for the group record that needs it.
    TRegistroC100& RegistroC100New() { return UltimoC010("C100").FRegistroC100.New(); }
    // The string only names the record for the error message. A wrong code here would compile and
    // append correctly, and show up only when the establishment is missing.
    TRegistroC180& RegistroC180New() { return UltimoC010("C180").FRegistroC180.New(); }
    TRegistroC190& RegistroC190New() { return UltimoC010("C190").FRegistroC190.New(); }
    TRegistroC380& RegistroC380New() { return UltimoC010("C380").FRegistroC380.New(); }
    TRegistroC395& RegistroC395New() { return UltimoC010("C395").FRegistroC395.New(); }
    TRegistroC400& RegistroC400New() { return UltimoC010("C400").FRegistroC400.New(); }
    TRegistroC490& RegistroC490New() { return UltimoC010("C490").FRegistroC490.New(); }
    TRegistroC500& RegistroC500New() { return UltimoC010("C500").FRegistroC500.New(); }
    TRegistroC600& RegistroC600New() { return UltimoC010("C600").FRegistroC600.New(); }
    TRegistroC800& RegistroC800New() { return UltimoC010("C800").FRegistroC800.New(); }
    TRegistroC860& RegistroC860New() { return UltimoC010("C860").FRegistroC860.New(); }

    // Under the last entry of their group in the last establishment.
    TRegistroC110& RegistroC110New() { return UltimoC100("C110").FRegistroC110.New(); }
    // Two lookups take place. For RegistroC170New, UltimoC100("C170") first asks for the
    // establishment on behalf of C100, then for the last C100 on behalf of C170. Without an
    // establishment the message is about C100, not C170. Add the children before the pass that
    // writes their document, since that pass frees it, and keep no returned reference beyond it.
    TRegistroC111& RegistroC111New() { return UltimoC100("C111").FRegistroC111.New(); }
    TRegistroC120& RegistroC120New() { return UltimoC100("C120").FRegistroC120.New(); }
    TRegistroC170& RegistroC170New() { return UltimoC100("C170").FRegistroC170.New(); }
    TRegistroC175& RegistroC175New() { return UltimoC100("C175").FRegistroC175.New(); }
    TRegistroC181& RegistroC181New() { return UltimoC180("C181").FRegistroC181.New(); }
    TRegistroC185& RegistroC185New() { return UltimoC180("C185").FRegistroC185.New(); }
    TRegistroC188& RegistroC188New() { return UltimoC180("C188").FRegistroC188.New(); }
    TRegistroC191& RegistroC191New() { return UltimoC190("C191").FRegistroC191.New(); }
    TRegistroC195& RegistroC195New() { return UltimoC190("C195").FRegistroC195.New(); }
    TRegistroC198& RegistroC198New() { return UltimoC190("C198").FRegistroC198.New(); }
    TRegistroC199& RegistroC199New() { return UltimoC190("C199").FRegistroC199.New(); }
    TRegistroC381& RegistroC381New() { return UltimoC380("C381").FRegistroC381.New(); }
    TRegistroC385& RegistroC385New() { return UltimoC380("C385").FRegistroC385.New(); }
    TRegistroC396& RegistroC396New() { return UltimoC395("C396").FRegistroC396.New(); }
    TRegistroC405& RegistroC405New() { return UltimoC400("C405").FRegistroC405.New(); }
    TRegistroC489& RegistroC489New() { return UltimoC400("C489").FRegistroC489.New(); }
    // Attaches to the last C405, so the records of one entry must be added before the next C405 is
    // started.
    TRegistroC481& RegistroC481New() { return UltimoC405("C481").FRegistroC481.New(); }
    TRegistroC485& RegistroC485New() { return UltimoC405("C485").FRegistroC485.New(); }
    TRegistroC491& RegistroC491New() { return UltimoC490("C491").FRegistroC491.New(); }
    TRegistroC495& RegistroC495New() { return UltimoC490("C495").FRegistroC495.New(); }
    TRegistroC499& RegistroC499New() { return UltimoC490("C499").FRegistroC499.New(); }
    TRegistroC501& RegistroC501New() { return UltimoC500("C501").FRegistroC501.New(); }
    TRegistroC505& RegistroC505New() { return UltimoC500("C505").FRegistroC505.New(); }
    TRegistroC509& RegistroC509New() { return UltimoC500("C509").FRegistroC509.New(); }
    TRegistroC601& RegistroC601New() { return UltimoC600("C601").FRegistroC601.New(); }
    TRegistroC605& RegistroC605New() { return UltimoC600("C605").FRegistroC605.New(); }
    TRegistroC609& RegistroC609New() { return UltimoC600("C609").FRegistroC609.New(); }
    TRegistroC810& RegistroC810New() { return UltimoC800("C810").FRegistroC810.New(); }
    TRegistroC820& RegistroC820New() { return UltimoC800("C820").FRegistroC820.New(); }
    TRegistroC830& RegistroC830New() { return UltimoC800("C830").FRegistroC830.New(); }
    TRegistroC870& RegistroC870New() { return UltimoC860("C870").FRegistroC870.New(); }
    TRegistroC880& RegistroC880New() { return UltimoC860("C880").FRegistroC880.New(); }
    TRegistroC890& RegistroC890New() { return UltimoC860("C890").FRegistroC890.New(); }

    // One pass: C001 in the first only, then the establishments added since
    // the last pass with their groups, or the new groups of the last one.
    void WriteRegistroC001() { WriteRegistroX001(); }
    // Closes the block, so it belongs after the last WriteRegistroC001 pass.
    void WriteRegistroC990() { WriteRegistroX990(); }

    const TWriteRegistroC481Event& OnBeforeWriteRegistroC481() const { return FOnBeforeWriteRegistroC481; }
    // Replaces the earlier handler, and an empty function removes it. The handler is stored and
    // called later, during writing, so whatever it captures by reference must live until then.
    void SetOnBeforeWriteRegistroC481(TWriteRegistroC481Event Value) { FOnBeforeWriteRegistroC481 = std::move(Value); }
    const TWriteRegistroC485Event& OnBeforeWriteRegistroC485() const { return FOnBeforeWriteRegistroC485; }
    void SetOnBeforeWriteRegistroC485(TWriteRegistroC485Event Value) { FOnBeforeWriteRegistroC485 = std::move(Value); }
    const TWriteRegistroC491Event& OnBeforeWriteRegistroC491() const { return FOnBeforeWriteRegistroC491; }
    void SetOnBeforeWriteRegistroC491(TWriteRegistroC491Event Value) { FOnBeforeWriteRegistroC491 = std::move(Value); }
    const TWriteRegistroC495Event& OnBeforeWriteRegistroC495() const { return FOnBeforeWriteRegistroC495; }
    void SetOnBeforeWriteRegistroC495(TWriteRegistroC495Event Value) { FOnBeforeWriteRegistroC495 = std::move(Value); }

protected:
    void WriteRegistrosDoBloco() override;

private:
    // Registro is the record that needs the establishment, used for the message when there is
    // none.
    TRegistroC010& UltimoC010(const char* Registro) const;
    template <typename R>
    R& Ultimo(TFisRegistroList<R> TRegistroC010::*Lista, const char* Registro, const char* Pai) const
    {
        // Resolves the establishment first, under the parent's code, and only then takes the last
        // entry of the chosen list.
        return FisUltimoPai(UltimoC010(Pai).*Lista, QString::fromLatin1(Registro), QString::fromLatin1(Pai));
    }
    // Cannot go through Ultimo, which accepts only lists that are members of TRegistroC010; the
    // C405 list is a member of C400.
    TRegistroC405& UltimoC405(const char* Registro) const;
    // The last entry of a group of the last establishment, as the parent of
    // the record Filho.
    using C010 = TRegistroC010;
    // The list pointer determines the returned type, so picking another group's list fails to
    // compile. The parent code is plain text that the compiler does not check against the list.
    TRegistroC100& UltimoC100(const char* Filho) const { return Ultimo(&C010::FRegistroC100, Filho, "C100"); }
    TRegistroC180& UltimoC180(const char* Filho) const { return Ultimo(&C010::FRegistroC180, Filho, "C180"); }
    TRegistroC190& UltimoC190(const char* Filho) const { return Ultimo(&C010::FRegistroC190, Filho, "C190"); }
    TRegistroC380& UltimoC380(const char* Filho) const { return Ultimo(&C010::FRegistroC380, Filho, "C380"); }
    TRegistroC395& UltimoC395(const char* Filho) const { return Ultimo(&C010::FRegistroC395, Filho, "C395"); }
    TRegistroC400& UltimoC400(const char* Filho) const { return Ultimo(&C010::FRegistroC400, Filho, "C400"); }
    TRegistroC490& UltimoC490(const char* Filho) const { return Ultimo(&C010::FRegistroC490, Filho, "C490"); }
    TRegistroC500& UltimoC500(const char* Filho) const { return Ultimo(&C010::FRegistroC500, Filho, "C500"); }
    TRegistroC600& UltimoC600(const char* Filho) const { return Ultimo(&C010::FRegistroC600, Filho, "C600"); }
    TRegistroC800& UltimoC800(const char* Filho) const { return Ultimo(&C010::FRegistroC800, Filho, "C800"); }
    TRegistroC860& UltimoC860(const char* Filho) const { return Ultimo(&C010::FRegistroC860, Filho, "C860"); }

    // The writers take the establishment by non-const reference because a pass also removes the
    // documents it has written.
    void WriteGruposDoC010(TRegistroC010& r);
    void WriteRegistroC100(TRegistroC010& r);
    void WriteRegistroC180(TRegistroC010& r);
    void WriteRegistroC190(TRegistroC010& r);
    void WriteRegistroC380(TRegistroC010& r);
    void WriteRegistroC395(TRegistroC010& r);
    void WriteRegistroC400(TRegistroC010& r);
    void WriteRegistroC490(TRegistroC010& r);
    void WriteRegistroC500(TRegistroC010& r);
    void WriteRegistroC600(TRegistroC010& r);
    void WriteRegistroC860(TRegistroC010& r);
    // C481, C485, C491 and C495, with or without their handler.
    template <typename R, typename Evento>
    void WriteRegistroECF(TFisRegistroList<R>* Lista, const char* Registro, const Evento& Handler);

    // Empty until set, and each handler is independent of the others, so a caller may install just
    // the ones it needs.
    TWriteRegistroC481Event FOnBeforeWriteRegistroC481;
    TWriteRegistroC485Event FOnBeforeWriteRegistroC485;
    TWriteRegistroC491Event FOnBeforeWriteRegistroC491;
    TWriteRegistroC495Event FOnBeforeWriteRegistroC495;
};

}  // namespace fiscal::sped
