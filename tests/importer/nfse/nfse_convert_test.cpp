/*
 * Checks the conversions that stand between the text of a service note and its typed values:
 * digits, CPF/CNPJ, amounts, dates, note numbers and the text written back out. Most tests run a
 * table of input and expected result, with SCOPED_TRACE naming the row that fails. Two ways of
 * reading are held apart: getMoeda turns text it can't read into 0, while lerValor and
 * lerDataEmissao throw an ErroCampo that carries the field. The model tests at the end of the
 * middle part fix how long the party texts may be and what a new note holds. Two tests change the
 * process-wide default locale and must put it back.
 */
#include "nfse/nfse_convert.h"
#include "nfse/nfse_parser.h"

#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <optional>

using namespace fiscal::nfse;
using fiscal::Currency;
using fiscal::test::money;

namespace {

// Ordered by enum value, so that kLayouts[i] is the layout with value i. The table of
// ValidaNfseIdPerLayout indexes its result columns the same way, so a reordering here would
// compare results against the wrong municipality.
constexpr TLayoutMunicipios kLayouts[] = {
    TLayoutMunicipios::tpSalvador,        TLayoutMunicipios::tpFeiraSantana, TLayoutMunicipios::tpSimoesFilhos,
    TLayoutMunicipios::tpVitoriaConquista, TLayoutMunicipios::tpLauroFreitas, TLayoutMunicipios::tpBeloHorizonte,
    TLayoutMunicipios::tpPojuca,          TLayoutMunicipios::tpConde,
};

}  // namespace

// Ties three things to one order: the enum's values, kLayouts and the display names. A layout
// inserted in the middle of the enum fails here first, before the per-layout tables give confusing
// results.
TEST(NfseConvert, LayoutValuesFollowTheMunicipalityList)
{
    const char* names[] = {"Salvador",         "Feira de Santana", "Simões Filho", "Vitória da Conquista",
                           "Lauro de Freitas", "Belo Horizonte",   "Pojuca",       "Conde"};
    for (int i = 0; i < kQuantidadeLayouts; ++i) {
        EXPECT_EQ(static_cast<int>(kLayouts[i]), i);
        EXPECT_EQ(nomeLayout(kLayouts[i]), QString::fromUtf8(names[i]));
    }
    // Checked when compiling, not when the test runs: a wider underlying type stops the build.
    static_assert(sizeof(TLayoutMunicipios) == 1);
}

// Anything that is not 0 to 9 is dropped and the rest closes up, so "a1b2 c3" gives "123". Text
// without digits gives an empty string and no error; refusing it is left to the caller, as
// setCNPJ_NotaSalvador does.
TEST(NfseConvert, GetNumerosKeepsTheDigitsInOrder)
{
    EXPECT_EQ(GetNumeros("12.345.678/0001-95"), "12345678000195");
    EXPECT_EQ(GetNumeros("a1b2 c3"), "123");
    EXPECT_EQ(GetNumeros("ABC"), "");
    EXPECT_EQ(GetNumeros(""), "");
    EXPECT_EQ(GetNumeros(QString::fromUtf8("１２3")), "3");  // only the ASCII digits
}

