// Every code the withholding events write, and every code their return
// readers know, is one the government's schemas allow in its element, read
// from the schemas installed for the 2.1.x layouts. These schemas give their
// domains as patterns ("1|2|3"), which are checked as such.
#include "../esquema_codigos.h"
#include "fis_reinf_conversao.h"

#include <gtest/gtest.h>

#include <QSet>

#include <array>

using namespace fiscal::events::reinf;
using fiscal::events::teste::EsquemasDoLeiaute;
using fiscal::events::teste::FaltasDaLinha;
using fiscal::events::teste::LinhaDeCodigos;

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
    LinhaDeCodigos linha;
    linha.tabela = QString::fromLatin1(Tabela::nome);
    for (const auto& par : Tabela::codigos)
        linha.codigos << QString::fromLatin1(par.codigo);
    linha.elementos = std::move(elementos);
    linha.foraDosLeiautes = std::move(foraDosLeiautes);
    return linha;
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

#define FIS_RF_NOME_DA_TABELA(E, ...) #E,
constexpr std::array kTodasAsTabelas{FIS_RF_ENUMERACOES_COM_CODIGO(FIS_RF_NOME_DA_TABELA)
                                         FIS_RF_ENUMERACOES_SO_LEITURA(FIS_RF_NOME_DA_TABELA)};
#undef FIS_RF_NOME_DA_TABELA

}  // namespace

TEST(ReinfCodesInSchemas, TheInstalledLayoutsAreRead)
{
    for (const auto* l : Leiautes()) {
        EXPECT_TRUE(l->erro().isEmpty()) << qPrintable(l->codigo()) << ": " << qPrintable(l->erro());
        EXPECT_GT(l->eventos(), 20) << qPrintable(l->codigo());
    }
}

TEST(ReinfCodesInSchemas, EveryCodeIsOneTheLayoutsAllowForItsElement)
{
    int enumeracoes = 0;
    for (const auto& linha : Linhas()) {
        const QStringList faltas = FaltasDaLinha(linha, Leiautes());
        EXPECT_TRUE(faltas.isEmpty()) << qPrintable(faltas.join(QLatin1Char('\n')));
        ++enumeracoes;
    }
    RecordProperty("enumeracoes", enumeracoes);
}

TEST(ReinfCodesInSchemas, TheCodesTheNewestLayoutDroppedAreKnown)
{
    // 2.1.2 dropped the exemption for income without withholding and the
    // normal taxation of the exemption-or-immunity indicator: the writers
    // of its R-4010 and R-4020 must not write them.
    QStringList retirados;
    for (const auto& linha : Linhas())
        retirados << fiscal::events::teste::RetiradosNoUltimo(linha, Leiautes());
    EXPECT_EQ(retirados, (QStringList{QStringLiteral("TtpIsencao \"9\""), QStringLiteral("TtpIsencaoImunidade \"1\"")}))
        << qPrintable(retirados.join(QLatin1Char('\n')));
}

TEST(ReinfCodesInSchemas, EveryTableIsCheckedOrSaysWhyNot)
{
    QSet<QString> comLinha;
    for (const auto& linha : Linhas())
        comLinha.insert(linha.tabela);
    // The tax classification is the payroll events' table.
    comLinha.remove(QStringLiteral("tpClassTrib"));
    for (const char* nome : kTodasAsTabelas) {
        const QString tabela = QString::fromLatin1(nome);
        EXPECT_NE(comLinha.contains(tabela), SemLinha().contains(tabela))
            << qPrintable(tabela) << ": uma linha ou uma razão, e não as duas";
    }
    EXPECT_EQ(comLinha.size() + SemLinha().size(), static_cast<qsizetype>(kTodasAsTabelas.size()));
}

TEST(ReinfCodesInSchemas, APatternRefusesACodeOutsideIt)
{
    // The R-1000 writes indSitPJ "0" to "4"; "5" is no situation.
    LinhaDeCodigos linha{QStringLiteral("TindSitPJ"), {"0", "5"}, {"infoCadastro/indSitPJ"}, {}};
    EXPECT_EQ(FaltasDaLinha(linha, Leiautes()),
              QStringList{QStringLiteral("TindSitPJ: nenhum leiaute aceita \"5\" em infoCadastro/indSitPJ")});
}
