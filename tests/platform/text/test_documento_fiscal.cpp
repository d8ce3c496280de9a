// The check digits of CPF, CNPJ and the state registrations, the one check
// the desktop's forms, the importer's parties and the file generators share.
#include "text/documento_fiscal.h"

#include <gtest/gtest.h>

#include <QSet>

#include <vector>

using namespace fiscal::text;

namespace {

// Both validators run over the same rows, so a number that is good as one kind also shows that the
// other kind refuses it: "52998224725" has 11 digits and passes only as CPF, "11222333000181" has
// 14 and passes only as CNPJ. No row expects true from both.
TEST(DocumentoFiscal, CnpjAndCpfCheckDigits)
{
    // Several failing rows are 45723174000110 with one thing changed: its last digit, its first
    // check digit, a digit dropped, a digit added, or punctuation put in. Keep new rows that close
    // to a good number, or a failure no longer points at one rule.
    const struct {
        const char* numero;
        bool cnpj;
        bool cpf;
    } casos[] = {
        {"11222333000181", true, false},
        {"11444777000161", true, false},
        {"45723174000110", true, false},
        {"45723174000111", false, false},  // the last digit off by one
        {"45723174000120", false, false},  // the first check digit off
        {"00000000000000", false, false},  // right by the arithmetic, no one's
        {"11111111111111", false, false},
        {"4572317400011", false, false},   // 13 digits
        {"457231740001100", false, false},
        {"45.723.174/0001-10", false, false},  // punctuation is the caller's to strip
        {"52998224725", false, true},
        {"11144477735", false, true},
        {"11144477736", false, false},
        {"00000000000", false, false},
        {"99999999999", false, false},
        {"5299822472A", false, false},
        {"", false, false},
    };
    for (const auto& c : casos) {
        // The rows share the two expectations below, so without the trace a failure would not tell
        // which number caused it.
        SCOPED_TRACE(c.numero);
        EXPECT_EQ(cnpjValido(QString::fromLatin1(c.numero)), c.cnpj);
        EXPECT_EQ(cpfValido(QString::fromLatin1(c.numero)), c.cpf);
    }
}

// Worked for 52998224725: the first nine digits times the weights 10 down to 2 add up to 295,
// which leaves 9 modulo 11, and 11 - 9 gives the check digit 2. With that 2 appended and the
// weights 11 down to 2 the sum is 347, remainder 6, so the second digit is 5.
TEST(TaxNumbers, CpfCheckDigits)
{
    // 00000000191 must pass: its leading zeros count as digits, and the refusal of repeated digits
    // applies only when all eleven are the same. A leading blank makes a CPF invalid, while the
    // state registrations further down accept blanks around the text.
    struct Case { const char* text; bool valid; } cases[] = {
        {"52998224725", true},  {"11144477735", true},   {"00000000191", true},
        {"52998224724", false}, {"52998224715", false},  // each check digit on its own
        {"11111111111", false}, {"00000000000", false},  // one digit repeated
        {"529.982.247-25", false}, {"5299822472", false}, {"529982247250", false},
        {"5299822472A", false}, {"", false}, {" 52998224725", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cpfValido(QString::fromUtf8(c.text)), c.valid);
    }
}

// Worked for 11222333000181: the first twelve digits times 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2 add
// up to 102, remainder 3 modulo 11, so the first check digit is 8. With the 8 appended and the
// weights starting at 6 the sum is 120, remainder 10, so the second digit is 1.
TEST(TaxNumbers, CnpjCheckDigits)
{
    // 11222333000182 and 11222333000171 each spoil one of the two check digits of the first row,
    // so a validator that compared only one of them would let one of these rows through.
    // 00000000000191 shows that a long run of zeros is no ground for refusal.
    struct Case { const char* text; bool valid; } cases[] = {
        {"11222333000181", true},  {"11444777000161", true},  {"33000167000101", true},
        {"00000000000191", true},
        {"11222333000182", false}, {"11222333000171", false},
        {"11111111111111", false}, {"11.222.333/0001-81", false}, {"1122233300018", false},
        {"112223330001811", false}, {"1122233300018X", false}, {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(cnpjValido(QString::fromUtf8(c.text)), c.valid);
    }
}

// One table per state: the example registration of the state's published
// rule is valid, and each rule on its own makes a registration invalid.
struct IeCase {
    // Handed to the validator exactly as written here, with dots, dashes, slashes or the leading
    // P. Unlike the CPF and CNPJ functions, the state check must cope with the written form
    // itself.
    const char* registration;
    bool valid;
    // Names the rule the row exercises. It only goes into the failure trace and is never compared
    // with anything.
    const char* why;
};
// The code in state serves twice: as the second argument of the validator and as the key that is
// counted once the loop is done.
struct IeState {
    const char* state;
    // A vector, because the states need different numbers of rows.
    std::vector<IeCase> cases;
};

// Worked for SP 110042490114: the first eight digits times 1, 3, 4, 5, 6, 7, 8, 10 add up to 164,
// remainder 10 modulo 11, whose last digit 0 is the ninth digit. The first eleven digits times 3,
// 2, 10, 9, 8, 7, 6, 5, 4, 3, 2 add up to 125, remainder 4, which is the twelfth.
TEST(TaxNumbers, StateRegistrationsOfEveryState)
{
    // A row meant to break a prefix needs check digits that are right for its changed number, or
    // it would be refused for the wrong reason. AL 250000040 has the sum 18 + 40 + 8 = 66, and 660
    // modulo 11 is 0, its last digit, so only the 25 is wrong. In GO, 10103105 with the weights 9
    // down to 2 gives 45, remainder 1, and takes the digit 1 inside the special range; 10120003
    // gives 34, also remainder 1, but takes 0 outside it.
    const IeState states[] = {
        {"AC", {{"0100482300112", true, "published example"}, {"01.004.823/001-12", true, "written form"},
                {"010048230011", false, "length"}, {"01004823001120", false, "length"},
                {"0200482300194", false, "prefix 01"}, {"0100482300102", false, "first check digit"},
                {"0100482300113", false, "second check digit"}}},
        {"AL", {{"240000048", true, "published example"}, {"24000004", false, "length"},
                {"2400000480", false, "length"}, {"250000040", false, "prefix 24"},
                {"241000041", false, "kind of company"}, {"240000047", false, "check digit"}}},
        {"AP", {{"030123459", true, "published example, first range"}, {"030175005", true, "second range"},
                {"030170071", true, "second range, remainder 0 gives 1"}, {"030200008", true, "above the ranges"},
                {"03012345", false, "length"}, {"040123456", false, "prefix 03"},
                {"030123458", false, "check digit"}}},
        {"AM", {{"999999990", true, "published example"}, {"99999999", false, "length"},
                {"9999999900", false, "length"}, {"999999991", false, "check digit"},
                {"000000019", true, "sum below eleven"}}},
        {"BA", {{"12345663", true, "published example, modulus 10"}, {"61234557", true, "published example, modulus 11"},
                {"100000306", true, "published example, nine digits"}, {"123456-63", true, "written form"},
                {"1234566", false, "length"}, {"1234566300", false, "length"},
                {"12345673", false, "first check digit"}, {"12345664", false, "second check digit"},
                {"61234558", false, "second check digit, modulus 11"}, {"100000316", false, "first check digit, nine"}}},
        {"CE", {{"060000015", true, "published example"}, {"06000001", false, "length"},
                {"0600000150", false, "length"}, {"060000016", false, "check digit"}}},
        {"DF", {{"0730000100109", true, "published example"}, {"0830000100172", true, "newer prefix 08"},
                {"073000010010", false, "length"}, {"0630000100129", false, "prefix 07"},
                {"0730000100119", false, "first check digit"}, {"0730000100108", false, "second check digit"}}},
        {"ES", {{"999999990", true, "published example"}, {"99999999", false, "length"},
                {"999999991", false, "check digit"}}},
        {"GO", {{"109876547", true, "published example"}, {"209876549", true, "prefix 20"},
                {"101031051", true, "remainder 1 inside the range gives 1"},
                {"101200030", true, "remainder 1 outside the range gives 0"},
                {"110944020", true, "the number with either digit"}, {"110944021", true, "the number with either digit"},
                {"10987654", false, "length"}, {"129876542", false, "prefix"},
                {"109876548", false, "check digit"}, {"101031050", false, "remainder 1 inside the range"}}},
        {"MA", {{"120000385", true, "published example"}, {"12000038", false, "length"},
                {"130000388", false, "prefix 12"}, {"120000386", false, "check digit"}}},
        {"MT", {{"00130000019", true, "published example"}, {"0013000001-9", true, "written form"},
                {"130000019", true, "without leading zeros"}, {"13000001", false, "length"},
                {"001300000190", false, "length"}, {"00130000018", false, "check digit"}}},
        {"MS", {{"283125420", true, "prefix 28"}, {"503125423", true, "prefix 50"},
                {"28312542", false, "length"}, {"293125422", false, "prefix 28 or 50"},
                {"283125421", false, "check digit"}}},
        {"MG", {{"0623079040081", true, "published example"}, {"062.307.904/0081", true, "written form"},
                {"062307904008", false, "length"}, {"06230790400810", false, "length"},
                {"0623079040071", false, "first check digit"}, {"0623079040082", false, "second check digit"}}},
        {"PA", {{"159999995", true, "published example"}, {"15999999", false, "length"},
                {"169999998", false, "prefix 15"}, {"159999996", false, "check digit"}}},
        {"PB", {{"060000015", true, "published example"}, {"06000001", false, "length"},
                {"060000014", false, "check digit"}}},
        {"PR", {{"1234567850", true, "published example"}, {"123.45678-50", true, "written form"},
                {"123456785", false, "length"}, {"12345678500", false, "length"},
                {"1234567860", false, "first check digit"}, {"1234567851", false, "second check digit"}}},
        {"PE", {{"032141840", true, "published example"}, {"18100100000049", true, "published example, older form"},
                {"03214184", false, "length"}, {"0321418400", false, "length"},
                {"032141850", false, "first check digit"}, {"032141841", false, "second check digit"},
                {"18100100000048", false, "check digit, older form"}}},
        {"PI", {{"012345679", true, "published example"}, {"01234567", false, "length"},
                {"012345678", false, "check digit"}}},
        {"RJ", {{"99999993", true, "published example"}, {"99.999.99-3", true, "written form"},
                {"9999999", false, "length"}, {"999999930", false, "length"}, {"99999994", false, "check digit"}}},
        {"RN", {{"200400401", true, "published example"}, {"2000400400", true, "published example, ten digits"},
                {"20040040", false, "length"}, {"20004004000", false, "length"},
                {"210400404", false, "prefix 20"}, {"200400402", false, "check digit"},
                {"2000400401", false, "check digit, ten digits"}}},
        {"RS", {{"2243658792", true, "published example"}, {"224/3658792", true, "written form"},
                {"224365879", false, "length"}, {"22436587920", false, "length"},
                {"2243658793", false, "check digit"}}},
        {"RO", {{"00000000625213", true, "published example"}, {"101625213", true, "published example, older form"},
                {"0000000062521", false, "length"}, {"1016252130", false, "length"},
                {"00000000625214", false, "check digit"}, {"101625214", false, "check digit, older form"}}},
        {"RR", {{"240066281", true, "published example"}, {"24006628", false, "length"},
                {"250066283", false, "prefix 24"}, {"240066282", false, "check digit"}}},
        {"SC", {{"251040852", true, "published example"}, {"251.040.852", true, "written form"},
                {"25104085", false, "length"}, {"251040853", false, "check digit"}}},
        {"SP", {{"110042490114", true, "published example"}, {"110.042.490.114", true, "written form"},
                {"P011004243002", true, "published example, rural producer"},
                {"P-01100424.3/002", true, "rural producer, written form"},
                {"11004249011", false, "length"}, {"1100424901140", false, "length"},
                {"110042491114", false, "first check digit"}, {"110042490115", false, "second check digit"},
                {"P011004244002", false, "check digit, rural producer"}, {"P01100424300", false, "length, rural"}}},
        {"SE", {{"271234563", true, "published example"}, {"27123456", false, "length"},
                {"271234564", false, "check digit"}}},
        {"TO", {{"29010227836", true, "published example"}, {"290227836", true, "nine digits"},
                {"290227830", false, "check digit, nine digits"}, {"2901022783", false, "length"},
                {"29040227836", false, "kind of company"}, {"29010227837", false, "check digit"}}},
    };
    // Collects the distinct state codes, so a table entered twice cannot hide that another one is
    // absent.
    QSet<QString> seen;
    for (const IeState& st : states) {
        seen.insert(QString::fromLatin1(st.state));
        for (const IeCase& c : st.cases) {
            // Three parts are streamed into one trace because the row alone is ambiguous:
            // 060000015 stands under both CE and PB.
            SCOPED_TRACE(::testing::Message() << st.state << " " << c.registration << " (" << c.why << ")");
            // A failed EXPECT does not end the test, so one run reports the wrong rows of all the
            // states together.
            EXPECT_EQ(inscricaoEstadualValida(QString::fromUtf8(c.registration), QString::fromLatin1(st.state)), c.valid);
        }
        // Exempt is accepted everywhere; letters and an empty text never.
        EXPECT_TRUE(inscricaoEstadualValida(QStringLiteral("ISENTO"), QString::fromLatin1(st.state)));
        // An empty registration is not the same as an exempt one: a party without a registration
        // has to say ISENTO.
        EXPECT_FALSE(inscricaoEstadualValida(QString(), QString::fromLatin1(st.state)));
        // Eight digits and a letter make nine characters, a length many of the tables accept, so
        // here it is the letter that has to be refused.
        EXPECT_FALSE(inscricaoEstadualValida(QStringLiteral("12345678A"), QString::fromLatin1(st.state)));
    }
    // The 26 states and the Federal District. Removing a table or mistyping its code as another
    // state's makes the count fall short.
    EXPECT_EQ(seen.size(), 27);
    // Blanks around the word and lower case, in the word and in the state code alike, make no
    // difference.
    EXPECT_TRUE(inscricaoEstadualValida(QStringLiteral(" isento "), QStringLiteral("ba")));
    // A registration is valid only for its own state.
    EXPECT_TRUE(inscricaoEstadualValida(QStringLiteral("110042490114"), QStringLiteral("sp")));
    // The number just accepted for SP has twelve digits, while the RJ table takes eight.
    EXPECT_FALSE(inscricaoEstadualValida(QStringLiteral("110042490114"), QStringLiteral("RJ")));
    // The number is good for RJ, so the refusal comes from the unknown state code alone: there is
    // no fallback to some general rule.
    EXPECT_FALSE(inscricaoEstadualValida(QStringLiteral("99999993"), QStringLiteral("ZZ")));
    // The leading P belongs to SP's rural producers; another state must refuse it rather than drop
    // the letter and check the digits.
    EXPECT_FALSE(inscricaoEstadualValida(QStringLiteral("P011004243002"), QStringLiteral("MG")));
}

}  // namespace