// The digit count picks the form: up to 11 digits are padded with zeros on the left to the 11 of a
// CPF, 12 or 13 to the 14 of a CNPJ. So "1234" becomes "00000001234", and "123456789012" becomes
// "00123456789012". Empty text is not an error and gives eleven zeros, but text that has
// characters and no digit, blanks included, throws.
TEST(NfseConvert, SetCnpjNotaSalvador)
{
    struct Case {
        const char* in;
        const char* out;  // nullptr: an error
    };
    const Case cases[] = {
        {"12.345.678/0001-95", "12345678000195"},
        {"123.456.789-01", "12345678901"},
        {"1234", "00000001234"},
        {"2345678000195", "02345678000195"},  // 13 digits: the CNPJ form, 14 characters
        {"123456789012", "00123456789012"},   // 12 digits are already a CNPJ
        {"12345678901", "12345678901"},
        {"00000000000001", "00000000000001"},
        {"", "00000000000"},
        {"0", "00000000000"},
        {"ABC", nullptr},
        {"   ", nullptr},
        {"-./", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        if (c.out) {
            EXPECT_EQ(setCNPJ_NotaSalvador(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
        } else {
            // Written as try and catch instead of EXPECT_THROW because the message is compared
            // too; it quotes the input as it came, blanks and all.
            try {
                setCNPJ_NotaSalvador(QString::fromUtf8(c.in));
                ADD_FAILURE() << "sem erro";
            } catch (const Erro& e) {
                EXPECT_EQ(e.message(), QStringLiteral("\"%1\" não é um CPF ou CNPJ: não tem algarismos.").arg(c.in));
            }
        }
    }
}

// Point and comma both serve as the decimal separator, and one separator is the limit. Blanks
// around the number are dropped, while a blank inside, an exponent or a lone sign makes the whole
// text 0. The result never tells a true zero from unreadable text; lerValor exists beside it for
// callers that must know.
TEST(NfseConvert, GetMoedaReadsItsOwnWay)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"1500.75", "1500.75"},
        {"0.05", "0.05"},
        {"", "0"},
        {"   ", "0"},
        {"abc", "0"},
        {"1.500,75", "0"},  // it becomes 1,500,75: no number
        {"1500,75", "1500.75"},
        {" 12.5 ", "12.5"},
        {"-3.25", "-3.25"},
        {"+7", "7"},
        {"100", "100"},
        {".5", "0.5"},
        {"5.", "5"},
        {"0.12345", "0.1235"},  // kept with four decimals, halves away from zero
        {"-0.00005", "-0.0001"},
        {"1 500.75", "0"},
        {"1e3", "0"},
        {"-", "0"},
        {".", "0"},
        {"99999999999999999999", "0"},  // beyond the money type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(getMoeda(QString::fromUtf8(c.in)), money(c.out));
    }
    // Not the machine's locale: the same under a locale with the comma.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // With a Brazilian default locale the point would be a thousands separator, so a conversion
    // that followed the default could not give 1500.75 here.
    EXPECT_EQ(getMoeda("1500.75"), money("1500.75"));
    // The default locale belongs to the whole process, so later tests would inherit the Brazilian
    // one. The checks above are EXPECT, which carry on after a failure, so this line is still
    // reached.
    QLocale::setDefault(QLocale::c());
}

// Year, month and day are taken from fixed places: characters 1 to 4, 6 to 7 and 9 to 10. What
// follows the tenth character is ignored, which is how a time and zone pass. Empty or blank text
// gives a null date without an error.
TEST(NfseConvert, GetDataEmissaoReadsByPosition)
{
    EXPECT_EQ(getDataEmissao("2023-05-17T10:20:30-03:00"), QDate(2023, 5, 17));
    EXPECT_EQ(getDataEmissao("2024-03-05"), QDate(2024, 3, 5));
    EXPECT_EQ(getDataEmissao("2024/03/05 qualquer coisa"), QDate(2024, 3, 5));  // the separators are not read
    EXPECT_TRUE(getDataEmissao("").isNull());
    EXPECT_TRUE(getDataEmissao("   ").isNull());
    // Each text breaks a different way: "17/05/2023" has "17/0" where the year is read,
    // "2023-5-17" shifts the month to "5-", "2023-05" has no day, and 30 February, month 13 and
    // year 0 are no calendar dates.
    for (const char* bad : {"17/05/2023", "2023-02-30", "2023-13-01", "2023-5-17", "2023-05", "abcd-05-17", "0000-01-01"}) {
        SCOPED_TRACE(bad);
        try {
            getDataEmissao(QString::fromUtf8(bad));
            ADD_FAILURE() << "sem erro";
        } catch (const Erro& e) {
            EXPECT_EQ(e.message(), QStringLiteral("\"%1\" não é uma data no formato aaaa-mm-dd.").arg(bad));
        }
    }
}

