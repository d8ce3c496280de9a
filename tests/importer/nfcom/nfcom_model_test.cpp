/*
 * These tests fix the behaviour of the NFCom document model: how code texts turn into enumeration
 * members and back, what a new document or item holds, how collections keep and copy their items,
 * and how decimals parse and print. The helpers at the top reduce results of many types to plain
 * ones: a thrown Erro to its message, an enumeration member to an int, a decimal to its raw
 * integer. That lets one table of cases cover many converters or both decimal types, with a loop
 * below it doing the checks. The tests share no state, so their order does not matter.
 */
#include "nfcom/nfcom_model.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <vector>

using namespace fiscal::nfcom;

namespace {

// The message of what the call throws; empty when it returns.
QString erroDe(const std::function<void()>& chamada)
{
    // Exceptions other than Erro pass through, so an unexpected kind fails the running test
    // instead of being compared as a message.
    try {
        chamada();
    } catch (const Erro& e) {
        return e.message();
    }
    // An Erro with an empty message would look the same as a normal return, so callers that expect
    // a failure must compare against a non-empty text.
    return {};
}

// Hides the enumeration's type behind an int, so converters with different return types fit in the
// same table column. The function pointer is captured by value, because the returned closure
// outlives this call.
template <typename E>
std::function<int(const QString&)> ordinal(E (*conversao)(const QString&))
{
    return [conversao](const QString& s) { return static_cast<int>(conversao(s)); };
}

// An absent value stays absent rather than becoming 0, which keeps a refused text apart from a
// real zero: with four places "" gives nullopt, while "0.00004999" gives 0.
template <typename D>
std::optional<std::int64_t> bruto(const std::optional<D>& valor)
{
    if (!valor) return std::nullopt;
    return valor->raw();
}

// The conversion of the one enumeration without a converting function.
TCRT StrToCRT(const QString& s) { return membroDoCodigo<TCRT>(s); }

}  // namespace

