/*
 * Models block F as a tree of plain records: the opening record owns the establishments, each
 * establishment owns one list per record type, and process records hang below the record they
 * support. The tree is filled from the top down through the New methods, which append under the
 * last parent of the level above, so an establishment and its children have to be complete before
 * the next one is started. Writing then walks the same tree through the WriteRegistrosDoBloco
 * override. No struct here computes or checks an amount: bases, rates and values are stored as the
 * filler gives them.
 */
#pragma once
// Block F of the EFD-Contribuições file: per establishment, the operations
// that give contribution or credit outside the documents of blocks A, C and
// D: other operations, credits on fixed assets and on opening stock, the
// real-estate activity, the consolidated revenues of the cash and
// competence regimes, the contributions withheld at source, other
// deductions and the credits received in a succession. The generator fills
// the establishment and its withholdings; the other records are written
// when a filing holds them.

#include "fis_epc_bloco.h"
#include "fis_epc_blocos.h"
#include "fis_epc_lista.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace fiscal::sped {

// The nature of a withheld revenue (IND_NAT_REC of F600). "No nature" has
// the ordinal 9, so the members are not a run and have a converter of
// their own.
enum TFisIndNatRec : int { inrNaoCumulativa = 0, inrCumulativa = 1, inrNenhum = 9 };
// "0", "1"; no nature, and any other value, is written empty.
QString IndNatRecToStr(TFisIndNatRec valor);

// The process records of the block: one register, under the names of each.
struct TRegistroProcessoF {
    // The registers below are aliases of this one type, so the compiler cannot tell an F111 from
    // an F211: an overload or template specialisation for one of them would serve them all. A
    // register that needs a field of its own has to become a separate type first.
    QString fNUM_PROC;
    // A process whose origin is never set counts as one of the federal courts, not as one without
    // origin.
    TFisOrigemProcesso fIND_PROC = opJusticaFederal;
};

using TRegistroF111 = TRegistroProcessoF;
using TRegistroF129 = TRegistroProcessoF;
using TRegistroF139 = TRegistroProcessoF;
using TRegistroF211 = TRegistroProcessoF;
using TRegistroF559 = TRegistroProcessoF;
// Held under their revenue, never written.
using TRegistroF509 = TRegistroProcessoF;
using TRegistroF519 = TRegistroProcessoF;
using TRegistroF569 = TRegistroProcessoF;

// PIS and COFINS stand side by side, each with its own situation code, base, rate and value,
// because the two can differ for the same operation. A change to one half usually needs its twin
// in the other.
struct TRegistroF100 {
    TFisIndTpOperacaoReceita FIND_OPER = indRepCustosDespesasEncargos;
    QString FCOD_PART;
    QString FCOD_ITEM;
    QDate FDT_OPER;
    Currency FVL_OPER;
    TFisCstPis FCST_PIS = stpisValorAliquotaNormal;
    Currency FVL_BC_PIS;
    Currency FALIQ_PIS;
    Currency FVL_PIS;
    TFisCstCofins FCST_COFINS = stcofinsValorAliquotaNormal;
    Currency FVL_BC_COFINS;
    Currency FALIQ_COFINS;
    Currency FVL_COFINS;
    // Starts at the empty code, unlike the situation codes above, which start at a real one: an
    // operation that gives no credit can leave this alone, but the situation codes have to be set
    // whenever the default does not apply.
    TFisNatBcCred FNAT_BC_CRED = bccVazio;
    TFisIndOrigCred FIND_ORIG_CRED = opcMercadoInterno;
    QString FCOD_CTA;
    QString FCOD_CCUS;
    QString FDESC_DOC_OPER;
    TFisRegistroList<TRegistroF111> FRegistroF111;
};

// The variant for assets credited by their depreciation charge: fVL_OPER_DEP holds that charge and
// fPARC_OPER_NAO_BC_CRED the part of it kept out of the credit base.
struct TRegistroF120 {
    TFisNatBcCred fNAT_BC_CRED = bccVazio;
    TFisIdentBemImob fIDENT_BEM_IMOB = iocEdificacoesBenfeitorias;
    TFisIndOrigCred fIND_ORIG_CRED = opcMercadoInterno;
    TFisIndUtilBemImob fIND_UTIL_BEM_IMOB = ubiProducaoBensDestinadosVenda;
    Currency fVL_OPER_DEP;
    Currency fPARC_OPER_NAO_BC_CRED;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    Currency fVL_BC_PIS;
    Currency fALIQ_PIS;
    Currency fVL_PIS;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    Currency fVL_BC_COFINS;
    Currency fALIQ_COFINS;
    Currency fVL_COFINS;
    QString fCOD_CTA;
    QString fCOD_CCUS;
    QString fDESC_BEM_IMOB;
    TFisRegistroList<TRegistroF129> FRegistroF129;
};

