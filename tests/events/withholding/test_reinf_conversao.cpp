/*
 * Pins how the withholding enumerations turn into the text codes the events carry and back again.
 * A shared helper runs a reader and packs the value's name, the flag and the expectations into one
 * record, so table rows of different enumerations sit in one array. Other tests walk whole tables
 * by index, casting each position to its enumeration, which holds only while values count up from
 * zero in table order. The remaining tests cover event kinds with their roots and schemas, the
 * search for a kind in XML or INI text, layout versions and batch services. Each test stands alone
 * and shares no state.
 */
#include "fis_reinf_conversao.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cstddef>

using namespace fiscal::events::reinf;

namespace {

// Uses the value as an index into the enumeration's table of member names. A position past the end
// gives "?" instead of reading outside the table, so a bad conversion still prints something like
// "TindCom::?".
template <typename E>
QString NomeDoValor(E valor)
{
    const auto posicao = static_cast<std::size_t>(valor);
    const auto& membros = TabelaReinf<E>::membros;
    const QString membro = posicao < membros.size() ? QString::fromLatin1(membros[posicao]) : QStringLiteral("?");
    return QString::fromLatin1(TabelaReinf<E>::nome) + QStringLiteral("::") + membro;
}

// One reading: what the converter gave (as the value's name, so that a
// failure says which enumeration went wrong) and its flag.
struct Leitura {
    // The name and the expected text are plain strings, so readings of unrelated enumerations fit
    // in one array.
    QString lido;
    bool ok;
    const char* esperado;
    bool okEsperado;
};

// E is deduced from the converter passed in, so a row never names its enumeration. The text is
// taken as UTF-8 because one row holds accented letters.
template <typename E>
Leitura Ler(E (*deTexto)(bool&, const QString&), const char* texto, const char* esperado, bool okEsperado)
{
    // Starts as the opposite of what is expected, so a converter that forgets to set the flag
    // fails its row.
    bool ok = !okEsperado;
    const E valor = deTexto(ok, QString::fromUtf8(texto));
    return {NomeDoValor(valor), ok, esperado, okEsperado};
}

}  // namespace