TEST(NfcomCodigos, ConversionsGiveTheirMemberOrFailWithTheEnumerationsMessage)
{
    // A row expects a failure when falha is set, and its membro is then a filler 0 that is not
    // compared.
    struct Caso {
        const char* funcao;
        std::function<int(const QString&)> converte;
        QString texto;
        int membro;         // the ordinal, when it converts
        const char* falha;  // the message, when it fails
    };
    // "41" fails although "410" is a code, so a prefix is not enough. StrToTIndicadorEx is the
    // lenient one: "2" and " 0" give tieNenhum where the other converters here throw, and " 0"
    // does not count as "0", which would give tieNao.
    const Caso casos[] = {
        {"StrTotpAssinante", ordinal(StrTotpAssinante), "99", int(TtpAssinante::taOutros), nullptr},
        {"StrTotpAssinante", ordinal(StrTotpAssinante), "9", 0, "Valor string inválido para TtpAssinante: 9"},
        {"StrTotpAssinante", ordinal(StrTotpAssinante), "", 0, "Valor string inválido para TtpAssinante: "},
        {"StrToCSTICMS", ordinal(StrToCSTICMS), "SN", int(TCSTIcms::cstICMSSN), nullptr},
        {"StrToCSTICMS", ordinal(StrToCSTICMS), "sn", 0, "Valor string inválido para TCSTIcms: sn"},
        {"StrToSiteAutorizator", ordinal(StrToSiteAutorizator), "", 0, "Valor string inválido para TSiteAutorizador: "},
        {"StrTotpEnteGov", ordinal(StrTotpEnteGov), "", int(TtpEnteGov::tcgNenhum), nullptr},
        {"StrTotpEnteGov", ordinal(StrTotpEnteGov), " 1", 0, "Valor string inválido para TtpEnteGov:  1"},
        {"StrToCSTIBSCBS", ordinal(StrToCSTIBSCBS), "", int(TCSTIBSCBS::cstNenhum), nullptr},
        {"StrToCSTIBSCBS", ordinal(StrToCSTIBSCBS), "410", int(TCSTIBSCBS::cst410), nullptr},
        {"StrToCSTIBSCBS", ordinal(StrToCSTIBSCBS), "41", 0, "Valor string inválido para TCSTIBSCBS: 41"},
        {"StrToCSTPIS", ordinal(StrToCSTPIS), "03", 0, "Valor string inválido para TCSTPIS: 03"},
        {"StrToTIndicadorEx", ordinal(StrToTIndicadorEx), "2", int(TIndicadorEx::tieNenhum), nullptr},
        {"StrToTIndicadorEx", ordinal(StrToTIndicadorEx), "1", int(TIndicadorEx::tieSim), nullptr},
        {"StrToTIndicadorEx", ordinal(StrToTIndicadorEx), "", int(TIndicadorEx::tieNenhum), nullptr},
        {"StrToTIndicadorEx", ordinal(StrToTIndicadorEx), " 0", int(TIndicadorEx::tieNenhum), nullptr},
        // No trimming and no other case: the code exactly as the table has it.
        {"StrToTIndicador", ordinal(StrToTIndicador), "1 ", 0, "Valor string inválido para TIndicador: 1 "},
        {"StrToTIndicador", ordinal(StrToTIndicador), "", 0, "Valor string inválido para TIndicador: "},
        {"StrTofinNFCom", ordinal(StrTofinNFCom), "1", 0, "Valor string inválido para TFinalidadeNFCom: 1"},
        {"StrToindIEDest", ordinal(StrToindIEDest), "0", 0, "Valor string inválido para TindIEDest: 0"},
        {"StrToTipoFaturamento", ordinal(StrToTipoFaturamento), "3", 0, "Valor string inválido para TTipoFaturamento: 3"},
        {"StrTotpServUtil", ordinal(StrTotpServUtil), "8", 0, "Valor string inválido para TtpServUtil: 8"},
        {"StrToMotSub", ordinal(StrToMotSub), "1", 0, "Valor string inválido para TmotSub: 1"},
        {"StrTouMed", ordinal(StrTouMed), "UN", 0, "Valor string inválido para TuMed: UN"},
        {"StrToCSTCOFINS", ordinal(StrToCSTCOFINS), "1", 0, "Valor string inválido para TCSTCofins: 1"},
        {"StrTotpProc", ordinal(StrTotpProc), "3", 0, "Valor string inválido para TtpProc: 3"},
        {"StrTotpRessarc", ordinal(StrTotpRessarc), "3", 0, "Valor string inválido para TtpRessarc: 3"},
        {"StrToTipoAmbiente", ordinal(StrToTipoAmbiente), "0", 0, "Valor string inválido para TFisTipoAmbiente: 0"},
        {"StrToTipoEmissao", ordinal(StrToTipoEmissao), "10", 0, "Valor string inválido para TFisTipoEmissao: 10"},
        {"StrToCRT", ordinal(StrToCRT), "4", 0, "Valor string inválido para TCRT: 4"},
        // The text reaches the message as it came, whatever it holds.
        {"StrTotpProc", ordinal(StrTotpProc), "%1 ç", 0, "Valor string inválido para TtpProc: %1 ç"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.funcao) + " \"" + c.texto.toStdString() + "\"");
        // No member has the ordinal -1, so a conversion that throws unexpectedly cannot pass for
        // one that gave member 0.
        int obtido = -1;
        const QString erro = erroDe([&] { obtido = c.converte(c.texto); });
        if (c.falha) {
            // The expected messages hold accented letters, so they must be decoded as UTF-8 to
            // match.
            EXPECT_EQ(erro, QString::fromUtf8(c.falha));
        } else {
            EXPECT_EQ(erro, QString());
            EXPECT_EQ(obtido, c.membro);
        }
    }
}

