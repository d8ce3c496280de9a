// Every code the withholding events write, and every code their return
// readers know, is one the government's schemas allow in its element, read
// from the schemas installed for the 2.1.x layouts. These schemas give their
// domains as patterns ("1|2|3"), which are checked as such.
#include "../esquema_codigos.h"
#include "fis_reinf_conversao.h"

#include <gtest/gtest.h>

using namespace fiscal::events::reinf;
using namespace fiscal::events::teste;

namespace {

const QString kTabelaDeLeiautes = QStringLiteral(FISCAL_XSD_SOURCE_DIR "/reinf/layout.txt");

const QList<const EsquemasDoLeiaute*>& Leiautes()
{
    static const EsquemasDoLeiaute v211(kTabelaDeLeiautes, QStringLiteral("v2_01_01"));
    static const EsquemasDoLeiaute v212(kTabelaDeLeiautes, QStringLiteral("v2_01_02"));
    static const QList<const EsquemasDoLeiaute*> todos{&v211, &v212};
    return todos;
}

template <typename E, typename Tabela = TabelaReinf<E>>
LinhaDeCodigos Linha(QStringList elementos, QHash<QString, QString> foraDosLeiautes = {})
{
    return LinhaDaTabela<Tabela>(std::move(elementos), std::move(foraDosLeiautes));
}

// The value an event holds before its writer is given one: whoever builds
// the event sets the issuing application.
const QString kValorInicial = QStringLiteral("valor inicial, que quem monta o evento troca");
// The none value of a domain the government gives no code for: the group
// that would carry it is left out.
const QString kAusencia = QStringLiteral("valor de ausência: o escritor deixa o grupo de fora");

// Each code table with the elements the event writers write it into, or
// the return readers read it from (a path ending with the element; the
// names before it are ancestors).
const QList<LinhaDeCodigos>& Linhas()
{
    static const QList<LinhaDeCodigos> linhas{
        Linha<TtpInsc>({"ideContri/tpInsc", "ideEstab/tpInscEstab", "ideEstabObra/tpInscEstab",
                        "ideEstabPrest/tpInscEstabPrest", "ideTomador/tpInscTomador", "ideEstabAdquir/tpInscAdq",
                        "ideProdutor/tpInscProd", "ideAdv/tpInscAdv", "infoReemb/tpInsc"}),
        Linha<TprocEmi>({"ideEvento/procEmi"}, {{"0", kValorInicial}}),
        Linha<TindEscrituracao>({"infoCadastro/indEscrituracao"}),
        Linha<TindDesoneracao>({"infoCadastro/indDesoneracao"}),
        Linha<TindAcordoIsenMulta>({"infoCadastro/indAcordoIsenMulta"}),
        Linha<TindSitPJ>({"infoCadastro/indSitPJ"}),
        Linha<TtpSimNao>({"infoEFR/ideEFR", "infoSusp/indDeposito", "infoFech/evtServTm", "infoFech/evtServPr",
                          "infoFech/evtAssDespRec", "infoFech/evtAssDespRep", "infoFech/evtComProd",
                          "infoFech/evtCPRB", "infoFech/evtAquis"}),
        Linha<TtpProc>({"ideProcesso/tpProc", "infoProc/tpProc", "infoProcRet/tpProcRet", "infoRRA/tpProcRRA",
                        "infoProcRetPr/tpProcRetPrinc", "infoProcRetAd/tpProcRetAdic"},
                       {{"3", kAusencia}}),
        Linha<TindAutoria>({"ideProcesso/indAutoria"}),
        Linha<TindSusp>({"infoSusp/indSusp"}),
        Linha<TIndRetificacao>({"ideEvento/indRetif"}),
        Linha<TpindObra>({"ideEstabObra/indObra", "ideTomador/indObra"}),
        Linha<TpindCPRB>({"idePrestServ/indCPRB"}),
        Linha<TtpRepasse>({"infoRecurso/tpRepasse"}),
        Linha<TindCom>({"tipoCom/indCom"}),
        Linha<TdetAquis>({"detAquis/indAquis"}),
        Linha<TtpAjuste>({"tipoAjuste/tpAjuste"}),
        Linha<TcodAjuste>({"tipoAjuste/codAjuste"}),
        Linha<TindNIF>({"infoPgtoExt/indNIF"}),
        Linha<TindTpDeducao>({"detDed/indTpDeducao", "dedSusp/indTpDeducao"}),
        Linha<TtpIsencao>({"rendIsento/tpIsencao"}),
        Linha<TindOrigemRecursos>({"indOrigRec"}),
        Linha<TtpCompeticao>({"boletim/tpCompeticao"}),
        Linha<TcategEvento>({"boletim/categEvento"}),
        Linha<TtpIngresso>({"receitaIngressos/tpIngresso"}),
        Linha<TtpReceita>({"outrasReceitas/tpReceita"}),
        Linha<TindExistInfo>({"indExistInfo"}),
        Linha<TtpDependente>({"ideDep/relDep"}),
        Linha<TtpEntLig>({"ideEntLig/tpEntLig"}),
        Linha<TtpIsencaoImunidade>({"ideBenef/isenImun"}),
        Linha<TtpPerApurQui>({"perApurQui"}),
        Linha<TtpPerApurDec>({"perApurDec"}),
        Linha<TtpPerApurSem>({"perApurSem"}),
        Linha<TtpFechRet>({"infoFech/fechRet", "infoRecEv/fechRet"}),
        Linha<TpClassTrib, fiscal::events::TabelaQuillon<TpClassTrib>>({"infoCadastro/classTrib"}),
    };
    return linhas;
}

// The tables with a code that no installed layout carries, with the reason.
const QHash<QString, QString>& SemLinha()
{
    static const QHash<QString, QString> tabelas{
        {"TTipoOperacao", "só lida: os grupos de modo são nomes de elemento"},
        {"TindPerReferencia", "só o R-2070 a escreve, evento sem esquema nos leiautes 2.1.x"},
    };
    return tabelas;
}

QStringList TodasAsTabelas()
{
#define FIS_RF_NOME_DA_TABELA(E, ...) QStringLiteral(#E),
    return {FIS_RF_ENUMERACOES_COM_CODIGO(FIS_RF_NOME_DA_TABELA) FIS_RF_ENUMERACOES_SO_LEITURA(FIS_RF_NOME_DA_TABELA)};
#undef FIS_RF_NOME_DA_TABELA
}

}  // namespace

