/*
 * Turns the payments made to one individual into the evtRetPF document. Tables give each field's
 * name, type, sizes, whether it is required, its value and, where needed, a condition; the methods
 * walk the nested lists and add what belongs inside each item. GerarXML opens the establishment,
 * gerarIdeBenef writes the beneficiary, and gerarInfoPgto completes one payment at a time from
 * within the list of its nature of income. They write to the same Gerador, so the order of the
 * calls is the order of the elements, and a group opened by hand has to be closed by its name with
 * a leading slash.
 */
#include "fis_reinf_r4010.h"

#include "fis_reinf_evento.h"
#include "fis_reinf_listas.h"

namespace fiscal::events::reinf {

using namespace r4010;

namespace {

using enum TFisTipoCampo;

// The elements that only the layouts from v2_01_02 on carry.
bool desde2_01_02(TVersaoReinf v) { return VersaoAPartirDe(v, TVersaoReinf::v2_01_02); }

// A competence is a month or a year: only that part of the date is written;
// the null date, as the zero day, writes nothing.
QString competencia(const QDate& d, const QString& formato)
{
    // The zero day 1899-12-30 is a valid QDate, so isValid() alone would let it through as
    // "1899-12" or "1899". A date of 2024-03-15 gives "2024-03" with the format yyyy-MM and "2024"
    // with yyyy.
    return d.isValid() && d != QDate(1899, 12, 30) ? d.toString(formato) : QString();
}

// Decides between the two compFP rows of infoPgto, whose conditions are exact opposites, so one
// payment never writes compFP twice. Blanks around the value are ignored but case is not: " S "
// counts as "S", while "s" and an empty string do not.
bool porMes(const TinfoPgtoCollectionItem& x) { return x.indDecTerc.trimmed() == QLatin1String("S"); }

// Without a CPF the name is what identifies the beneficiary, and is required.
FR_TABELA(ideBenef, TideBenef,
    FR_C(tcStr, "cpfBenef", 11, 11, 0, x.cpfBenef),
    FR_CS(tcStr, "nmBenef", 1, 70, 1, x.nmBenef, x.cpfBenef.trimmed().isEmpty()),
    FR_CS(tcStr, "nmBenef", 1, 70, 0, x.nmBenef, !x.cpfBenef.trimmed().isEmpty()),
    FR_CS(tcStr, "ideEvtAdic", 1, 8, 0, x.ideEvtAdic, desde2_01_02(v) && !x.cpfBenef.trimmed().isEmpty()))

FR_LISTA(ideDep, TideDepCollectionItem, "ideDep", 999, "Lista de Dependentes",
    FR_C(tcStr, "cpfDep", 1, 11, 1, x.cpfDep),
    FR_C(tcStr, "relDep", 1, 1, 1, tpDependenteToStr(x.relDep)),
    FR_C(tcStr, "descrDep", 1, 30, 0, x.descrDep))

FR_LISTA(infoPgto, TinfoPgtoCollectionItem, "infoPgto", 999, "Informações relativas ao rendimento pago/creditado",
    FR_C(tcDat, "dtFG", 10, 10, 1, x.dtFG),
    FR_CS(tcStr, "compFP", 7, 7, 0, competencia(x.compFP, QStringLiteral("yyyy-MM")), porMes(x)),
    FR_CS(tcStr, "compFP", 4, 4, 0, competencia(x.compFP, QStringLiteral("yyyy")), !porMes(x)),
    FR_C(tcStr, "indDecTerc", 1, 1, 0, x.indDecTerc),
    FR_C(tcDe2, "vlrRendBruto", 1, 14, 1, x.vlrRendBruto),
    FR_C(tcDe2, "vlrRendTrib", 1, 14, 0, x.vlrRendTrib),
    FR_C(tcDe2, "vlrIR", 1, 14, 0, x.vlrIR),
    FR_C(tcStr, "indRRA", 1, 1, 0, x.indRRA))

FR_LISTA(detDed, TdetDedCollectionItem, "detDed", 25, "Informações relativas às deduções do rendimento tributável",
    FR_C(tcStr, "indTpDeducao", 1, 2, 1, indTpDeducaoToStr(x.indTpDeducao)),
    FR_C(tcDe2, "vlrDeducao", 1, 14, 1, x.vlrDeducao),
    FR_C(tcStr, "infoEntid", 1, 1, 0, x.infoEntid),
    FR_C(tcStr, "nrInscPrevComp", 14, 14, 0, x.nrInscPrevComp),
    FR_C(tcDe2, "vlrPatrocFunp", 1, 14, 0, x.vlrPatrocFunp))

FR_LISTA(benefPen, TbenefPenCollectionItem, "benefPen", 99,
    "Informação dos dependentes e beneficiários da pensão alimentícia",
    FR_C(tcStr, "cpfDep", 11, 11, 1, x.cpfDep),
    FR_C(tcDe2, "vlrDepen", 1, 14, 1, x.vlrDepen))

// The date of the medical report belongs to the exempt pensions and
// retirements of illness only.
FR_LISTA(rendIsento, TrendIsentoCollectionItem, "rendIsento", 25, "Rendimentos isentos ou não tributáveis",
    FR_C(tcStr, "tpIsencao", 1, 2, 1, tpIsencaoToStr(x.tpIsencao)),
    FR_C(tcDe2, "vlrIsento", 1, 14, 1, x.vlrIsento),
    FR_C(tcStr, "descRendimento", 1, 100, 0, x.descRendimento),
    FR_CS(tcDat, "dtLaudo", 10, 10, 0, x.dtLaudo, x.tpIsencao == TtpIsencao::tiPensaoAposentadoria))

// What infoProcRet suspends, after the lawsuit itself.
FR_TABELA(valoresSusp, TinfoProcRetCollectionItem,
    FR_C(tcDe2, "vlrNRetido", 1, 14, 0, x.vlrNRetido),
    FR_C(tcDe2, "vlrDepJud", 1, 14, 0, x.vlrDepJud),
    FR_C(tcDe2, "vlrCmpAnoCal", 1, 14, 0, x.vlrCmpAnoCal),
    FR_C(tcDe2, "vlrCmpAnoAnt", 1, 14, 0, x.vlrCmpAnoAnt),
    FR_C(tcDe2, "vlrRendSusp", 1, 14, 0, x.vlrRendSusp))

FR_LISTA(dedSusp, TdedSuspCollectionItem, "dedSusp", 25, "Detalhamento das deduções com exigibilidade suspensa",
    FR_C(tcStr, "indTpDeducao", 1, 1, 1, indTpDeducaoToStr(x.indTpDeducao)),
    FR_C(tcDe2, "vlrDedSusp", 1, 14, 0, x.vlrDedSusp))

FR_LISTA(benefPenSusp, TbenefPenSuspCollectionItem, "benefPen", 99,
    "Informação das deduções suspensas por dependentes e beneficiários da pensão alimentícia",
    FR_C(tcStr, "cpfDep", 11, 11, 1, x.cpfDep),
    FR_C(tcDe2, "vlrDepenSusp", 1, 14, 1, x.vlrDepenSusp))

FR_TABELA(infoRRA, TinfoRRA,
    FR_C(tcStr, "tpProcRRA", 1, 1, 1, TpProcDoLeiaute(x.tpProcRRA, x.nrProcRRA)),
    FR_C(tcStr, "nrProcRRA", 1, 21, 0, x.nrProcRRA),
    FR_C(tcStr, "indOrigRec", 1, 1, 1, indOrigemRecursosToStr(x.indOrigRec)),
    FR_C(tcStr, "descRRA", 1, 50, 0, x.descRRA),
    FR_C(tcDe1, "qtdMesesRRA", 1, 4, 1, x.qtdMesesRRA),
    FR_C(tcStr, "cnpjOrigRecurso", 14, 14, 0, x.cnpjOrigRecurso))

FR_LISTA(ideOpSaude, TideOpSaudeCollectionItem, "ideOpSaude", 99,
    "Identificação da operadora do plano privado coletivo empresarial de assistência à saúde",
    FR_C(tcStr, "nrInsc", 14, 14, 1, x.nrInsc),
    FR_C(tcStr, "regANS", 1, 6, 0, x.regANS),
    FR_C(tcDe2, "vlrSaude", 1, 14, 1, x.vlrSaude))

FR_TABELA(infoReemb, TinfoReembCollectionItem,
    FR_C(tcStr, "tpInsc", 1, 1, 1, TpInscricaoToStr(x.tpInsc)),
    FR_C(tcStr, "nrInsc", 11, 14, 1, x.nrInsc),
    FR_C(tcDe2, "vlrReemb", 1, 14, 0, x.vlrReemb),
    FR_C(tcDe2, "vlrReembAnt", 1, 14, 0, x.vlrReembAnt))

FR_LISTA(infoDependPl, TinfoDependPlCollectionItem, "infoDependPl", 99,
    "Informações de dependente do plano de saúde coletivo empresarial",
    FR_C(tcStr, "cpfDep", 11, 11, 1, x.cpfDep),
    FR_C(tcDe2, "vlrSaude", 1, 14, 1, x.vlrSaude))

const TRepeticao<TinfoReembCollectionItem> kInfoReemb{
    "infoReemb", 99, "Informação de reembolso do titular do plano de saúde coletivo empresarial",
    infoReemb::campos};
// Shares the table infoReemb::campos with kInfoReemb, since holder and dependant use the same item
// type; a field changed there changes both groups. Only the element name and the description
// differ.
const TRepeticao<TinfoReembCollectionItem> kInfoReembDep{
    "infoReembDep", 99, "Informação de reembolso do dependente do plano de saúde coletivo empresarial",
    infoReemb::campos};

}  // namespace

bool TevtRetPF::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevt4010PagtoBeneficiarioPF, QStringLiteral("evtRetPF"), ideContri, [this] {
        GerarIdeEvento2(ideEvento);
        GerarIdeContri(ideContri);
        Gerador.wGrupo(QStringLiteral("ideEstab"));
        // ideEstab is passed as its base TideEstabPagador, so only the type and number of the
        // registration are written here. The beneficiary it also holds follows before the group is
        // closed.
        EscreverIdeEstabPagador(Gerador, VersaoDF, ideEstab);
        gerarIdeBenef(ideEstab.ideBenef);
        Gerador.wGrupo(QStringLiteral("/ideEstab"));
    });
}