TEST(NfcomCodigos, EveryCodeGivesItsMemberAndBack)
{
    // The position of a text in codigos is the ordinal expected for it, so the list must follow
    // the order of the enumeration's members.
    struct Caso {
        const char* enumeracao;
        std::function<int(const QString&)> converte;
        std::function<QString(int)> codigo;
        std::size_t tamanhoTabela;
        int ultimo;  // the ordinal of the last member
        QStringList codigos;
    };
    // The last member serves twice: its type selects the enumeration and its code table, and its
    // value gives the highest ordinal.
    const auto caso = [](const char* nome, auto conversao, auto ultimo, QStringList codigos) {
        using E = decltype(ultimo);
        return Caso{nome, ordinal(conversao), [](int i) { return codigoDoMembro(static_cast<E>(i)); },
                    TabelaCodigos<E>::tabela.codigos.size(), static_cast<int>(ultimo), codigos};
    };
    // Codes and ordinals often differ: for TFinalidadeNFCom the text "3" stands at position 1, and
    // for TIndicador "1" is member 0 and "0" is member 1. A new member needs its code at the
    // matching position here, and a new last member also has to replace the one named in the row.
    const Caso casos[] = {
        caso("TIndicador", StrToTIndicador, TIndicador::tiNao, {"1", "0"}),
        caso("TIndicadorEx", StrToTIndicadorEx, TIndicadorEx::tieNao, {"", "1", "0"}),
        caso("TFisTipoAmbiente", StrToTipoAmbiente, TFisTipoAmbiente::taHomologacao, {"1", "2"}),
        caso("TFisTipoEmissao", StrToTipoEmissao, TFisTipoEmissao::teOffLine,
             {"1", "2", "3", "4", "5", "6", "7", "8", "9"}),
        caso("TSiteAutorizador", StrToSiteAutorizator, TSiteAutorizador::sa9,
             {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}),
        caso("TFinalidadeNFCom", StrTofinNFCom, TFinalidadeNFCom::fnAjuste, {"0", "3", "4"}),
        caso("TindIEDest", StrToindIEDest, TindIEDest::inNaoContribuinte, {"1", "2", "9"}),
        caso("TTipoFaturamento", StrToTipoFaturamento, TTipoFaturamento::tfCofaturamento, {"0", "1", "2"}),
        caso("TtpAssinante", StrTotpAssinante, TtpAssinante::taOutros,
             {"1", "2", "3", "4", "5", "6", "7", "8", "99"}),
        caso("TtpServUtil", StrTotpServUtil, TtpServUtil::suCombo, {"1", "2", "3", "4", "5", "6", "7"}),
        caso("TmotSub", StrToMotSub, TmotSub::msComplValores, {"01", "02", "03", "04", "05", "06"}),
        caso("TuMed", StrTouMed, TuMed::umUN, {"1", "2", "3", "4"}),
        caso("TCSTIcms", StrToCSTICMS, TCSTIcms::cstICMSSN, {"00", "20", "40", "41", "51", "90", "SN"}),
        caso("TCSTPis", StrToCSTPIS, TCSTPis::pis49, {"01", "02", "06", "07", "08", "09", "49"}),
        caso("TCSTCofins", StrToCSTCOFINS, TCSTCofins::cof49, {"01", "02", "06", "07", "08", "09", "49"}),
        caso("TtpProc", StrTotpProc, TtpProc::tpJusticaEstadual, {"0", "1", "2"}),
        caso("TtpRessarc", StrTotpRessarc, TtpRessarc::tpOutros, {"1", "2", "99"}),
        caso("TCRT", StrToCRT, TCRT::crtRegimeNormal, {"1", "2", "3"}),
        caso("TtpEnteGov", StrTotpEnteGov, TtpEnteGov::tcgMunicipios, {"", "1", "2", "3", "4"}),
        caso("TCSTIBSCBS", StrToCSTIBSCBS, TCSTIBSCBS::cst830,
             {"", "000", "010", "011", "200", "220", "221", "222", "400", "410", "510", "515", "550", "620", "800",
              "810", "811", "820", "830"}),
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.enumeracao);
        // A size mismatch ends the whole test here, before the loop asks the table for ordinals it
        // may not have.
        ASSERT_EQ(c.tamanhoTabela, static_cast<std::size_t>(c.codigos.size()));
        // Ties the enumeration to its table: the 19 codes of TCSTIBSCBS require cst830 to have the
        // ordinal 18. A member added at the end without a code would otherwise go unnoticed.
        EXPECT_EQ(c.ultimo, c.codigos.size() - 1);
        // Checks both directions, so two swapped codes are caught: for TtpAssinante "99" must give
        // 8, and 8 must give "99".
        for (int i = 0; i < c.codigos.size(); ++i) {
            EXPECT_EQ(c.converte(c.codigos[i]), i) << c.codigos[i].toStdString();
            EXPECT_EQ(c.codigo(i), c.codigos[i]);
        }
    }
    // The donation indicator takes its codes in any case; digits have none,
    // so only its table decides.
    EXPECT_EQ(StrToTIndicadorEx("0"), TIndicadorEx::tieNao);
    // Comparing doubles for equality is sound here because 1.00 has an exact binary form.
    EXPECT_EQ(VersaoNFComToDbl(TVersaoNFCom::ve100), 1.00);
    // Checked while compiling: an enumeration that loses its one-byte underlying type breaks the
    // build.
    static_assert(sizeof(TCSTIBSCBS) == 1 && sizeof(TIndicador) == 1);
}