TEST(ReinfCodesInSchemas, EveryCodeIsOneTheLayoutsAllowForItsElement)
{
    const QStringList faltas = FaltasDosLeiautes(Leiautes(), 20) +
                               FaltasDasLinhas(Linhas(), Leiautes());
    EXPECT_TRUE(faltas.isEmpty()) << qPrintable(faltas.join(QLatin1Char('\n')));
    RecordProperty("enumeracoes", static_cast<int>(Linhas().size()));
}

TEST(ReinfCodesInSchemas, TheCodesTheNewestLayoutDroppedAreKnown)
{
    // 2.1.2 dropped the exemption for income without withholding and the
    // normal taxation of the exemption-or-immunity indicator: the writers
    // of its R-4010 and R-4020 must not write them.
    const QStringList retirados = RetiradosNoUltimo(Linhas(), Leiautes());
    EXPECT_EQ(retirados, (QStringList{QStringLiteral("TtpIsencao \"9\""), QStringLiteral("TtpIsencaoImunidade \"1\"")}))
        << qPrintable(retirados.join(QLatin1Char('\n')));
}

TEST(ReinfCodesInSchemas, EveryTableIsCheckedOrSaysWhyNot)
{
    // The tax classification is the payroll events' table.
    const QStringList faltas = FaltasDaCobertura(
        Linhas(), SemLinha(), TodasAsTabelas(), {QStringLiteral("tpClassTrib")});
    EXPECT_TRUE(faltas.isEmpty()) << qPrintable(faltas.join(QLatin1Char('\n')));
}

TEST(ReinfCodesInSchemas, APatternRefusesACodeOutsideIt)
{
    // The R-1000 writes indSitPJ "0" to "4"; "5" is no situation.
    LinhaDeCodigos linha{QStringLiteral("TindSitPJ"), {"0", "5"}, {"infoCadastro/indSitPJ"}, {}};
    EXPECT_EQ(FaltasDaLinha(linha, Leiautes()),
              QStringList{QStringLiteral("TindSitPJ: nenhum leiaute aceita \"5\" em infoCadastro/indSitPJ")});
}