// The beneficiary's fields, then every dependant, every nature of income and
// every health-plan operator.
void TevtRetPF::gerarIdeBenef(const TideBenef& benef)
{
    Gerador.wGrupo(QStringLiteral("ideBenef"));
    // nmBenef has two rows with opposite conditions on the trimmed CPF, so only one applies:
    // optional with a CPF, required without. ideEvtAdic needs both a CPF and a layout from
    // v2_01_02 on.
    EscreverCampos<TideBenef>(benef, ideBenef::campos);
    EscreverLista(Gerador, VersaoDF, benef.ideDep, ideDep::lista);
    // The shared repetition knows only the fields of TidePgtoNatureza, natRend and observ. The
    // payments are a member of the derived item, so they have to be written by the callback.
    EscreverLista(Gerador, VersaoDF, benef.idePgto, RepeticaoIdePgto(), [&](const TidePgtoCollectionItem& pgto) {
        // The list's own table stops at indRRA; gerarInfoPgto continues inside the same infoPgto
        // element with the remaining fields and groups.
        EscreverLista(Gerador, VersaoDF, pgto.infoPgto, infoPgto::lista,
                      [&](const TinfoPgtoCollectionItem& info) { gerarInfoPgto(info); });
    });
    EscreverLista(Gerador, VersaoDF, benef.ideOpSaude, ideOpSaude::lista, [&](const TideOpSaudeCollectionItem& op) {
        // The holder's reimbursements come before the dependants, whose own reimbursements are
        // nested one level deeper, inside each infoDependPl.
        EscreverLista(Gerador, VersaoDF, op.infoReemb, kInfoReemb);
        EscreverLista(Gerador, VersaoDF, op.infoDependPl, infoDependPl::lista,
                      [&](const TinfoDependPlCollectionItem& dep) {
            EscreverLista(Gerador, VersaoDF, dep.infoReembDep, kInfoReembDep);
        });
    });
    Gerador.wGrupo(QStringLiteral("/ideBenef"));
}