TEST(ReinfConversao, CodesReadAndWrittenAsTheEventsCarryThem)
{
    // Rows that fail still name a value: " S" must give tpSim with a false flag. Callers therefore
    // cannot tell a failed read from a real one by the value alone.
    const Leitura leituras[] = {
        // Letter case is ignored, blanks are not trimmed.
        Ler(StrToSimNao, "s", "TtpSimNao::tpSim", true),
        Ler(StrToSimNao, " S", "TtpSimNao::tpSim", false),
        Ler(StrToSimNao, "N", "TtpSimNao::tpNao", true),
        Ler(StrToSimNao, "", "TtpSimNao::tpSim", false),
        // Gapped codes read back only what exists: "2" is no code of TindCom.
        Ler(StrToindCom, "2", "TindCom::icProdRural", false),
        Ler(StrToindCom, "9", "TindCom::icMercExterno", true),
        Ler(StrToIndSusp, "90", "TindSusp::siDecisaoDefinitivaAFavorDoContribuinte", true),
        Ler(StrToIndSusp, "1", "TindSusp::siLiminarMandadoSeguranca", false),
        // The empty text is a code.
        Ler(StrToTpIsencaoImunidade, "", "TtpIsencaoImunidade::tiiNenhum", true),
        Ler(StrToTpIsencaoImunidade, "3", "TtpIsencaoImunidade::tiiFilanRecreCultCien", true),
        Ler(StrToTipoOperacao, "ALTERACAO", "TTipoOperacao::toAlteracao", true),
        Ler(StrToTipoOperacao, "alteração", "TTipoOperacao::toInclusao", false),
        Ler(StrToTpDependente, "99", "TtpDependente::ttdAgregadoOutros", true),
        Ler(StrTotpIsencao, "12", "TtpIsencao::tiIsenta", false),
    };
    // One flag serves both calls: the first must raise it and the second must clear it again. "5"
    // is refused and gives ct00, so a code without its leading zero does not pass for ct05.
    bool ok = false;
    EXPECT_EQ(StrTotpClassTrib(ok, QStringLiteral("85")), TpClassTrib::ct85);
    EXPECT_TRUE(ok);
    EXPECT_EQ(StrTotpClassTrib(ok, QStringLiteral("5")), TpClassTrib::ct00);
    EXPECT_FALSE(ok);
    for (const Leitura& l : leituras) {
        EXPECT_EQ(l.lido, QLatin1String(l.esperado));
        EXPECT_EQ(l.ok, l.okEsperado) << l.esperado;
    }

    // Writers take no flag, so an empty text can mean two things: the real code of tiiNenhum or,
    // as in the last row, a value with no code.
    struct Escrita {
        QString escrito;
        const char* codigo;
    } escritas[] = {
        {indComToStr(TindCom::icPAA), "8"},
        {IndSuspToStr(TindSusp::siDecisaoDefinitivaAFavorDoContribuinte), "90"},
        {IndSuspToStr(TindSusp::siSentencaMandadoSegurancaFavoravelContribuinte), "08"},
        {IndSuspToStr(TindSusp::siSemSuspensaoDaExigibilidade), "92"},
        {tpIsencaoImunidadeToStr(TtpIsencaoImunidade::tiiNenhum), ""},
        {tpIsencaoToStr(TtpIsencao::tiOutros), "99"},
        {indTpDeducaoToStr(TindTpDeducao::itdDependentes), "7"},
        {tpClassTribToStr(TpClassTrib::ct06), "06"},
        {tpDependenteToStr(TtpDependente::ttdIrmaoNetoBisneto), "6"},
        {codAjusteToStr(TcodAjuste::caOutras), "11"},
        {procEmiReinfToStr(TprocEmi::peNenhum), "0"},
        {SimNaoToStr(TtpSimNao::tpNao), "N"},
        {tpFechRetToStr(TtpFechRet::tfrReabertura), "1"},
        {tpPerApurSemToStr(TtpPerApurSem::pasSemana05), "5"},
        // A value outside the enumeration has no code.
        {indComToStr(static_cast<TindCom>(4)), ""},
    };
    for (const Escrita& e : escritas)
        EXPECT_EQ(e.escrito, QString::fromLatin1(e.codigo));
}

// Every value of every enumeration goes to its code and back through the
// named converters: a code out of place or repeated (the later value could
// never be read back) fails here.
TEST(ReinfConversao, EveryValueOfEveryTableComesBack)
{
    // Counts the enumerations covered, so that the total at the end shows when one joins or leaves
    // the list.
    int enumeracoes = 0;
// The argument order must match what the list macro passes: enumeration, writer, reader. The
// braces give each expansion its own scope for the local names. The size check keeps codes and
// member names in step, since one index is used for both. Names are compared instead of values so
// that a failure is readable.
#define FIS_RF_IDA_E_VOLTA(E, ToStr, StrTo)                                              \
    {                                                                                          \
        ++enumeracoes;                                                                         \
        static_assert(sizeof(E) == 1);                                                         \
        static_assert(TabelaReinf<E>::codigos.size() == TabelaReinf<E>::membros.size());       \
        for (std::size_t i = 0; i < TabelaReinf<E>::membros.size(); ++i) {                     \
            const E valor = static_cast<E>(i);                                                 \
            bool ok = false;                                                                   \
            const E lido = StrTo(ok, ToStr(valor));                                           \
            EXPECT_TRUE(ok) << qPrintable(NomeDoValor(valor));                                 \
            EXPECT_EQ(NomeDoValor(lido), NomeDoValor(valor));                                  \
        }                                                                                      \
    }
    // The list macro expands the body once for each enumeration it holds. It has to account for 35
    // of the 37 counted below, as two more are walked by hand.
    FIS_RF_ENUMERACOES_COM_CODIGO(FIS_RF_IDA_E_VOLTA)
#undef FIS_RF_IDA_E_VOLTA
    for (std::size_t i = 0; i < TabelaReinf<TTipoOperacao>::codigos.size(); ++i) {
        // This enumeration is only read here, so its codes come straight from the table and each
        // must read back as its own index.
        bool ok = false;
        const TTipoOperacao lido =
            StrToTipoOperacao(ok, QString::fromLatin1(TabelaReinf<TTipoOperacao>::codigos[i].codigo));
        EXPECT_TRUE(ok);
        EXPECT_EQ(static_cast<std::size_t>(lido), i);
    }
    ++enumeracoes;
    // The classification codes live in a different table template, outside the reinf namespace,
    // and so need a loop of their own. The index is streamed because no member name is looked up
    // here.
    for (std::size_t i = 0; i < fiscal::events::TabelaQuillon<TpClassTrib>::membros.size(); ++i) {
        bool ok = false;
        const auto valor = static_cast<TpClassTrib>(i);
        EXPECT_EQ(StrTotpClassTrib(ok, tpClassTribToStr(valor)), valor) << i;
        EXPECT_TRUE(ok) << i;
    }
    ++enumeracoes;
    // 35 from the list plus the two loops above. Adding an enumeration to the list means raising
    // this number.
    EXPECT_EQ(enumeracoes, 37);
}