TEST(NfcomModelo, ANewDocumentStartsEmpty)
{
    // Memory under the document is filled with a pattern first: a field
    // without a starting value keeps it, and then differs from a document
    // whose memory was zero.
    alignas(TNFCom) unsigned char memoria[sizeof(TNFCom)];
    // The fill must come before the construction, since it would otherwise overwrite the finished
    // object.
    std::memset(memoria, 0xA5, sizeof memoria);
    // There are deliberately no parentheses or braces after the type: they could zero the memory
    // first and so hide a field that lacks a starting value.
    auto* novo = new (memoria) TNFCom;
    const TNFCom zerado{};
    EXPECT_TRUE(*novo == zerado);

    // Equality alone would also hold if both documents started with the same wrong value, so
    // chosen fields are checked by name. Note that an enumeration starting at ordinal 0 is not
    // neutral: indPrePago begins as tiSim, whose code is "1".
    EXPECT_EQ(novo->Det.Count(), 0);
    EXPECT_EQ(novo->autXML.Count(), 0);
    EXPECT_EQ(novo->assinante.TermAdic.Count(), 0);
    EXPECT_EQ(novo->Ide.nSiteAutoriz, TSiteAutorizador::sa0);
    EXPECT_EQ(novo->Ide.indPrePago, TIndicador::tiSim);
    EXPECT_EQ(novo->Ide.tpAmb, TFisTipoAmbiente::taProducao);
    EXPECT_EQ(novo->Ide.gCompraGov.tpEnteGov, TtpEnteGov::tcgNenhum);
    EXPECT_EQ(novo->Emit.CRT, TCRT::crtSimplesNacional);
    EXPECT_EQ(novo->infNFCom.Versao, 0.0);
    EXPECT_EQ(novo->Ide.nNF, 0);
    EXPECT_EQ(novo->Emit.EnderEmit.CEP, 0);
    EXPECT_TRUE(novo->Ide.dhEmi.isNull());
    EXPECT_TRUE(novo->Emit.CNPJ.isEmpty());
    EXPECT_TRUE(novo->Total.vNF.isZero());
    EXPECT_TRUE(novo->Ide.gCompraGov.pRedutor.isZero());
    EXPECT_EQ(novo->procNFCom.cStat, 0);
    EXPECT_TRUE(novo->procNFCom.chDFe.isEmpty());
    // An object built in a local buffer is not destroyed with it, so the destructor is called by
    // hand. The checks above are EXPECT, which carry on after a failure and so still reach this
    // line.
    novo->~TNFCom();
}

TEST(NfcomModelo, ANewItemHasAllItsGroups)
{
    // Same method as for the document: patterned memory, plain construction, then comparison with
    // a value-initialised item.
    alignas(TDetCollectionItem) unsigned char memoria[sizeof(TDetCollectionItem)];
    std::memset(memoria, 0xA5, sizeof memoria);
    auto* item = new (memoria) TDetCollectionItem;
    TDetCollectionItem zerado{};
    EXPECT_TRUE(*item == zerado);
    item->~TDetCollectionItem();

    TNFCom nota;
    TDetCollectionItem& novo = nota.Det.New();
    // This indicator starts at tiNao, which is ordinal 1, so zeroed memory would not give it;
    // indDevolucao below starts at tiSim, ordinal 0.
    EXPECT_EQ(novo.indNFComAntPapelFatCentral, TIndicador::tiNao);
    EXPECT_EQ(novo.Prod.indDevolucao, TIndicador::tiSim);
    EXPECT_TRUE(novo.Prod.vItem.isZero());
    EXPECT_EQ(novo.Imposto.ICMS.CST, TCSTIcms::cst00);
    EXPECT_EQ(novo.Imposto.IBSCBS.CST, TCSTIBSCBS::cstNenhum);
    EXPECT_EQ(novo.Imposto.IBSCBS.indDoacao, TIndicadorEx::tieNenhum);
    EXPECT_EQ(novo.Imposto.ICMSUFDest.Count(), 0);
    EXPECT_EQ(novo.gProcRef.gProc.Count(), 0);
    EXPECT_EQ(novo.gRessarc.tpRessarc, TtpRessarc::tpCobrancaIndevida);
}