// A text that is a whole 32-bit integer is returned as it is in every layout. A longer number with
// the year in front is cut: six layouts take the characters behind the first four, Belo Horizonte
// puts those four before the shortened number, and Conde does not cut and gives 0. So
// "202300000000123" gives 123, 2023123 and 0. The ten characters of "2147483648" give 0
// everywhere, so a text that short is not cut.
TEST(NfseConvert, ValidaNfseIdPerLayout)
{
    // By layout value; nullopt: an error.
    struct Case {
        const char* in;
        // One column for each layout value, in the order of kLayouts; the sixth is Belo Horizonte
        // and the eighth Conde.
        std::optional<std::int32_t> out[kQuantidadeLayouts];
    };
    // Left without a value on purpose: in the table it stands for a call that throws, which is not
    // the same as a call that returns 0.
    const std::optional<std::int32_t> erro;
    const Case cases[] = {
        {"123", {123, 123, 123, 123, 123, 123, 123, 123}},
        {"12A", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"-5", {-5, -5, -5, -5, -5, -5, -5, -5}},
        {"2147483647", {2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 2147483647}},
        {"2147483648", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"202300000000123", {123, 123, 123, 123, 123, 2023123, 123, 0}},
        {"201500000000123", {123, 123, 123, 123, 123, 2015123, 123, 0}},
        // The twenty characters behind the year must be a 32-bit integer.
        {"202399999999999", {erro, erro, erro, erro, erro, erro, erro, 0}},
        {"2023000000000A1", {erro, erro, erro, erro, erro, erro, erro, 0}},
        {"202300002147483647", {2147483647, 2147483647, 2147483647, 2147483647, 2147483647, 0, 2147483647, 0}},
        // Belo Horizonte: a whole beyond 32 bits gives 0.
        {"999900000999999", {999999, 999999, 999999, 999999, 999999, 0, 999999, 0}},
        {"ABCD00000000123", {123, 123, 123, 123, 123, 0, 123, 0}},
        // Only characters 5 to 24 are read.
        {"2023000000000000000000019", {1, 1, 1, 1, 1, 20231, 1, 0}},
    };
    for (const Case& c : cases) {
        for (int l = 0; l < kQuantidadeLayouts; ++l) {
            // The trace names both the text and the layout, since one row makes eight checks.
            SCOPED_TRACE(std::string(c.in) + " / " + nomeLayout(kLayouts[l]).toStdString());
            if (c.out[l]) {
                EXPECT_EQ(ValidaNFSe_ID(QString::fromUtf8(c.in), kLayouts[l]), *c.out[l]);
            } else {
                EXPECT_THROW(ValidaNFSe_ID(QString::fromUtf8(c.in), kLayouts[l]), Erro);
            }
        }
    }
}

// Amounts lose their trailing zeros and take a comma, dates become dd/mm/yyyy, and a null date or
// an invalid QVariant gives empty text. The QVariant forms must agree with the typed ones. A date
// and time shows its time only when that is not midnight, so 00:00 prints as a plain date.
TEST(NfseConvert, ConverteStringWithTheCommaAndDayMonthYear)
{
    EXPECT_EQ(ConverteString(money("1500.75")), "1500,75");
    EXPECT_EQ(ConverteString(money("300.5")), "300,5");
    EXPECT_EQ(ConverteString(money("400")), "400");
    EXPECT_EQ(ConverteString(money("-0.0005")), "-0,0005");
    EXPECT_EQ(ConverteString(Currency()), "0");
    EXPECT_EQ(ConverteString(std::int64_t{-42}), "-42");
    EXPECT_EQ(ConverteString(QDate(2023, 5, 17)), "17/05/2023");
    EXPECT_EQ(ConverteString(QDate()), "");

    EXPECT_EQ(ConverteString(QVariant(123)), "123");
    EXPECT_EQ(ConverteString(QVariant(1500.75)), "1500,75");
    EXPECT_EQ(ConverteString(QVariant(0.1 + 0.2)), "0,3");  // 15 significant digits
    EXPECT_EQ(ConverteString(QVariant(QDate(2024, 3, 5))), "05/03/2024");
    EXPECT_EQ(ConverteString(QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0)))), "05/03/2024");
    EXPECT_EQ(ConverteString(QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5)))), "05/03/2024 14:30:05");
    EXPECT_EQ(ConverteString(QVariant(QStringLiteral("CHAVE"))), "CHAVE");
    EXPECT_EQ(ConverteString(QVariant()), "");

    // The United States default has a decimal point and puts the month first, so a conversion that
    // followed it would show in both checks below.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ConverteString(QVariant(1500.75)), "1500,75");
    EXPECT_EQ(ConverteString(QDate(2023, 5, 17)), "17/05/2023");
    QLocale::setDefault(QLocale::c());
}