TEST(ReinfConversao, EventKindsKnowTheirCodeRootAndSchema)
{
    // Root and schema names are listed side by side because neither follows from the other: R-2010
    // has the root evtServTom but the schema evtTomadorServicos.
    struct Caso {
        TTipoEvento tipo;
        const char* codigo;
        const char* raiz;
        const char* schema;
    } casos[] = {
        {TTipoEvento::teR1000, "R-1000", "evtInfoContri", "evtInfoContribuinte"},
        {TTipoEvento::teR2010, "R-2010", "evtServTom", "evtTomadorServicos"},
        {TTipoEvento::teR2020, "R-2020", "evtServPrest", "evtPrestadorServicos"},
        {TTipoEvento::teR2099, "R-2099", "evtFechaEvPer", "evtFechamento"},
        {TTipoEvento::teR5011, "R-5011", "evtTotalContrib", "evtTotalConsolid"},
        {TTipoEvento::teR1050, "R-1050", "evtTabLig", "evt1050TabLig"},
        {TTipoEvento::teR4099, "R-4099", "evtFech", "evt4099FechamentoDirf"},
        {TTipoEvento::teR9001, "R-9001", "evtTotal", "evtTotal"},
        {TTipoEvento::teR9015, "R-9015", "evtRetCons", "evtRetConsolid"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(TipoEventoToStr(c.tipo), QLatin1String(c.codigo));
        EXPECT_EQ(TipoEventoToStrEvento(c.tipo), QLatin1String(c.raiz)) << c.codigo;
        // Two steps are checked at once: kind to schema value, then schema value to its name.
        EXPECT_EQ(SchemaReinfToStr(TipoEventiToSchemaReinf(c.tipo)), QLatin1String(c.schema)) << c.codigo;
    }
    // Codes are "R-" and four digits, one per kind.
    QStringList codigos;
    // Walks the kinds by number, so the count constant has to equal the number of values, without
    // gaps. Six characters are the two of "R-" plus four more.
    for (int i = 0; i < kQuantidadeTiposEventoReinf; ++i) {
        const QString codigo = TipoEventoToStr(static_cast<TTipoEvento>(i));
        EXPECT_EQ(codigo.size(), 6) << i;
        EXPECT_TRUE(codigo.startsWith(QLatin1String("R-"))) << i;
        EXPECT_FALSE(codigos.contains(codigo)) << qPrintable(codigo);
        codigos << codigo;
    }
    // The first number past the last kind gives an empty text, not the code of a neighbour.
    EXPECT_EQ(TipoEventoToStr(static_cast<TTipoEvento>(kQuantidadeTiposEventoReinf)), QString());

    // The schema value for errors has a name of its own, "Erro", while a number past the last
    // schema gives an empty text.
    struct Nome {
        TReinfSchema schema;
        const char* nome;
    } nomes[] = {
        {TReinfSchema::schevtInfoContribuinte, "evtInfoContribuinte"},
        {TReinfSchema::schevtTotalv1, "evtTotalv1"},
        {TReinfSchema::schevtTotalConsolidv1, "evtTotalConsolidv1"},
        {TReinfSchema::schErro, "Erro"},
        {TReinfSchema::schConsultaLoteEventos, "ConsultaLoteEventos"},
        {TReinfSchema::schEnvioLoteEventos, "EnvioLoteEventos"},
        {TReinfSchema::schevt4080RetencaoRecebimento, "evt4080RetencaoRecebimento"},
        {TReinfSchema::schevtRetConsolid, "evtRetConsolid"},
        {static_cast<TReinfSchema>(kQuantidadeSchemasReinf), ""},
    };
    for (const Nome& n : nomes)
        EXPECT_EQ(SchemaReinfToStr(n.schema), QLatin1String(n.nome));
}

TEST(ReinfConversao, KindFindersMatchTheWholeName)
{
    // The flag xml picks the finder for the row. A tag name counts only when a blank, a line
    // break, a tab, "/" or ">" ends it, so "<evtServPrest" cut short is refused. A failed search
    // gives teR1000, a real kind, and only the flag tells the two apart. "evtTotal" is also the
    // root of teR9001, yet the search yields teR5001.
    struct Caso {
        bool xml;
        const char* texto;
        bool ok;
        TTipoEvento tipo;
    } casos[] = {
        {true, "<evtServPrest id=\"ID1\">", true, TTipoEvento::teR2020},
        {true, "<Reinf xmlns=\"x\"><evtServTom id=\"ID1\">", true, TTipoEvento::teR2010},
        {true, "<evtTotalContrib id=\"ID1\">", true, TTipoEvento::teR5011},
        {true, "<evtTotal id=\"ID1\">", true, TTipoEvento::teR5001},
        {true, "<evtRet>", true, TTipoEvento::teR9005},
        {true, "<evtRetCons\n id=\"ID1\">", true, TTipoEvento::teR9015},
        {true, "<evtRet\tid=\"ID1\">", true, TTipoEvento::teR9005},
        {true, "<evtFech/>", true, TTipoEvento::teR4099},
        {true, "<evtServPrestado id=\"ID1\">", false, TTipoEvento::teR1000},
        {true, "evtServPrest id=\"ID1\"", false, TTipoEvento::teR1000},
        {true, "<evtServPrest", false, TTipoEvento::teR1000},
        {true, "", false, TTipoEvento::teR1000},
        {false, "[evtServPrest]\nId=ID1", true, TTipoEvento::teR2020},
        {false, "evtServPrest", false, TTipoEvento::teR1000},
        {false, "[evtTotalContrib]", true, TTipoEvento::teR5011},
        {false, "[EVTSERVPREST]", false, TTipoEvento::teR1000},
    };
    for (const Caso& c : casos) {
        // Starts wrong on purpose, so the finder has to set the flag itself.
        bool ok = !c.ok;
        const TTipoEvento tipo = c.xml ? StringXMLToTipoEvento(ok, QString::fromLatin1(c.texto))
                                       : StringINIToTipoEvento(ok, QString::fromLatin1(c.texto));
        EXPECT_EQ(ok, c.ok) << c.texto;
        // Compared as codes, so a failure prints something like "R-2020" instead of a number.
        EXPECT_EQ(TipoEventoToStr(tipo), TipoEventoToStr(c.tipo)) << c.texto;
    }

    // The events this program writes (not the returns) are found the same
    // whether the name is matched whole or, as a prefix, by the first kind
    // whose root the text holds.
    const TTipoEvento retornos[] = {TTipoEvento::teR5001, TTipoEvento::teR5011, TTipoEvento::teR9001,
                                    TTipoEvento::teR9005, TTipoEvento::teR9011, TTipoEvento::teR9015};
    for (int i = 0; i < kQuantidadeTiposEventoReinf; ++i) {
        const auto tipo = static_cast<TTipoEvento>(i);
        // The returns are left out because their roots overlap: "evtTotal" begins
        // "evtTotalContrib", and a prefix search would stop at the wrong kind.
        if (std::find(std::begin(retornos), std::end(retornos), tipo) != std::end(retornos))
            continue;
        const QString documento = QStringLiteral("<Reinf><") + TipoEventoToStrEvento(tipo) + QStringLiteral(" id=\"ID1\">");
        // Stays -1 when no root is found, which can equal no kind and so fails the check below.
        int prefixo = -1;
        for (int j = 0; j < kQuantidadeTiposEventoReinf && prefixo < 0; ++j) {
            // No end of name is asked for here, so order decides. "<evtFechaEvPer" also contains
            // "<evtFech", and teR2099 is found properly only because it is numbered before
            // teR4099.
            if (documento.contains(QLatin1Char('<') + TipoEventoToStrEvento(static_cast<TTipoEvento>(j))))
                prefixo = j;
        }
        bool ok = false;
        EXPECT_EQ(static_cast<int>(StringXMLToTipoEvento(ok, documento)), prefixo) << qPrintable(documento);
        EXPECT_EQ(prefixo, i) << qPrintable(documento);
    }
}

TEST(ReinfConversao, LayoutVersionsTextNumberAndNamespace)
{
    // The number is not simply the digits of the text: 2_01_01 gives 2.21. The last column differs
    // from the text for v1_05_01 alone, which reads 2_01_02.
    struct Caso {
        TVersaoReinf versao;
        const char* texto;
        double numero;
        const char* hibrido;
    } casos[] = {
        {TVersaoReinf::v1_03_00, "1_03_00", 1.3, "1_03_00"},
        {TVersaoReinf::v1_03_02, "1_03_02", 1.32, "1_03_02"},
        {TVersaoReinf::v1_04_00, "1_04_00", 1.4, "1_04_00"},
        {TVersaoReinf::v1_05_00, "1_05_00", 1.5, "1_05_00"},
        {TVersaoReinf::v1_05_01, "1_05_01", 1.51, "2_01_02"},
        {TVersaoReinf::v2_01_01, "2_01_01", 2.21, "2_01_01"},
        {TVersaoReinf::v2_01_02, "2_01_02", 2.22, "2_01_02"},
        {static_cast<TVersaoReinf>(kQuantidadeVersoesReinf), "", 0.0, ""},
    };
    double anterior = 0.0;
    for (const Caso& c : casos) {
        EXPECT_EQ(VersaoReinfToStr(c.versao), QLatin1String(c.texto));
        EXPECT_DOUBLE_EQ(VersaoReinfToDbl(c.versao), c.numero) << c.texto;
        EXPECT_EQ(VersaoReinfToStrHibrido(c.versao), QLatin1String(c.hibrido)) << c.texto;
        // The numbers grow with the order the versions compare in.
        if (c.numero > 0.0) {
            // Strictly greater, so two versions may not share a number. The row past the last
            // version has 0.0 and is skipped, as it has no place in the order.
            EXPECT_GT(c.numero, anterior) << c.texto;
            anterior = c.numero;
        }
    }
    EXPECT_LT(TVersaoReinf::v1_05_01, TVersaoReinf::v2_01_01);
}

TEST(ReinfConversao, BatchServicesNamesAndSchemas)
{
    EXPECT_EQ(LayOutReinfToServico(TLayOutReinf::LayEnvioLoteEventos), QStringLiteral("EnviarLoteEventos"));
    EXPECT_EQ(LayOutReinfToServico(TLayOutReinf::LayConsultaLoteEventos), QStringLiteral("ConsultarLoteEventos"));
    EXPECT_EQ(LayOutReinfToSchema(TLayOutReinf::LayEnvioLoteEventos), TReinfSchema::schEnvioLoteEventos);
    EXPECT_EQ(LayOutReinfToSchema(TLayOutReinf::LayConsultaLoteEventos), TReinfSchema::schConsultaLoteEventos);
    // 2 lies outside the two services and must lead to the error schema, not to one of theirs.
    EXPECT_EQ(LayOutReinfToSchema(static_cast<TLayOutReinf>(2)), TReinfSchema::schErro);
    bool ok = false;
    EXPECT_EQ(ServicoToLayOut(ok, QStringLiteral("ConsultarLoteEventos")), TLayOutReinf::LayConsultaLoteEventos);
    EXPECT_TRUE(ok);
    // A partial name is no match. The result is LayEnvioLoteEventos, itself a valid service, so
    // the cleared flag is the only sign of failure.
    EXPECT_EQ(ServicoToLayOut(ok, QStringLiteral("ConsultarLote")), TLayOutReinf::LayEnvioLoteEventos);
    EXPECT_FALSE(ok);
}