TEST(NfcomModelo, CollectionsKeepTheirItemsInOrder)
{
    TNFCom nota;
    EXPECT_EQ(erroDe([&] { nota.Det.Items(0); }), QStringLiteral("Índice da lista fora dos limites (0)"));
    // Access through a const reference selects the const form of Items, which must check its
    // bounds as well.
    const TNFCom& somenteLeitura = nota;
    EXPECT_THROW(somenteLeitura.Det.Items(0), ErroIndiceLista);

    // An item filled after the next was appended keeps what it was given.
    TDetCollectionItem& primeiro = nota.Det.New();
    TDetCollectionItem& segundo = nota.Det.New();
    // Twenty more items make 22, enough growth to expose storage that moves its items and leaves
    // the two references above dangling.
    for (int i = 0; i < 20; ++i) nota.Det.New();
    primeiro.nItem = 1;
    segundo.nItem = 2;
    segundo.gProcRef.gProc.New().nProcesso = "123";
    ASSERT_EQ(nota.Det.Count(), 22);
    EXPECT_EQ(nota.Det.Items(0).nItem, 1);
    EXPECT_EQ(nota.Det.Items(1).nItem, 2);
    // Compares addresses, not contents: a copy with the same nItem would pass the line before but
    // fail here.
    EXPECT_EQ(&nota.Det.Items(1), &segundo);
    // With 22 items the valid indexes are 0 to 21, so 22 is the first one refused. The negative
    // index below must appear in the message as -1, not as a large unsigned number.
    EXPECT_EQ(erroDe([&] { nota.Det.Items(22); }), QStringLiteral("Índice da lista fora dos limites (22)"));
    EXPECT_EQ(erroDe([&] { nota.Det.Items(-1); }), QStringLiteral("Índice da lista fora dos limites (-1)"));

    // A copy owns copies: changing it leaves the original as it was.
    TNFCom copia = nota;
    EXPECT_TRUE(copia == nota);
    // The change is made two collections deep, so a copy that shared its inner lists would show
    // "456" in the original too.
    copia.Det.Items(1).gProcRef.gProc.Items(0).nProcesso = "456";
    EXPECT_EQ(nota.Det.Items(1).gProcRef.gProc.Items(0).nProcesso, "123");
    EXPECT_FALSE(copia == nota);

    // Both references taken from New belong to items removed here, so nothing after this line uses
    // them.
    nota.Det.Clear();
    EXPECT_EQ(nota.Det.Count(), 0);
    EXPECT_THROW(nota.Det.Items(0), ErroIndiceLista);
    EXPECT_EQ(copia.Det.Count(), 22);
}

TEST(NfcomDecimal, ExactValuesWithTheirOwnPlaces)
{
    // The expected numbers are raw integers, the value times 10^4 or 10^8: "10.5" is 105000 with
    // four places and 1050000000 with eight.
    struct Caso {
        const char* texto;
        std::optional<std::int64_t> quatro;  // nullopt: not a value
        std::optional<std::int64_t> oito;
    };
    // Surplus digits round to the nearest, halves away from zero: "0.12345" is 1234.5 at four
    // places and gives 1235, and its negative gives -1235. The 64-bit limits are met exactly:
    // "922337203685477.5807" fits four places as INT64_MAX, one step more is refused, and eight
    // places cannot hold it.
    const Caso casos[] = {
        {"10.5", 105000, 1050000000},
        {"0.12345", 1235, 12345000},
        {"-0.12345", -1235, -12345000},
        {"0.00004999", 0, 4999},
        {"1.123456785", 11235, 112345679},
        {"12", 120000, 1200000000},
        {"12.", 120000, 1200000000},
        {".5", 5000, 50000000},
        {"+3", 30000, 300000000},
        {"922337203685477.5807", INT64_MAX, std::nullopt},
        {"-922337203685477.5808", INT64_MIN, std::nullopt},
        {"922337203685477.5808", std::nullopt, std::nullopt},
        {"92233720368.54775807", 922337203685478, INT64_MAX},
        {"", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"1.2.3", std::nullopt, std::nullopt},
        {"1,5", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // Both types read the same text, so syntax errors must be refused by both, while a value
        // may be too large for eight places and still fit four.
        EXPECT_EQ(bruto(Decimal4::parse(QString::fromLatin1(c.texto))), c.quatro);
        EXPECT_EQ(bruto(Decimal8::parse(QString::fromLatin1(c.texto))), c.oito);
    }

    // Trailing zeros are kept, and -5 must keep its sign although its whole part is 0. INT64_MIN
    // is the hard case, because its magnitude does not fit a signed 64-bit integer and cannot
    // simply be negated before printing.
    const struct {
        std::int64_t raw;
        const char* quatro;
        const char* oito;
    } escritos[] = {
        {105000, "10.5000", "0.00105000"},
        {-5, "-0.0005", "-0.00000005"},
        {0, "0.0000", "0.00000000"},
        {INT64_MIN, "-922337203685477.5808", "-92233720368.54775808"},
    };
    for (const auto& e : escritos) {
        EXPECT_EQ(Decimal4::fromRaw(e.raw).toString(), e.quatro);
        EXPECT_EQ(Decimal8::fromRaw(e.raw).toString(), e.oito);
    }
    // A raw -1 is -0.0001, the smallest step below the zero of a default-constructed value, so the
    // order must respect the sign.
    EXPECT_LT(Decimal4::fromRaw(-1), Decimal4());
}