// The variant for assets credited by their purchase value. It adds to the fields of F120 the month
// of purchase, a credit base of its own and the instalment indicator, so fVL_BC_CRED and the base
// of each contribution are separate amounts and both have to be filled.
struct TRegistroF130 {
    TFisNatBcCred fNAT_BC_CRED = bccVazio;
    TFisIdentBemImob fIDENT_BEM_IMOB = iocEdificacoesBenfeitorias;
    TFisIndOrigCred fIND_ORIG_CRED = opcMercadoInterno;
    TFisIndUtilBemImob fIND_UTIL_BEM_IMOB = ubiProducaoBensDestinadosVenda;
    // Text, because a QDate cannot hold a month without a day; the filler has to form it.
    QString fMES_OPER_AQUIS;
    Currency fVL_OPER_AQUIS;
    Currency fPARC_OPER_NAO_BC_CRED;
    Currency fVL_BC_CRED;
    // This enumerator shares its prefix with those of TFisIndNatRec, a different type. Both sets
    // are used unqualified, so a new member of either must not repeat a name of the other.
    TFisIndNrParc fIND_NR_PARC = inrIntegral;
    TFisCstPis fCST_PIS = stpisValorAliquotaNormal;
    Currency fVL_BC_PIS;
    Currency fALIQ_PIS;
    Currency fVL_PIS;
    TFisCstCofins fCST_COFINS = stcofinsValorAliquotaNormal;
    Currency fVL_BC_COFINS;
    Currency fALIQ_COFINS;
    Currency fVL_COFINS;
    QString fCOD_CTA;
    QString fCOD_CCUS;
    QString fDESC_BEM_IMOB;
    TFisRegistroList<TRegistroF139> FRegistroF139;
};

// One stock base serves both contributions, which differ only in situation code, rate and credit;
// the other credit records of the block keep a base per contribution.
struct TRegistroF150 {
    TFisNatBcCred FNAT_BC_CRED = bccVazio;
    Currency FVL_TOT_EST;
    Currency FEST_IMP;
    Currency FVL_BC_EST;
    Currency FVL_BC_MEN_EST;
    TFisCstPis FCST_PIS = stpisValorAliquotaNormal;
    Currency FALIQ_PIS;
    Currency FVL_CRED_PIS;
    TFisCstCofins FCST_COFINS = stcofinsValorAliquotaNormal;
    Currency FALIQ_COFINS;
    Currency FVL_CRED_COFINS;
    QString FDESC_EST;
    QString FCOD_CTA;
};

struct TRegistroF205 {
    Currency FVL_CUS_INC_ACUM_ANT;
    Currency FVL_CUS_INC_PER_ESC;
    Currency FVL_CUS_INC_ACUM;
    Currency FVL_EXC_BC_CUS_INC_ACUM;
    Currency FVL_BC_CUS_INC;
    TFisCstPis FCST_PIS = stpisValorAliquotaNormal;
    Currency FALIQ_PIS;
    Currency FVL_CRED_PIS_ACUM;
    Currency FVL_CRED_PIS_DESC_ANT;
    Currency FVL_CRED_PIS_DESC;
    Currency FVL_CRED_PIS_DESC_FUT;
    TFisCstCofins FCST_COFINS = stcofinsValorAliquotaNormal;
    Currency FALIQ_COFINS;
    Currency FVL_CRED_COFINS_ACUM;
    Currency FVL_CRED_COFINS_DESC_ANT;
    Currency FVL_CRED_COFINS_DESC;
    Currency FVL_CRED_COFINS_DESC_FUT;
};

// Budgeted cost of a sale. A sale can hold several of these, while it has exactly one incurred
// cost.
struct TRegistroF210 {
    Currency FVL_CUS_ORC;
    Currency FVL_EXC;
    Currency FVL_CUS_ORC_AJU;
    Currency FVL_BC_CRED;
    TFisCstPis FCST_PIS = stpisValorAliquotaNormal;
    Currency FALIQ_PIS;
    Currency FVL_CRED_PIS_UTIL;
    TFisCstCofins FCST_COFINS = stcofinsValorAliquotaNormal;
    Currency FALIQ_COFINS;
    Currency FVL_CRED_COFINS_UTIL;
};

