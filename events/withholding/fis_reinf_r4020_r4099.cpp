#include "fis_reinf_r4020_r4099.h"

#include "fis_reinf_evento.h"
#include "fis_reinf_listas.h"

namespace fiscal::events::reinf {

using namespace r4020;

namespace {

using enum TFisTipoCampo;

// Every field of the beneficiary company is optional; the code of "no
// exemption" is empty and writes nothing.
FR_TABELA(ideBenef, TideBenef,
    FR_C(tcStr, "cnpjBenef", 14, 14, 0, x.cnpjBenef),
    FR_C(tcStr, "nmBenef", 1, 70, 0, x.nmBenef),
    FR_C(tcStr, "isenImun", 1, 1, 0, tpIsencaoImunidadeToStr(x.isenImun)),
    FR_V(tcStr, "ideEvtAdic", 1, 8, 0, x.ideEvtAdic, TVersaoReinf::v2_01_02))

FR_LISTA(infoPgto, TinfoPgtoCollectionItem, "infoPgto", 999, "Informações relativas ao rendimento pago/creditado",
    FR_C(tcDat, "dtFG", 10, 10, 1, x.dtFG),
    FR_C(tcDe2, "vlrBruto", 1, 14, 1, x.vlrBruto))

FR_TABELA(retencoes, Tretencoes,
    FR_C(tcDe2, "vlrBaseIR", 1, 14, 0, x.vlrBaseIR),
    FR_C(tcDe2, "vlrIR", 1, 14, 0, x.vlrIR),
    FR_C(tcDe2, "vlrBaseAgreg", 1, 14, 0, x.vlrBaseAgreg),
    FR_C(tcDe2, "vlrAgreg", 1, 14, 0, x.vlrAgreg),
    FR_C(tcDe2, "vlrBaseCSLL", 1, 14, 0, x.vlrBaseCSLL),
    FR_C(tcDe2, "vlrCSLL", 1, 14, 0, x.vlrCSLL),
    FR_C(tcDe2, "vlrBaseCofins", 1, 14, 0, x.vlrBaseCofins),
    FR_C(tcDe2, "vlrCofins", 1, 14, 0, x.vlrCofins),
    FR_C(tcDe2, "vlrBasePP", 1, 14, 0, x.vlrBasePP),
    FR_C(tcDe2, "vlrPP", 1, 14, 0, x.vlrPP))

// What infoProcRet suspends, after the lawsuit itself: per tax the base,
// what was not withheld and what was deposited in court.
FR_TABELA(valoresSusp, TinfoProcRetCollectionItem,
    FR_C(tcDe2, "vlrBaseSuspIR", 1, 14, 0, x.vlrBaseSuspIR),
    FR_C(tcDe2, "vlrNIR", 1, 14, 0, x.vlrNIR),
    FR_C(tcDe2, "vlrDepIR", 1, 14, 0, x.vlrDepIR),
    FR_C(tcDe2, "vlrBaseSuspCSLL", 1, 14, 0, x.vlrBaseSuspCSLL),
    FR_C(tcDe2, "vlrNCSLL", 1, 14, 0, x.vlrNCSLL),
    FR_C(tcDe2, "vlrDepCSLL", 1, 14, 0, x.vlrDepCSLL),
    FR_C(tcDe2, "vlrBaseSuspCofins", 1, 14, 0, x.vlrBaseSuspCofins),
    FR_C(tcDe2, "vlrNCofins", 1, 14, 0, x.vlrNCofins),
    FR_C(tcDe2, "vlrDepCofins", 1, 14, 0, x.vlrDepCofins),
    FR_C(tcDe2, "vlrBaseSuspPP", 1, 14, 0, x.vlrBaseSuspPP),
    FR_C(tcDe2, "vlrNPP", 1, 14, 0, x.vlrNPP),
    FR_C(tcDe2, "vlrDepPP", 1, 14, 0, x.vlrDepPP))

FR_TABELA(infoFech, r4099::TinfoFech,
    FR_C(tcStr, "fechRet", 1, 1, 1, tpFechRetToStr(x.fechRet)))

// The bases alone withhold nothing: only a withheld amount opens the group.
bool retido(const Tretencoes& r)
{
    return !r.vlrIR.isZero() || !r.vlrAgreg.isZero() || !r.vlrCSLL.isZero() || !r.vlrCofins.isZero() ||
           !r.vlrPP.isZero();
}

}  // namespace

bool TevtRetPJ::GerarXML()
{
    return GerarDocumento(TReinfSchema::schevt4020PagtoBeneficiarioPJ, QStringLiteral("evtRetPJ"), ideContri, [this] {
        GerarIdeEvento2(ideEvento);
        GerarIdeContri(ideContri);
        Gerador.wGrupo(QStringLiteral("ideEstab"));
        EscreverIdeEstabPagador(Gerador, VersaoDF, ideEstab);
        const TideBenef& benef = ideEstab.ideBenef;
        Gerador.wGrupo(QStringLiteral("ideBenef"));
        EscreverCampos<TideBenef>(benef, ideBenef::campos);
        EscreverLista(Gerador, VersaoDF, benef.idePgto, RepeticaoIdePgto(), [&](const TidePgtoCollectionItem& pgto) {
            EscreverLista(Gerador, VersaoDF, pgto.infoPgto, infoPgto::lista,
                          [&](const TinfoPgtoCollectionItem& info) { gerarInfoPgto(info); });
        });
        Gerador.wGrupo(QStringLiteral("/ideBenef"));
        Gerador.wGrupo(QStringLiteral("/ideEstab"));
    });
}

// The rest of a payment's fields, then its groups in the layout's order.
void TevtRetPJ::gerarInfoPgto(const TinfoPgtoCollectionItem& pgto)
{
    // The official schema requires the gross amount of every payment.
    if (pgto.vlrBruto.isZero())
        ExigirValor(Gerador, QStringLiteral("vlrBruto"), QStringLiteral("Valor bruto do rendimento"));
    EscreverInfoPgtoFinal(Gerador, VersaoDF, pgto);
    if (retido(pgto.retencoes))
        EscreverGrupo<Tretencoes>(QStringLiteral("retencoes"), pgto.retencoes, retencoes::campos);
    const auto& processos = RepeticaoInfoProcRet();
    EscreverLista(Gerador, VersaoDF, pgto.infoProcRet, processos, [&](const TinfoProcRetCollectionItem& proc) {
        EscreverCampos<TinfoProcRetCollectionItem>(proc, valoresSusp::campos);
    });
    EscreverInfoProcJud(Gerador, VersaoDF, pgto.infoProcJud);
    EscreverInfoPgtoExt(Gerador, VersaoDF, pgto.infoPgtoExt, &pgto.infoPgtoExt.relFontPg);
}

bool TevtFech::GerarXML()
{
    // The official schema has no rectification of a closing: nothing is
    // written, and the way to change a closed period is said.
    if (IndRetificacaoToStr(ideEvento.indRetif) == QLatin1String("2"))
        throw EFisReinfException(QStringLiteral(
            "O fechamento R-4099 não pode ser retificado: para corrigir o período %1, envie a reabertura (R-4099 "
            "de reabertura) e feche o período de novo.")
                                     .arg(ideEvento.perApur));
    return GerarDocumento(TReinfSchema::schevt4099FechamentoDirf, QStringLiteral("evtFech"), ideContri, [this] {
        GerarIdeEvento2(ideEvento, true, false);
        GerarIdeContri(ideContri);
        EscreverIdeRespInf(Gerador, VersaoDF, ideRespInf);
        EscreverGrupo<r4099::TinfoFech>(QStringLiteral("infoFech"), infoFech, infoFech::campos);
    });
}

}  // namespace fiscal::events::reinf