// Assigning a text that is too long cuts it silently at the field's capacity. Nothing is stripped
// beforehand: the hyphen of "41820-020" takes one of the eight places, leaving "41820-02".
TEST(NfseModel, PartyTextsKeepTheirFirstCharacters)
{
    TTomadorServico t;
    // A letter outside ASCII, so that a capacity counted in UTF-8 bytes would keep 30 of them
    // instead of 60.
    const QString nome70 = QString(70, QChar(u'ç'));
    t.RazaoSocial = nome70;
    EXPECT_EQ(t.RazaoSocial.texto(), nome70.left(60));
    t.Fantasia = nome70;
    EXPECT_EQ(t.Fantasia.texto().size(), 40);
    t.UF = QStringLiteral("BAHIA");
    EXPECT_EQ(t.UF.texto(), "BA");
    t.CPF_CNPJ = QStringLiteral("12345678000195999");
    EXPECT_EQ(t.CPF_CNPJ.texto(), "12345678000195");
    t.CEP = QStringLiteral("41820-020");
    EXPECT_EQ(t.CEP.texto(), "41820-02");
    t.Compelmento = QStringLiteral("Sala 1");
    EXPECT_EQ(t.Compelmento.texto(), "Sala 1");

    // A character beyond the basic plane counts once and is never split.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The emoji takes two UTF-16 units. A cut by units at the capacity of 2 would leave "A" and
    // half a surrogate pair; counted by characters, "A" and the whole emoji fit and only "C" falls
    // away.
    t.UF = QStringLiteral("A") + emoji + QStringLiteral("C");
    EXPECT_EQ(t.UF.texto(), QStringLiteral("A") + emoji);

    // Expected capacity first, the field type's own constant second. The check reads the types and
    // not the contents, so a changed capacity fails even for fields that no text above fills.
    const struct {
        int capacity;
        int got;
    } capacities[] = {
        {14, decltype(t.CPF_CNPJ)::capacidade},       {60, decltype(t.RazaoSocial)::capacidade},
        {40, decltype(t.Fantasia)::capacidade},       {20, decltype(t.InscricaoMunicipal)::capacidade},
        {20, decltype(t.InscricaoEstadual)::capacidade}, {60, decltype(t.Endereco)::capacidade},
        {22, decltype(t.Compelmento)::capacidade},    {14, decltype(t.Telefone)::capacidade},
        {60, decltype(t.Email)::capacidade},          {60, decltype(t.Numero)::capacidade},
        {20, decltype(t.Bairro)::capacidade},         {8, decltype(t.CEP)::capacidade},
        {30, decltype(t.Municipio)::capacidade},      {2, decltype(t.UF)::capacidade},
    };
    for (const auto& c : capacities) EXPECT_EQ(c.got, c.capacity);
}

// A new note must start with zero numbers, a null date and no service lines, since a reading fills
// only what its document has. getServicoNFSe checks its index: 0 throws on the empty list and
// works after one line is added, while 1, equal to the size, still throws.
TEST(NfseModel, NewNoteIsEmpty)
{
    TNFSe nota;
    EXPECT_EQ(nota.NFSe_ID, 0);
    EXPECT_TRUE(nota.DataEmissao.isNull());
    EXPECT_FALSE(nota.Cancelamento);
    EXPECT_TRUE(nota.Chave_NFSe.isEmpty());
    EXPECT_TRUE(nota.ValorTotalDeducoes.isZero());
    EXPECT_EQ(nota.PrestadorServico.Prestador_ID, 0);
    EXPECT_EQ(nota.TomadorServico.Municipio_ID, 0);
    EXPECT_TRUE(nota.Servicos.empty());
    EXPECT_THROW(nota.getServicoNFSe(0), Erro);
    nota.Servicos.push_back(TServicoNFSe{});
    nota.Servicos.back().Servico_ID = QStringLiteral("1.05");
    EXPECT_EQ(nota.getServicoNFSe(0).Servico_ID, "1.05");
    EXPECT_THROW(nota.getServicoNFSe(1), Erro);
}