// The sale of one real-estate unit, and the only record below the establishment with more than one
// kind of child.
struct TRegistroF200 {
    // Plain text here, though the field of the same name in F100 is an enum: no type limits the
    // content, so the filler has to supply the code itself.
    QString FIND_OPER;
    QString FUNID_IMOB;
    QString FIDENT_EMP;
    QString FDESC_UNID_IMOB;
    QString FNUM_CONT;
    QString FCPF_CNPJ_ADQU;
    QDate FDT_OPER;
    Currency FVL_TOT_VEND;
    Currency FVL_REC_ACUM;
    Currency FVL_TOT_REC;
    TFisCstPis FCST_PIS = stpisValorAliquotaNormal;
    Currency FVL_BC_PIS;
    Currency FALIQ_PIS;
    Currency FVL_PIS;
    TFisCstCofins FCST_COFINS = stcofinsValorAliquotaNormal;
    Currency FVL_BC_COFINS;
    Currency FALIQ_COFINS;
    Currency FVL_COFINS;
    Currency FPERC_REC_RECEB;
    QString FIND_NAT_EMP;
    QString FINF_COMP;
    TRegistroF205 FRegistroF205;  // created with the sale
    TFisRegistroList<TRegistroF210> FRegistroF210;
    TFisRegistroList<TRegistroF211> FRegistroF211;
};

// Revenues of the cash regime (F500, F510) and of the competence regime
// (F550, F560), by rate in percent or per unit of product.
struct TRegistroF500 {
    // FALIQ_PIS and FALIQ_COFINS are percentages: a base of 1000.00 at 0.65 needs 6.50 in FVL_PIS,
    // worked out before the record is filled.
    Currency FVL_REC_CAIXA;
    TFisCstPis FCST_PIS = stpisValorAliquotaNormal;
    Currency FVL_DESC_PIS;
    Currency FVL_BC_PIS;
    Currency FALIQ_PIS;
    Currency FVL_PIS;
    TFisCstCofins FCST_COFINS = stcofinsValorAliquotaNormal;
    Currency FVL_DESC_COFINS;
    Currency FVL_BC_COFINS;
    Currency FALIQ_COFINS;
    Currency FVL_COFINS;
    QString FCOD_MOD;
    // The initialiser is needed: a plain integer without one would hold an indeterminate value in
    // a record that never sets the code.
    std::int32_t FCFOP = 0;
    QString FCOD_CTA;
    QString FINFO_COMPL;
    TFisRegistroList<TRegistroF509> FRegistroF509;
};

// The per-unit twin of F500: the base is a quantity and the rate an amount of money per unit, so
// 200 units at 0.50 give 100.00. Filling the quantity with a value in money would give a wrong
// contribution without any error.
struct TRegistroF510 {
    Currency FVL_REC_CAIXA;
    TFisCstPis FCST_PIS = stpisValorAliquotaNormal;
    Currency FVL_DESC_PIS;
    Currency FQUANT_BC_PIS;
    Currency FALIQ_PIS_QUANT;
    Currency FVL_PIS;
    TFisCstCofins FCST_COFINS = stcofinsValorAliquotaNormal;
    Currency FVL_DESC_COFINS;
    Currency FQUANT_BC_COFINS;
    Currency FALIQ_COFINS_QUANT;
    Currency FVL_COFINS;
    QString FCOD_MOD;
    std::int32_t FCFOP = 0;
    QString FCOD_CTA;
    QString FINFO_COMPL;
    TFisRegistroList<TRegistroF519> FRegistroF519;
};

// Breaks the received revenue down, with FVL_REC as the whole and FVL_REC_DET as the part of this
// line. It has situation codes but neither base nor rate, so it explains revenue and yields no
// contribution itself.
struct TRegistroF525 {
    Currency FVL_REC;
    TFisInd_Rec FIND_REC = crCliente;
    QString FCNPJ_CPF;
    QString FNUM_DOC;
    QString FCOD_ITEM;
    Currency FVL_REC_DET;
    TFisCstPis FCST_PIS = stpisValorAliquotaNormal;
    TFisCstCofins FCST_COFINS = stcofinsValorAliquotaNormal;
    QString FINFO_COMPL;
    QString FCOD_CTA;
};

