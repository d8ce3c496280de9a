// The composer on rows made by hand: the records' fields, the selection of
// the postings, the groups and record 90, with no database.
#include "sintegra/sintegra_layout.h"
#include "sintegra_generator/sintegra_composer.h"
#include "testsupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace fiscal;
using namespace fiscal::sintegra;
using fiscal::test::money;

namespace {

// A source with the branch's columns and no postings, from which records 10, 11 and 90 can be
// made. Each test adds just the rows it is about.
SintegraSource branchOnly()
{
    SintegraSource s;
    s.branch = {{"FL_CGC", "12345678000195"},
                {"FL_INSCRICAOESTADUAL", "067012345"},
                {"EM_NOMERAZAO", "COMERCIAL SINTEGRA LTDA"},
                {"MU_DESCRICAO", "SALVADOR"},
                {"ID_UF", "BA"},
                {"FL_FAX", "7133335555"},
                {"FL_ENDERECO", "AVENIDA SETE DE SETEMBRO 100"},
                {"FL_COMPLEMENTO", "SALA 2"},
                {"FL_BAIRRO", "CENTRO"},
                {"FL_CEP", "40060000"},
                {"FL_CONTATO", "MARIA CONTADORA"},
                {"FL_TEL", "7133334444"}};
    return s;
}

// Sets the period alone. The tests count on the defaults of the rest: no state filter, no
// rectification and the series shown.
SintegraOptions march()
{
    SintegraOptions o;
    o.first = QDate(2024, 3, 1);
    o.last = QDate(2024, 3, 31);
    return o;
}

// The entry of invoice 42 on the 15th: ICMS 17 % on 100.00.
TaxLineRow entry42()
{
    // The amounts agree with each other: 17 % of 100.00 is 17.00. Exempt and other are left at
    // zero, so the total of the record equals the base.
    TaxLineRow r;
    r.posting = 1;
    r.number = 42;
    r.species = "NF";
    r.series = "1";
    r.date = QDate(2024, 3, 15);
    // The order is CNPJ, CPF, registration, state; the CPF is empty because the CNPJ is given.
    r.party = Party{"12345678000195", "", "067012345", "BA"};
    r.taxKind = kTaxIcms;
    r.cfopClass = "00";
    r.taxId = 9721;
    r.cfop = "1.102";
    r.base = money("100");
    r.rate = money("17");
    r.tax = money("17");
    return r;
}

// An exit transport document CTR 77 carrying invoice 555 of a sender in SP.
TaxLineRow transport77()
{
    // Starts from invoice 42, so the posting, series, date, base, rate and tax are the same as
    // there.
    TaxLineRow r = entry42();
    r.number = 77;
    r.species = "CTR";
    // Class 07 marks a transport CFOP. It keeps a posting out of record 50 and, with a transport
    // species, leads it to record 70.
    r.cfopClass = "07";
    r.cfop = "5.353";
    r.party = Party{"33444555000102", "", "12345678", "BA"};
    // The carried party is optional. Its state SP differs from the BA of the document's own party,
    // so a mix-up of the two shows in record 71.
    r.carried = Party{"44555666000103", "", "098765432", "SP"};
    r.carriedId = 6;
    r.carriedDate = QDate(2024, 3, 11);
    r.carriedSeries = "2";
    r.carriedNumber = 555;
    r.carriedValue = money("1500.5");
    return r;
}

// Makes a new composer for each call, so no counts carry over. Tests that set callbacks or ask for
// count() build their own.
QStringList compose(const SintegraSource& s, const SintegraOptions& o = march())
{
    SintegraComposer c(s, o);
    return c.compose();
}

QStringList ofType(const QStringList& lines, const char* type)
{
    QStringList found;
    for (const QString& l : lines)
        if (l.startsWith(QLatin1String(type))) found << l;
    return found;
}

// Takes columns as the record layouts give them, from 1 and with both ends included: cols(line,
// 46, 51) is mid(45, 6).
QString cols(const QString& line, int first, int last) { return line.mid(first - 1, last - first + 1); }

}  // namespace

