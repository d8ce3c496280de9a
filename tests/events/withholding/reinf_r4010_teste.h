/*
 * Fills three variants of the R-4010 event with fixed values for tests. Each filler calls
 * beneficiario for the common header and establishment, then natureza to open an income item and
 * pagamento to open a payment inside it, and sets the deeper groups by hand. The helpers return
 * references into the event, so what is set through them lands in the event itself. Amounts pass
 * through reais in cents: 850000 stands for 8,500.00.
 */
#pragma once
// Filled R-4010 events: an employee with a dependant, two natures of income
// and the company health plan; a beneficiary known by name only; and
// accumulated income from a lawsuit with a payment abroad.
#include "fis_reinf_r4010.h"
#include "reinf_servicos_teste.h"

namespace {

using namespace fiscal::events::reinf::r4010;

// Bind the result to a reference, as the fillers do: a plain variable would take a copy, and the
// fields set afterwards would be missing from the event.
TinfoPgtoCollectionItem& pagamento(TidePgtoCollectionItem& natureza, QDate fg, std::int64_t bruto)
{
    TinfoPgtoCollectionItem& p = natureza.infoPgto.New();
    p.dtFG = fg;
    p.vlrRendBruto = reais(bruto);
    return p;
}

TidePgtoCollectionItem& natureza(TideBenef& b, const char* natRend)
{
    TidePgtoCollectionItem& n = b.idePgto.New();
    n.natRend = QString::fromLatin1(natRend);
    return n;
}

// The establishment repeats the CNPJ that identificar gives the taxpayer, so the two agree. The
// fillers pass 10, 11 and 12; 7 and 8 are taken by the R-2010 and R-2020 fillers.
TideBenef& beneficiario(TevtRetPF& e, int sequencial)
{
    identificar(e, sequencial);
    e.ideEstab.tpInscEstab = TtpInsc::tiCNPJ;
    e.ideEstab.nrInscEstab = QStringLiteral("12345678000195");
    return e.ideEstab.ideBenef;
}

// An employee with a son: the salary of March with the official pension and
// an alimony deduction and an exempt retirement, a second income with the
// simplified discount whose withholding a lawsuit suspends, and the health
// plan of both.
void preencherEmpregado(TevtRetPF& e)
{
    TideBenef& b = beneficiario(e, 10);
    b.cpfBenef = QStringLiteral("12345678909");
    b.nmBenef = QStringLiteral("José da Silva");
    b.ideEvtAdic = QStringLiteral("AD01");
    TideDepCollectionItem& dep = b.ideDep.New();
    // The same CPF comes back in the alimony, suspended deduction and health plan groups below.
    // Change it in all four places, or they stop pointing to the dependant declared here.
    dep.cpfDep = QStringLiteral("98765432100");
    dep.relDep = TtpDependente::ttdFilhoOuEnteado;

    TidePgtoCollectionItem& salario = natureza(b, "10001");
    salario.observ = QStringLiteral("Salário de março");
    TinfoPgtoCollectionItem& p1 = pagamento(salario, QDate(2024, 3, 5), 850000);
    p1.compFP = QDate(2024, 2, 1);
    // 7,800.00 is the gross 8,500.00 less the 700.00 of the official pension below.
    p1.vlrRendTrib = reais(780000);
    p1.vlrIR = reais(112035);
    TdetDedCollectionItem& prev = p1.detDed.New();
    prev.indTpDeducao = TindTpDeducao::itdOficial;
    prev.vlrDeducao = reais(70000);
    TdetDedCollectionItem& pensao = p1.detDed.New();
    pensao.indTpDeducao = TindTpDeducao::itdPensao;
    pensao.vlrDeducao = reais(50000);
    // The single recipient takes the whole 500.00, so the parts add up to the deduction.
    TbenefPenCollectionItem& alimentando = pensao.benefPen.New();
    alimentando.cpfDep = QStringLiteral("98765432100");
    alimentando.vlrDepen = reais(50000);
    TrendIsentoCollectionItem& isento = p1.rendIsento.New();
    isento.tpIsencao = TtpIsencao::tiPensaoAposentadoria;
    isento.vlrIsento = reais(150000);
    isento.dtLaudo = QDate(2023, 11, 20);

    TidePgtoCollectionItem& aluguel = natureza(b, "13002");
    TinfoPgtoCollectionItem& p2 = pagamento(aluguel, QDate(2024, 3, 20), 300000);
    p2.vlrRendTrib = reais(300000);
    // vlrIR is left unset on this payment: the 450.00 not withheld goes into the process item
    // below, whose suspended income is the full 3,000.00 of the payment.
    p2.indJud = QStringLiteral("S");
    p2.dtEscrCont = QDate(2024, 3, 31);
    p2.observ = QStringLiteral("Retenção suspensa por liminar");
    TdetDedCollectionItem& simplificado = p2.detDed.New();
    simplificado.indTpDeducao = TindTpDeducao::itdDescontoSimplMensal;
    simplificado.vlrDeducao = reais(56480);
    TinfoProcRetCollectionItem& proc = p2.infoProcRet.New();
    proc.tpProcRet = TtpProc::tpJudicial;
    proc.nrProcRet = QStringLiteral("00012345620245030001");
    proc.codSusp = QStringLiteral("1");
    proc.vlrNRetido = reais(45000);
    proc.vlrRendSusp = reais(300000);
    TdedSuspCollectionItem& ded = proc.dedSusp.New();
    ded.indTpDeducao = TindTpDeducao::itdPensao;
    ded.vlrDedSusp = reais(20000);
    TbenefPenSuspCollectionItem& benef = ded.benefPenSusp.New();
    benef.cpfDep = QStringLiteral("98765432100");
    benef.vlrDepenSusp = reais(20000);

    TideOpSaudeCollectionItem& op = b.ideOpSaude.New();
    op.nrInsc = QStringLiteral("33444555000166");
    op.regANS = QStringLiteral("123456");
    op.vlrSaude = reais(42000);
    TinfoReembCollectionItem& reemb = op.infoReemb.New();
    reemb.tpInsc = TtpInsc::tiCPF;
    reemb.nrInsc = QStringLiteral("11122233396");
    reemb.vlrReemb = reais(15000);
    TinfoDependPlCollectionItem& depPl = op.infoDependPl.New();
    depPl.cpfDep = QStringLiteral("98765432100");
    depPl.vlrSaude = reais(21000);
    // The holder's reimbursement uses a CPF and vlrReemb, the dependant's a CNPJ and vlrReembAnt,
    // so both kinds of registration and both amount fields get filled.
    TinfoReembCollectionItem& reembDep = depPl.infoReembDep.New();
    reembDep.tpInsc = TtpInsc::tiCNPJ;
    reembDep.nrInsc = QStringLiteral("44555666000177");
    reembDep.vlrReembAnt = reais(8000);
}

// A beneficiary known by name only: the thirteenth salary of 2023.
void preencherSemCpf(TevtRetPF& e)
{
    TideBenef& b = beneficiario(e, 11);
    // cpfBenef stays unset on purpose of this case; the name alone identifies the beneficiary.
    b.nmBenef = QStringLiteral("Maria Aparecida Souza");
    b.ideEvtAdic = QStringLiteral("AD02");
    TinfoPgtoCollectionItem& p = pagamento(natureza(b, "10001"), QDate(2024, 3, 8), 250000);
    p.compFP = QDate(2023, 12, 15);
    p.indDecTerc = QStringLiteral("S");
    p.vlrRendTrib = reais(250000);
    p.vlrIR = reais(18750);
}

// Accumulated income of 18 months paid by a court decision, with costs and
// a lawyer, through a partnership fund; then a payment to the beneficiary,
// now resident abroad.
void preencherRraExterior(TevtRetPF& e)
{
    TideBenef& b = beneficiario(e, 12);
    b.cpfBenef = QStringLiteral("11122233396");
    TidePgtoCollectionItem& n = natureza(b, "12052");
    TinfoPgtoCollectionItem& rra = pagamento(n, QDate(2024, 3, 12), 4800000);
    rra.vlrRendTrib = reais(4800000);
    rra.vlrIR = reais(1320000);
    rra.indRRA = QStringLiteral("S");
    rra.indFciScp = QStringLiteral("2");
    rra.nrInscFciScp = QStringLiteral("55666777000188");
    // Raw units are ten-thousandths, since reais multiplies cents by 100 to get them: 125000 is
    // 12.5.
    rra.percSCP = Currency::fromRaw(125000);
    rra.indJud = QStringLiteral("S");
    TinfoRRA& info = rra.infoRRA;
    info.tpProcRRA = TtpProc::tpJudicial;
    info.nrProcRRA = QStringLiteral("50012345620234030001");
    info.indOrigRec = TindOrigemRecursos::iorProprios;
    info.descRRA = QStringLiteral("Diferenças salariais");
    // A count of months, not money: reais only supplies the two decimals, so 1800 becomes 18.00.
    info.qtdMesesRRA = reais(1800);
    info.despProcJud.vlrDespCustas = reais(120000);
    info.despProcJud.vlrDespAdvogados = reais(480000);
    TideAdvCollectionItem& adv = info.despProcJud.ideAdv.New();
    adv.tpInscAdv = TtpInsc::tiCPF;
    adv.nrInscAdv = QStringLiteral("22233344405");
    // One lawyer carries the whole 4,800.00 of vlrDespAdvogados above.
    adv.vlrAdv = reais(480000);

    // Added to the same income item n, so one idePgto ends up holding two payments.
    TinfoPgtoCollectionItem& ext = pagamento(n, QDate(2024, 3, 25), 1000000);
    ext.vlrRendTrib = reais(1000000);
    ext.vlrIR = reais(250000);
    ext.paisResidExt = QStringLiteral("249");
    TinfoPgtoExt& pe = ext.infoPgtoExt;
    pe.indNIF = TindNIF::nifCom;
    pe.nifBenef = QStringLiteral("123-45-6789");
    pe.frmTribut = QStringLiteral("10");
    pe.endExt.dscLograd = QStringLiteral("Main Street");
    pe.endExt.nrLograd = QStringLiteral("100");
    pe.endExt.cidade = QStringLiteral("Boston");
    pe.endExt.estado = QStringLiteral("Massachusetts");
    pe.endExt.codPostal = QStringLiteral("02108");
}

}  // namespace