// Same shape as F500 with the revenue taken when earned instead of when received; F560 stands to
// it as F510 does to F500.
struct TRegistroF550 {
    Currency FVL_REC_COMP;
    TFisCstPis FCST_PIS = stpisValorAliquotaNormal;
    Currency FVL_DESC_PIS;
    Currency FVL_BC_PIS;
    Currency FALIQ_PIS;
    Currency FVL_PIS;
    TFisCstCofins FCST_COFINS = stcofinsValorAliquotaNormal;
    Currency FVL_DESC_COFINS;
    Currency FVL_BC_COFINS;
    Currency FALIQ_COFINS;
    Currency FVL_COFINS;
    QString FCOD_MOD;
    std::int32_t FCFOP = 0;
    QString FCOD_CTA;
    QString FINFO_COMPL;
    TFisRegistroList<TRegistroF559> FRegistroF559;
};

struct TRegistroF560 {
    Currency FVL_REC_COMP;
    TFisCstPis FCST_PIS = stpisValorAliquotaNormal;
    Currency FVL_DESC_PIS;
    Currency FQUANT_BC_PIS;
    Currency FALIQ_PIS_QUANT;
    Currency FVL_PIS;
    TFisCstCofins FCST_COFINS = stcofinsValorAliquotaNormal;
    Currency FVL_DESC_COFINS;
    Currency FQUANT_BC_COFINS;
    Currency FALIQ_COFINS_QUANT;
    Currency FVL_COFINS;
    QString FCOD_MOD;
    std::int32_t FCFOP = 0;
    QString FCOD_CTA;
    QString FINFO_COMPL;
    TFisRegistroList<TRegistroF569> FRegistroF569;
};

// Keeps the whole withheld amount next to its split: 36.50 withheld as 6.50 of PIS and 30.00 of
// COFINS is entered as three values, and nothing here compares them.
struct TRegistroF600 {
    TFisIndNatRetFonte FIND_NAT_RET = indRetOrgAutarquiasFundFederais;
    QDate FDT_RET;
    Currency FVL_BC_RET;
    Currency FVL_RET;
    QString FCOD_REC;
    // Left at its default, this converts to "0". A withholding without a nature has to be given
    // inrNenhum explicitly to come out empty.
    TFisIndNatRec FIND_NAT_REC = inrNaoCumulativa;
    QString FCNPJ;
    Currency FVL_RET_PIS;
    Currency FVL_RET_COFINS;
    QString FIND_DEC;
};

struct TRegistroF700 {
    TFisIndOrigemDiversas FIND_ORI_DED = indCredPreMed;
    TFisIndNatDeducao FIND_NAT_DED = indNaoAcumulativa;
    Currency FVL_DED_PIS;
    Currency FVL_DED_COFINS;
    Currency FVL_BC_OPER;
    QString FCNPJ;
    QString FINF_COMP;
};

// Carries a credit code and one value per contribution but no base or rate, since the credit was
// assessed by the succeeded company.
struct TRegistroF800 {
    QString FIND_NAT_EVEN;
    QDate FDT_EVEN;
    QString FCNPJ_SUCED;
    QString FPA_CONT_CRED;
    TFisCodCred FCOD_CRED = ccRTMIAliqBasica;
    Currency FVL_CRED_PIS;
    Currency FVL_CRED_COFINS;
    Currency FPER_CRED_CIS;
};

// The root of everything filed for one establishment. Its lists are independent, so filling them
// in mixed order keeps the order within each list but not the order between different lists.
struct TRegistroF010 {
    QString fCNPJ;
    TFisRegistroList<TRegistroF100> FRegistroF100;
    TFisRegistroList<TRegistroF120> FRegistroF120;
    TFisRegistroList<TRegistroF130> FRegistroF130;
    TFisRegistroList<TRegistroF150> FRegistroF150;
    TFisRegistroList<TRegistroF200> FRegistroF200;
    TFisRegistroList<TRegistroF500> FRegistroF500;
    TFisRegistroList<TRegistroF510> FRegistroF510;
    TFisRegistroList<TRegistroF525> FRegistroF525;
    TFisRegistroList<TRegistroF550> FRegistroF550;
    TFisRegistroList<TRegistroF560> FRegistroF560;
    TFisRegistroList<TRegistroF600> FRegistroF600;
    TFisRegistroList<TRegistroF700> FRegistroF700;
    TFisRegistroList<TRegistroF800> FRegistroF800;
};

struct TRegistroF001 : TOpenBlocos {
    TFisRegistroList<TRegistroF010> FRegistroF010;
};

struct TRegistroF990 {
    int FQTD_LIN_F = 0;
};