TEST(SintegraComposer, APeriodWithoutPostingsIsThreeRecords)
{
    const QStringList lines = compose(branchOnly());
    ASSERT_EQ(lines.size(), 3);
    for (const QString& l : lines) EXPECT_EQ(l.size(), 126) << l.toStdString();
    EXPECT_TRUE(lines[0].startsWith("1012345678000195067012345     COMERCIAL SINTEGRA LTDA"));
    // The line ends with the first day, the last day and three one-digit codes.
    EXPECT_TRUE(lines[0].endsWith("2024030120240331331")) << lines[0].toStdString();
    EXPECT_EQ(cols(lines[0], 98, 107), "7133335555");
    EXPECT_EQ(lines[1].left(2), "11");
    // The 100 at the end of FL_ENDERECO is not carried into these columns, which stay zero.
    EXPECT_EQ(cols(lines[1], 37, 41), "00000");
    // The telephone has 10 digits and is filled with zeros on the left to 12.
    EXPECT_EQ(cols(lines[1], 115, 126), "007133334444");
    // After the type, CNPJ and registration (30 columns) comes 99 with the total of 3, which
    // counts record 90 itself. 30 + 10 + 85 blanks + 1 makes 126.
    EXPECT_EQ(lines[2], QStringLiteral("9012345678000195067012345     9900000003") + QString(85, ' ') + "1");
}

TEST(SintegraComposer, OneEntryGivesItsRecord50AndTheCountsOfRecord90)
{
    SintegraSource s = branchOnly();
    // rows() gives the list for one movement and one tax; a posting has to be put in the list of
    // its own tax kind.
    s.rows(Movement::Entries, kTaxIcms).push_back(entry42());
    const QStringList lines = compose(s);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[2], "5012345678000195067012345     20240315BA011  0000421102P000000001000000000000100000000000001"
                        "700000000000000000000000000001700N");
    // One record 50, then the total of 4: records 10, 11, 50 and 90. Records 10 and 11 enter the
    // total but get no count of their own.
    EXPECT_EQ(cols(lines[3], 31, 50), "50000000019900000004");
    EXPECT_EQ(cols(lines[3], 51, 126), QString(75, ' ') + "1");
}

TEST(SintegraComposer, RectificationAndTheLayoutAgreementOfTheYear)
{
    SintegraOptions o = march();
    o.rectification = true;
    // Rectification changes the last of the three codes, 331 to 332; the older period further down
    // changes the first, 331 to 231.
    EXPECT_EQ(compose(branchOnly(), o)[0].right(3), "332");
    // Starts again from the defaults, so that the rectification does not leak into the second
    // check.
    o = march();
    o.first = QDate(2003, 12, 1);
    o.last = QDate(2003, 12, 31);
    EXPECT_EQ(compose(branchOnly(), o)[0].right(3), "231");
}

TEST(SintegraComposer, BlankBranchColumnsAreToldOnceAndFilled)
{
    SintegraSource s = branchOnly();
    s.branch.remove("FL_FAX");
    // One column is missing and the other holds blanks only; both must count as blank.
    s.branch.insert("FL_CGC", "   ");
    QStringList told;
    SintegraComposer c(s, march());
    // Has to be set before compose(), which calls it while the records are being made.
    c.onBlankColumn = [&told](const QString& m) { told << m; };
    const QStringList lines = c.compose();
    // The messages follow the order of the fields in the record, not the order of the changes
    // above. Record 90 needs the CNPJ again, yet it is told only once.
    EXPECT_EQ(told, QStringList({"O campo [ FL_CGC ] está em branco !\r\n"
                                 "(C.N.P.J., no cadastro da filial: Cadastro → Empresas/Filiais)",
                                 "O campo [ FL_FAX ] está em branco !\r\n"
                                 "(Fax, no cadastro da filial: Cadastro → Empresas/Filiais)"}));
    // A blank CNPJ of the branch stays blank while the fax is filled with zeros. A posting's party
    // without a document gets zeros instead, as FieldCases shows.
    EXPECT_EQ(cols(lines[0], 3, 16), QString(14, ' '));
    EXPECT_EQ(cols(lines[0], 98, 107), "0000000000");
    EXPECT_EQ(cols(lines[2], 3, 16), QString(14, ' '));
}