// The rest of a payment's fields, then its groups in the layout's order.
void TevtRetPF::gerarInfoPgto(const TinfoPgtoCollectionItem& pgto)
{
    // The official schema requires the gross income of every payment.
    if (pgto.vlrRendBruto.isZero())
        ExigirValor(Gerador, QStringLiteral("vlrRendBruto"), QStringLiteral("Valor bruto do rendimento"));
    // Binds the payment to its base TinfoPgtoFinal. These fields continue the ones the list's
    // table has just written, so the call must stay ahead of the first nested group, detDed.
    EscreverInfoPgtoFinal(Gerador, VersaoDF, pgto);
    EscreverLista(Gerador, VersaoDF, pgto.detDed, detDed::lista, [&](const TdetDedCollectionItem& ded) {
        EscreverLista(Gerador, VersaoDF, ded.benefPen, benefPen::lista);
    });
    // A dtLaudo set on an item of another tpIsencao than tiPensaoAposentadoria is left out by the
    // table's condition.
    EscreverLista(Gerador, VersaoDF, pgto.rendIsento, rendIsento::lista);
    const auto& processos = RepeticaoInfoProcRet();
    // Three parts make up one infoProcRet: the repetition shared with R-4020 writes the lawsuit,
    // valoresSusp adds the amounts of this event, and the suspended deductions close it. Moving a
    // field between the shared base and valoresSusp therefore changes its place in the document.
    EscreverLista(Gerador, VersaoDF, pgto.infoProcRet, processos, [&](const TinfoProcRetCollectionItem& proc) {
        EscreverCampos<TinfoProcRetCollectionItem>(proc, valoresSusp::campos);
        EscreverLista(Gerador, VersaoDF, proc.dedSusp, dedSusp::lista, [&](const TdedSuspCollectionItem& ded) {
            // These items are written as benefPen, the same element name as under detDed, but with
            // vlrDepenSusp instead of vlrDepen. The parent group is what tells the two apart.
            EscreverLista(Gerador, VersaoDF, ded.benefPenSusp, benefPenSusp::lista);
        });
    });
    const TinfoRRA& rra = pgto.infoRRA;
    // The number of months alone decides. With 2.5 months the group is written; with zero or a
    // negative number nothing is, even if nrProcRRA or the costs in despProcJud are filled in.
    // indRRA is not consulted, so the flag and this group can differ.
    if (rra.qtdMesesRRA > Currency()) {
        // Opened by hand because despProcJud has to sit inside infoRRA, after the fields of the
        // table.
        Gerador.wGrupo(QStringLiteral("infoRRA"));
        EscreverCampos<TinfoRRA>(rra, infoRRA::campos);
        EscreverDespProcJud(Gerador, VersaoDF, rra.despProcJud);
        Gerador.wGrupo(QStringLiteral("/infoRRA"));
    }
    // Needs no condition here: this writer and the next decide for themselves, the first by the
    // lawsuit's number and the second by the form of taxation.
    EscreverInfoProcJud(Gerador, VersaoDF, pgto.infoProcJud);
    // Leaving out the last argument keeps relFontPg out of the document; passing even an empty
    // string would write the element.
    EscreverInfoPgtoExt(Gerador, VersaoDF, pgto.infoPgtoExt);
}

}  // namespace fiscal::events::reinf