class TBloco_F : public TFisBlocoEPC<TRegistroF001, TRegistroF990, &TRegistroF990::FQTD_LIN_F> {
public:
    TBloco_F();

    // Constness stops at the block: even through a const TBloco_F the record comes back
    // modifiable.
    TRegistroF001& RegistroF001() const { return RegistroX001(); }
    TRegistroF990& RegistroF990() const { return RegistroX990(); }

    // Adds nothing despite its name: it returns the same single record as RegistroF001, so a
    // second call does not clear what was filled.
    TRegistroF001& RegistroF001New() { return RegistroX001(); }
    // Moves the insertion point: from here on, every other New method works under this
    // establishment, and none of them can reach an earlier one again.
    TRegistroF010& RegistroF010New() { return RegistroX001().FRegistroF010.New(); }
    // Under the last establishment; none is checked: without a parent the
    // list's index error is raised.
    TRegistroF100& RegistroF100New() { return UltimoF010().FRegistroF100.New(); }
    TRegistroF120& RegistroF120New() { return UltimoF010().FRegistroF120.New(); }
    TRegistroF130& RegistroF130New() { return UltimoF010().FRegistroF130.New(); }
    TRegistroF150& RegistroF150New() { return UltimoF010().FRegistroF150.New(); }
    TRegistroF200& RegistroF200New() { return UltimoF010().FRegistroF200.New(); }
    TRegistroF500& RegistroF500New() { return UltimoF010().FRegistroF500.New(); }
    TRegistroF510& RegistroF510New() { return UltimoF010().FRegistroF510.New(); }
    TRegistroF525& RegistroF525New() { return UltimoF010().FRegistroF525.New(); }
    TRegistroF550& RegistroF550New() { return UltimoF010().FRegistroF550.New(); }
    TRegistroF560& RegistroF560New() { return UltimoF010().FRegistroF560.New(); }
    TRegistroF600& RegistroF600New() { return UltimoF010().FRegistroF600.New(); }
    TRegistroF700& RegistroF700New() { return UltimoF010().FRegistroF700.New(); }
    TRegistroF800& RegistroF800New() { return UltimoF010().FRegistroF800.New(); }
    // Under the most recently added parent of the last establishment.
    TRegistroF111& RegistroF111New() { return UltimoF010().FRegistroF100.Last().FRegistroF111.New(); }
    // With two F120 records added, the process goes to the second; one meant for the first has to
    // be added before the second exists.
    TRegistroF129& RegistroF129New() { return UltimoF010().FRegistroF120.Last().FRegistroF129.New(); }
    TRegistroF139& RegistroF139New() { return UltimoF010().FRegistroF130.Last().FRegistroF139.New(); }
    // The incurred cost exists with its sale: nothing is added.
    TRegistroF205& RegistroF205New() { return UltimoF010().FRegistroF200.Last().FRegistroF205; }
    TRegistroF210& RegistroF210New() { return UltimoF010().FRegistroF200.Last().FRegistroF210.New(); }
    TRegistroF211& RegistroF211New() { return UltimoF010().FRegistroF200.Last().FRegistroF211.New(); }
    TRegistroF509& RegistroF509New() { return UltimoF010().FRegistroF500.Last().FRegistroF509.New(); }
    TRegistroF519& RegistroF519New() { return UltimoF010().FRegistroF510.Last().FRegistroF519.New(); }
    TRegistroF559& RegistroF559New() { return UltimoF010().FRegistroF550.Last().FRegistroF559.New(); }
    TRegistroF569& RegistroF569New() { return UltimoF010().FRegistroF560.Last().FRegistroF569.New(); }

    // Called by the file component; F001 writes every record below it.
    void WriteRegistroF001() { WriteRegistroX001(); }
    // Belongs after WriteRegistroF001, as the closing record states the line count of the block.
    void WriteRegistroF990() { WriteRegistroX990(); }

protected:
    void WriteRegistrosDoBloco() override;

private:
    TRegistroF010& UltimoF010() const { return RegistroX001().FRegistroF010.Last(); }
    void WriteRegistroF010(TRegistroF010& r);
    // Takes the establishment, which owns the list of sales, and not a single sale.
    void WriteRegistroF200(TRegistroF010& r);
    // Whether the filing is of the cumulative regime, read from block 0's
    // 0110; a block without its link to block 0 cannot tell, and raises.
    bool RegimeCumulativo() const;
};

}  // namespace fiscal::sped