// A branch without a state registration (blank or missing) gives no file
// at all: the run stops before record 10 and says what to fill in.
TEST(SintegraComposer, ABranchWithoutAStateRegistrationWritesNothing)
{
    // nullptr stands for a column that is missing altogether. The list type is spelled out because
    // the string literals and nullptr have no common type to deduce.
    for (const char* registration : std::initializer_list<const char*>{"", "   ", nullptr}) {
        SintegraSource s = branchOnly();
        if (registration) s.branch.insert("FL_INSCRICAOESTADUAL", registration);
        else s.branch.remove("FL_INSCRICAOESTADUAL");
        QStringList written;
        SintegraComposer c(s, march());
        try {
            // This form of compose() hands over each line as it is made, so a line written before
            // the refusal would be caught here.
            c.compose([&written](const QString& l) { written << l; });
            ADD_FAILURE() << "composed";
        } catch (const SintegraFieldError& e) {
            EXPECT_EQ(e.message(), SintegraComposer::missingRegistrationMessage());
        }
        EXPECT_TRUE(written.isEmpty());
    }
    // The message has to offer the word to enter for a branch that has no registration.
    EXPECT_TRUE(SintegraComposer::missingRegistrationMessage().contains("\"ISENTO\""));
}

// One table of the fields the records make of the postings' values: each
// case changes the row (and the options), then reads columns of the first
// record of a type.
TEST(SintegraComposer, FieldCases)
{
    // A case holds a change to a valid row, so that what it expects depends on that change alone.
    // The columns are those of the layout, counted from 1.
    struct Case {
        const char* name;
        std::function<void(TaxLineRow&, SintegraOptions&)> change;
        bool transport;  // the row is the transport document (records 70 and 71)
        const char* type;
        int first, last;
        QString expected;
    };
    const auto none = [](TaxLineRow&, SintegraOptions&) {};
    // Numbers of more than six digits are cut by record type: 1234567 gives 234567 in records 50
    // and 70 but 123456 in record 71. A CFOP loses its dot and is filled to four digits, so 1.10
    // becomes 0110. A CPF is filled to 14. ISENTO replaces a blank registration and any
    // registration of state EX. Species are matched without regard to case, and a transport
    // species not in the table gets model 07. The total is base + exempt + other: 100 + 5 + 2.50 =
    // 107.50.
    const Case cases[] = {
        {"number 42", none, false, "50", 46, 51, "000042"},
        {"number 1234567", [](TaxLineRow& r, SintegraOptions&) { r.number = 1234567; }, false, "50", 46, 51, "234567"},
        {"number 123456789", [](TaxLineRow& r, SintegraOptions&) { r.number = 123456789; }, false, "50", 46, 51,
         "345678"},
        {"record 70 number", [](TaxLineRow& r, SintegraOptions&) { r.number = 1234567; }, true, "70", 46, 51,
         "234567"},
        {"record 71 number 1234567", [](TaxLineRow& r, SintegraOptions&) { r.number = 1234567; }, true, "71", 46, 51,
         "123456"},
        {"record 71 carried number", [](TaxLineRow& r, SintegraOptions&) { r.carriedNumber = 1234567; }, true, "71",
         95, 100, "123456"},
        {"CFOP 9.999", none, false, "50", 52, 55, "1102"},
        {"CFOP of four characters", [](TaxLineRow& r, SintegraOptions&) { r.cfop = "1.10"; }, false, "50", 52, 55,
         "0110"},
        {"CNPJ", none, false, "50", 3, 16, "12345678000195"},
        {"CPF only", [](TaxLineRow& r, SintegraOptions&) { r.party.cgc = " "; r.party.cpf = "12345678909"; }, false,
         "50", 3, 16, "00012345678909"},
        {"no document", [](TaxLineRow& r, SintegraOptions&) { r.party.cgc.clear(); }, false, "50", 3, 16,
         "00000000000000"},
        {"carried person without document", [](TaxLineRow& r, SintegraOptions&) { r.carried->cgc.clear(); }, true,
         "71", 54, 67, "00000000000000"},
        {"registration", none, false, "50", 17, 30, "067012345     "},
        {"ISENTO without registration", [](TaxLineRow& r, SintegraOptions&) { r.party.registration = "  "; }, false,
         "50", 17, 30, "ISENTO        "},
        {"ISENTO abroad", [](TaxLineRow& r, SintegraOptions&) { r.party.state = "EX"; }, false, "50", 17, 30,
         "ISENTO        "},
        {"registration cut to 14", [](TaxLineRow& r, SintegraOptions&) { r.party.registration = "123456789012345"; },
         false, "50", 17, 30, "12345678901234"},
        {"series", [](TaxLineRow& r, SintegraOptions&) { r.series = "AB"; }, false, "50", 43, 45, "AB "},
        {"series 0", [](TaxLineRow& r, SintegraOptions&) { r.series = "0"; }, false, "50", 43, 45, "   "},
        {"series hidden", [](TaxLineRow&, SintegraOptions& o) { o.hideSeries = true; }, false, "51", 41, 43, "   "},
        {"record 70 series", none, true, "70", 43, 45, "1  "},
        {"record 71 series and carried series hidden", [](TaxLineRow&, SintegraOptions& o) { o.hideSeries = true; },
         true, "71", 43, 45, "   "},
        {"carried series hidden", [](TaxLineRow&, SintegraOptions& o) { o.hideSeries = true; }, true, "71", 92, 94,
         "   "},
        {"carried series", none, true, "71", 92, 94, "2  "},
        {"model NF", none, false, "50", 41, 42, "01"},
        {"model NEE", [](TaxLineRow& r, SintegraOptions&) { r.species = "NEE"; }, false, "50", 41, 42, "06"},
        {"model NFF", [](TaxLineRow& r, SintegraOptions&) { r.species = "NFF"; }, false, "50", 41, 42, "01"},
        {"model NFe", [](TaxLineRow& r, SintegraOptions&) { r.species = "nfe"; }, false, "53", 41, 42, "55"},
        {"model CTR", none, true, "70", 41, 42, "08"},
        {"model CA", [](TaxLineRow& r, SintegraOptions&) { r.species = "CA"; }, true, "70", 41, 42, "10"},
        {"model CTA", [](TaxLineRow& r, SintegraOptions&) { r.species = "CTA"; }, true, "70", 41, 42, "09"},
        {"model CTE", [](TaxLineRow& r, SintegraOptions&) { r.species = "CTe"; }, true, "70", 41, 42, "57"},
        {"model of another transport", [](TaxLineRow& r, SintegraOptions&) { r.species = "OUT"; }, true, "70", 41,
         42, "07"},
        {"record 71 model CA", [](TaxLineRow& r, SintegraOptions&) { r.species = "CA"; }, true, "71", 41, 42, "10"},
        {"record 71 model CTA", [](TaxLineRow& r, SintegraOptions&) { r.species = "CTA"; }, true, "71", 41, 42, "09"},
        {"record 71 parties", none, true, "71", 3, 67,
         "33444555000102" "12345678      " "20240315" "BA" "08" "1  " "000077" "SP" "44555666000103"},
        {"record 71 carried invoice", none, true, "71", 68, 126,
         QStringLiteral("098765432     " "20240311" "01" "2  " "000555" "00000000150050") + QString(12, ' ')},
        {"carried person abroad", [](TaxLineRow& r, SintegraOptions&) { r.carried->state = "EX"; }, true, "71", 68,
         81, "ISENTO        "},
        {"record 51 amounts", [](TaxLineRow& r, SintegraOptions&) { r.exempt = money("5"); r.other = money("2.5"); },
         false, "51", 54, 105, "0000000010750" "0000000001700" "0000000000500" "0000000000250"},
        {"record 53 amounts", none, false, "53", 56, 126,
         QStringLiteral("P" "0000000010000" "0000000001700" "0000000000000" "N" " ") + QString(29, ' ')},
        {"record 70 amounts", none, true, "70", 56, 126,
         "0000000010000" "00000000010000" "00000000001700" "00000000000000" "00000000000000" "1" "N"},
        {"amount rounded to cents", [](TaxLineRow& r, SintegraOptions&) { r.tax = money("17.005"); }, false, "50", 83,
         95, "0000000001701"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh row for each case, so a change cannot reach the next one.
        TaxLineRow row = c.transport ? transport77() : entry42();
        SintegraOptions options = march();
        c.change(row, options);
        SintegraSource s = branchOnly();
        // The record type decides the tax: 51 comes from the IPI postings, 53 from the tax
        // substitution and the others from ICMS.
        const QString kind = QLatin1String(c.type) == "51" ? kTaxIpi : QLatin1String(c.type) == "53" ? kTaxSubst : kTaxIcms;
        // Both helper rows are born as ICMS, so the kind has to be set to agree with the list the
        // row goes into.
        row.taxKind = kind;
        // Transport rows go to the exits because entries make no record 71.
        s.rows(c.transport ? Movement::Exits : Movement::Entries, kind).push_back(row);
        const QStringList found = ofType(compose(s, options), c.type);
        // first() must not be called on an empty list, so a missing record ends the test here.
        ASSERT_FALSE(found.isEmpty());
        EXPECT_EQ(found.first().size(), 126);
        EXPECT_EQ(cols(found.first(), c.first, c.last), c.expected);
    }
}

// Which postings make records, and how their lines make groups.
TEST(SintegraComposer, SelectionAndGroupCases)
{
    struct Case {
        const char* name;
        // Fills the list of postings and may change the options; records below is how many lines
        // of the type must come out.
        std::function<void(std::vector<TaxLineRow>&, SintegraOptions&)> make;
        Movement movement;
        const char* type;
        int records;
    };
    // Turns a change to one row into a full case: it takes invoice 42, changes it and adds it. The
    // change is captured by value because the returned function is used after this call has ended.
    const auto one = [](std::function<void(TaxLineRow&)> f) {
        return [f](std::vector<TaxLineRow>& rows, SintegraOptions&) {
            TaxLineRow r = entry42();
            f(r);
            rows.push_back(r);
        };
    };
    // The same for the transport document, with the options passed on as well, since the state
    // filter is tested with it.
    const auto transport = [](std::function<void(TaxLineRow&, SintegraOptions&)> f) {
        return [f](std::vector<TaxLineRow>& rows, SintegraOptions& o) {
            TaxLineRow r = transport77();
            f(r, o);
            rows.push_back(r);
        };
    };
    // Record 50 leaves out series d and 1D, species such as ECF, BPR and REC, and CFOPs of class
    // 07. Record 71 is made from exits and not for a CTE. The state filter looks at the document's
    // own party and does not touch record 71. Lines join into one record while posting, CFOP and
    // rate stay the same.
    const Case cases[] = {
        {"an NF", one([](TaxLineRow&) {}), Movement::Entries, "50", 1},
        {"species with blanks", one([](TaxLineRow& r) { r.species = "NF"; }), Movement::Exits, "50", 1},
        {"a series d", one([](TaxLineRow& r) { r.series = "d"; }), Movement::Entries, "50", 0},
        {"a series 1D", one([](TaxLineRow& r) { r.series = "1D"; }), Movement::Entries, "50", 0},
        {"an ECF", one([](TaxLineRow& r) { r.species = "ECF"; }), Movement::Exits, "50", 0},
        {"a BPR", one([](TaxLineRow& r) { r.species = "BPR"; }), Movement::Exits, "50", 0},
        {"a receipt of another species", one([](TaxLineRow& r) { r.species = "REC"; }), Movement::Entries, "50", 0},
        {"a transport CFOP", one([](TaxLineRow& r) { r.cfopClass = "07"; }), Movement::Entries, "50", 0},
        {"an NF is no record 70", one([](TaxLineRow&) {}), Movement::Entries, "70", 0},
        {"a transport entry is a record 70", transport([](TaxLineRow&, SintegraOptions&) {}), Movement::Entries,
         "70", 1},
        {"the entries give no record 71", transport([](TaxLineRow&, SintegraOptions&) {}), Movement::Entries, "71",
         0},
        {"a CTR exit is a record 71", transport([](TaxLineRow&, SintegraOptions&) {}), Movement::Exits, "71", 1},
        {"a CTE exit is no record 71", transport([](TaxLineRow& r, SintegraOptions&) { r.species = "CTE"; }),
         Movement::Exits, "71", 0},
        {"state SP leaves out a record 50 of BA",
         [](std::vector<TaxLineRow>& rows, SintegraOptions& o) {
             o.state = "SP";
             rows.push_back(entry42());
         },
         Movement::Entries, "50", 0},
        {"state BA keeps it",
         [](std::vector<TaxLineRow>& rows, SintegraOptions& o) {
             o.state = "BA";
             rows.push_back(entry42());
         },
         Movement::Entries, "50", 1},
        {"state SP leaves out a record 70 of BA", transport([](TaxLineRow&, SintegraOptions& o) { o.state = "SP"; }),
         Movement::Exits, "70", 0},
        {"state SP keeps the record 71", transport([](TaxLineRow&, SintegraOptions& o) { o.state = "SP"; }),
         Movement::Exits, "71", 1},
        {"lines of one CFOP and rate merged",
         [](std::vector<TaxLineRow>& rows, SintegraOptions&) {
             rows.push_back(entry42());
             rows.push_back(entry42());
         },
         Movement::Entries, "50", 1},
        {"a rate from 0 to 17 % splits",
         [](std::vector<TaxLineRow>& rows, SintegraOptions&) {
             TaxLineRow zero = entry42();
             // The zero rate comes first on purpose: code that took zero to mean "no rate yet"
             // would merge the two lines into one record.
             zero.rate = Currency();
             rows.push_back(zero);
             rows.push_back(entry42());
         },
         Movement::Entries, "50", 2},
        {"another CFOP splits",
         [](std::vector<TaxLineRow>& rows, SintegraOptions&) {
             rows.push_back(entry42());
             rows.push_back(entry42());
             // Only the second row changes, still in the same posting, so the CFOP alone must
             // split the group.
             rows.back().cfop = "2.102";
         },
         Movement::Entries, "50", 2},
        {"two suppliers with the same number on one day",
         [](std::vector<TaxLineRow>& rows, SintegraOptions&) {
             rows.push_back(entry42());
             rows.push_back(entry42());
             // Number, series and date stay equal; the posting and the supplier are what keep the
             // two invoices apart.
             rows.back().posting = 2;
             rows.back().party.cgc = "22333444000190";
         },
         Movement::Entries, "50", 2},
        {"a last group of zeros is written",
         [](std::vector<TaxLineRow>& rows, SintegraOptions&) {
             rows.push_back(entry42());
             TaxLineRow zero = entry42();
             zero.posting = 2;
             zero.number = 43;
             // Its amounts are zero and no row follows it, so this group is closed only by the end
             // of the list and must still be written.
             zero.base = zero.tax = Currency();
             rows.push_back(zero);
         },
         Movement::Entries, "50", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SintegraSource s = branchOnly();
        SintegraOptions o = march();
        const QString kind = QLatin1String(c.type) == "51" ? kTaxIpi : QLatin1String(c.type) == "53" ? kTaxSubst : kTaxIcms;
        // A reference into the source, so what the case adds is what the composer reads.
        std::vector<TaxLineRow>& rows = s.rows(c.movement, kind);
        c.make(rows, o);
        // The helpers make ICMS rows; the kind is set to that of the list they were put in.
        for (TaxLineRow& r : rows) r.taxKind = kind;
        SintegraComposer composer(s, o);
        const QStringList lines = composer.compose();
        EXPECT_EQ(ofType(lines, c.type).size(), c.records);
        // The composer's own count must agree with the lines really written, as record 90 is made
        // of such counts.
        EXPECT_EQ(composer.count(c.type), c.records);
        // Record 90 closes the file even when no posting was selected.
        EXPECT_EQ(cols(lines.last(), 1, 2), "90");
    }
}

TEST(SintegraComposer, MergedLinesAddUpAndTheGroupKeepsItsLastLine)
{
    SintegraSource s = branchOnly();
    auto& rows = s.rows(Movement::Entries, kTaxIcms);
    rows.push_back(entry42());
    rows.push_back(entry42());
    rows.back().base = money("50");
    rows.back().tax = money("8.5");
    rows.back().other = money("3");
    const QStringList fifty = ofType(compose(s), "50");
    ASSERT_EQ(fifty.size(), 1);
    // Five amounts of 13 columns: total 153.00, base 150.00, tax 25.50, exempt 0 and other 3.00.
    // The total is 150 + 3, and the tax 17 + 8.50.
    EXPECT_EQ(cols(fifty[0], 57, 121),
              "0000000015300" "0000000015000" "0000000002550" "0000000000000" "0000000000300");
}

TEST(SintegraComposer, TheConsumerRecordsTakeTheirPlaceAndTheirCounts)
{
    // Stands in for the step that makes the consumer records, so that only their place and their
    // counts are tested.
    struct Step : ConsumerRecordsStep {
        void writeRecords60(const SintegraOptions&, SintegraOutput& out) override
        {
            // The type given to write() is what gets counted: 60M and 60A both go under 60. 3 +
            // 123 columns make the full 126.
            out.write("60", "60M" + QString(123, ' '));
            out.write("60", "60A" + QString(123, ' '));
        }
        void writeRecords61(const SintegraOptions&, SintegraOutput& out) override { out.write("61", "61" + QString(124, ' ')); }
    } step;
    SintegraSource s = branchOnly();
    s.rows(Movement::Entries, kTaxSubst).push_back(entry42());
    // The row was made as ICMS and has to carry the tax of the list it is in.
    s.rows(Movement::Entries, kTaxSubst).back().taxKind = kTaxSubst;
    s.rows(Movement::Exits, kTaxIcms).push_back(transport77());
    SintegraComposer c(s, march());
    // The composer holds only a pointer, so the step must live until compose() has returned. In
    // the tests that leave it unset, no records 60 or 61 appear.
    c.consumerRecords = &step;
    const QStringList lines = c.compose();
    QStringList types;
    for (const QString& l : lines) types << l.left(2);
    // The consumer records stand after the goods invoices and before the transport records,
    // whatever the order in which rows were added.
    EXPECT_EQ(types, QStringList({"10", "11", "53", "60", "60", "61", "70", "71", "90"}));
    // Six counts of 10 columns each. The total of 9 is 1 + 2 + 1 + 1 + 1 for the listed types plus
    // records 10, 11 and 90.
    EXPECT_EQ(cols(lines.last(), 31, 90), "5300000001" "6000000002" "6100000001" "7000000001" "7100000001" "9900000009");
}

TEST(SintegraComposer, AValueWiderThanItsFieldStopsTheRunNamingTheDocument)
{
    // Three refusals: an amount of 14 digits with its cents for 13 columns, a CNPJ of 15 digits
    // for 14, and a negative tax. A registration that is too long is cut instead, as FieldCases
    // shows.
    for (const auto& change : std::vector<std::function<void(TaxLineRow&)>>{
             [](TaxLineRow& r) { r.base = money("100000000000"); },
             [](TaxLineRow& r) { r.party.cgc = "123456789012345"; },
             [](TaxLineRow& r) { r.tax = money("-1"); }}) {
        SintegraSource s = branchOnly();
        TaxLineRow r = entry42();
        change(r);
        s.rows(Movement::Entries, kTaxIcms).push_back(r);
        try {
            compose(s);
            ADD_FAILURE() << "no refusal";
        } catch (const SintegraFieldError& e) {
            // Only the document's name is compared, because the field and the value differ from
            // case to case.
            EXPECT_TRUE(e.message().contains("NF 42 série 1 de 15/03/2024")) << e.message().toStdString();
        }
    }
}

TEST(SintegraComposer, ATransportWhoseSenderIsNotRegisteredStopsTheRun)
{
    SintegraSource s = branchOnly();
    TaxLineRow r = transport77();
    // carriedId stays 6 when the party is gone, and that code is what the message gives the user
    // to look for.
    r.carried.reset();
    s.rows(Movement::Exits, kTaxIcms).push_back(r);
    try {
        compose(s);
        ADD_FAILURE() << "no refusal";
    } catch (const SintegraFieldError& e) {
        EXPECT_EQ(e.message(), "Registro 71, documento CTR 77 série 1 de 15/03/2024: o remetente/destinatário da "
                               "carga (código 6) não está cadastrado");
    }
}

TEST(SintegraComposer, ACancelStopsAtTheNextGroup)
{
    SintegraSource s = branchOnly();
    for (int i = 0; i < 3; ++i) {
        s.rows(Movement::Entries, kTaxIcms).push_back(entry42());
        // Each row gets a posting of its own; with the same one, the three would merge into one
        // group and leave nothing to cancel between.
        s.rows(Movement::Entries, kTaxIcms).back().posting = i + 1;
    }
    int asked = 0;
    QStringList written;
    SintegraComposer c(s, march());
    // Says no the first time and yes the second.
    c.cancelRequested = [&asked] { return ++asked == 2; };
    EXPECT_THROW(c.compose([&written](const QString& l) { written << l; }), SintegraCancelled);
    // After the yes it must not be asked again, or the answer would turn back to no.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(written.size(), 4);  // 10, 11 and two records 50; no record 90
}