// The amounts a note may post: no text that is not plainly a number reads
// as 0, and nothing past the posting columns passes.
TEST(NfseConvert, LerValorRefusesWhatGetMoedaWouldReadAsZero)
{
    // In each row either valor or motivo is set. The limit shows between two neighbours:
    // 999999999999.9999, with twelve whole digits, passes and 1000000000000 is refused, with
    // either sign. Empty and blank text still count as 0.
    const struct {
        const char* texto;
        const char* valor;  // nullptr: refused
        const char* motivo;
    } casos[] = {
        {"", "0", nullptr},
        {"  ", "0", nullptr},
        {"1000.00", "1000", nullptr},
        {"1000,5", "1000.5", nullptr},
        {"-12.345", "-12.345", nullptr},
        {"+7", "7", nullptr},
        {"0.00005", "0.0001", nullptr},  // rounded on the fifth decimal, as getMoeda
        {"000000000000999999999999.99", "999999999999.99", nullptr},  // zeros on the left do not count
        {"999999999999.9999", "999999999999.9999", nullptr},
        {"1O00.00", nullptr, "\"1O00.00\" não é um valor (algarismos e um só separador decimal)"},
        {"1,000.00", nullptr, "\"1,000.00\" não é um valor (algarismos e um só separador decimal)"},
        {"1.500,75", nullptr, "\"1.500,75\" não é um valor (algarismos e um só separador decimal)"},
        {"abc", nullptr, "\"abc\" não é um valor (algarismos e um só separador decimal)"},
        {"-", nullptr, "\"-\" não é um valor (algarismos e um só separador decimal)"},
        {".", nullptr, "\".\" não é um valor (algarismos e um só separador decimal)"},
        {"1 000", nullptr, "\"1 000\" não é um valor (algarismos e um só separador decimal)"},
        {"1000000000000", nullptr, "\"1000000000000\" excede o maior valor aceito"},
        {"12345678901234567890", nullptr, "\"12345678901234567890\" excede o maior valor aceito"},
        {"999999999999999.99", nullptr, "\"999999999999999.99\" excede o maior valor aceito"},
        {"-1000000000000", nullptr, "\"-1000000000000\" excede o maior valor aceito"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        const QString texto = QString::fromUtf8(c.texto);
        if (c.valor) {
            // The expected text goes through Currency::parse and the result is dereferenced at
            // once, so a row's valor must be text that it can parse.
            EXPECT_EQ(lerValor(texto, QStringLiteral("ValorServicos")), *Currency::parse(QString::fromLatin1(c.valor)));
            continue;
        }
        try {
            lerValor(texto, QStringLiteral("ValorServicos"));
            ADD_FAILURE() << "aceito";
        } catch (const ErroCampo& e) {
            // The field name given to lerValor must come back in the error unchanged, apart from
            // the reason, so that a caller can report the two separately.
            EXPECT_EQ(e.campo(), QStringLiteral("ValorServicos"));
            EXPECT_EQ(e.motivo(), QString::fromUtf8(c.motivo));
        }
    }
}

// Both ends are included: 2000-01-01 and today plus one year pass, the day before and the day
// after are refused. Unlike getDataEmissao, an empty text is refused here and does not give a null
// date. The upper end is worked out from the current date, so the test does not go stale.
TEST(NfseConvert, LerDataEmissaoKeepsToTheYearsOfElectronicNotes)
{
    EXPECT_EQ(lerDataEmissao(QStringLiteral("2026-03-10T09:15:00-03:00"), QStringLiteral("DataEmissao")), QDate(2026, 3, 10));
    EXPECT_EQ(lerDataEmissao(QStringLiteral("2000-01-01"), QStringLiteral("DataEmissao")), QDate(2000, 1, 1));
    const QString limite = QDate::currentDate().addYears(1).toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_EQ(lerDataEmissao(limite, QStringLiteral("DataEmissao")), QDate::currentDate().addYears(1));
    for (const QString& ruim : {QStringLiteral("1999-12-31"), QStringLiteral("0001-01-01"), QStringLiteral("9999-12-31"),
                                QDate::currentDate().addYears(1).addDays(1).toString(QStringLiteral("yyyy-MM-dd")),
                                QStringLiteral(""), QStringLiteral("2026-02-30"), QStringLiteral("10/03/2026")}) {
        SCOPED_TRACE(ruim.toStdString());
        EXPECT_THROW(lerDataEmissao(ruim, QStringLiteral("DataEmissao")), ErroCampo);
    }
}

// The attributes of the busiest element, counted without parsing: quoted
// values, comments, CDATA and declarations hold none that count.
TEST(NfseParser, AttributesAreCountedPerElementWithoutParsing)
{
    // The result is the largest count of a single element, not the sum: two attributes on a and
    // one on b give 2. An equals sign inside quotes does not count, and text that ends within a
    // tag still reports what was seen.
    const struct {
        const char* texto;
        int maior;
    } casos[] = {
        {"<a/>", 0},
        {"<a x=\"1\" y='2'><b z=\"3\"/></a>", 2},
        {"<a x=\"a=b=c\" y='p=q'/>", 2},
        {"<!-- <a x=1 y=2 z=3> --><b/>", 0},
        {"<a><![CDATA[<b x=1 y=2 z=3>]]></a>", 0},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a k=\"v\"/>", 1},
        {"<!DOCTYPE a [<!ENTITY e \"x=y\">]><a/>", 0},
        {"<a x=\"1\"", 1},  // cut in the tag
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        EXPECT_EQ(maiorQuantidadeAtributos(QByteArray(c.texto)), c.maior);
    }
    // A single element with 20000 differently named attributes, a0 to a19999: the count must come
    // back in full, with no ceiling and no failure at that size.
    QByteArray muitos = "<a";
    for (int i = 0; i < 20000; ++i) muitos += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + '"';
    muitos += "/>";
    EXPECT_EQ(maiorQuantidadeAtributos(muitos), 20000);
}
