// The exchange files field by field: every export record against its bytes,
// the withholding block of the service lines, the assessment line's
// withheld months, and a hand-made import file read into its structs.
#include "exchange/exchange_format.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace fiscal::exchange;
using fiscal::Currency;
using fiscal::test::money;

namespace {

// The last argument lets leftJustified cut as well as fill, so the result is exactly width
// characters even when the text is longer. Expected lines built from it therefore keep every later
// field at its position.
QString pad(const QString& text, int width) { return text.leftJustified(width, u' ', true); }
QString zeros(int width) { return QString(width, u'0'); }

// Baseline posting that the tests below copy and then change field by field. purchaseBody spells
// out the same values in their written form, so a change to either one has to be made in the other
// too.
PostingLine purchase()
{
    PostingLine p;
    p.type = QStringLiteral("01");
    p.company = 1;
    p.branch = 2;
    p.participantName = QStringLiteral("FORNECEDOR A");
    p.state = QStringLiteral("BA");
    p.species = QStringLiteral("NF");
    p.series = QStringLiteral("1");
    p.issued = QDate(2024, 3, 1);
    p.entered = QDate(2024, 3, 2);
    p.postingKind = QStringLiteral("0");
    p.firstNumber = 123;
    p.lastNumber = 123;
    p.taxKind = QStringLiteral("01");
    p.taxTitle = QStringLiteral("ICMS");
    p.base = money("1000");
    p.rate = money("17");
    p.tax = money("170");
    p.fiscalDetail = 1;
    p.fiscalDetailText = QStringLiteral("NORMAL");
    p.participant = 55;
    // Held with its dot, but the record has only four positions for it, so the expected text is
    // 1102.
    p.cfop = QStringLiteral("1.102");
    // Filled with blanks on purpose: a CPF that is set but blank must not win over the CNPJ, and
    // the purchase case expects 11222333000181 after the equals sign.
    p.cpf = QStringLiteral("   ");
    p.cnpj = QStringLiteral("11222333000181");
    return p;
}

// Positions 1-444 of the purchase above, as the line type asks.
QString purchaseBody(const QString& type)
{
    // Amounts and rates take 15 digits with two implied decimals, so 1000 becomes 000000000100000
    // and a rate of 17 becomes 000000000001700. Company 1 fills five positions and note number 123
    // fills ten, with zeros on the left. 30121899, or 30 December 1899, is how an unset date is
    // written. The pieces add up to 444 characters, and the tests cut this text by offset, so no
    // width may change here alone.
    return type + "0" + "00001" + "00002" + pad("FORNECEDOR A", 60) + "BA" + "NF " + "1  " + "01032024" + "02032024" +
           "30121899" + "0" + "0000000123" + "0000000123" + "   " + "01" + pad("ICMS", 60) + "000000000100000" +
           "000000000001700" + "000000000017000" + zeros(15) + zeros(15) + pad("", 100) + "0001" + pad("NORMAL", 60) +
           "0000000055" + "1102";
}

}  // namespace

TEST(ExchangeExport, RecordsByteForByte)
{
    // Ten characters longer than the 60 positions of the branch name, so the branch case proves
    // the cut. The accented letter counts as one character in the QString.
    const QString name70 = QStringLiteral("DISTRIBUIDORA DE ALIMENTOS E BEBIDAS DO RECÔNCAVO BAIANO LTDA EPP ABCD");
    ASSERT_EQ(name70.size(), 70);

    // The service case covers the empty forms: the cleared CFOP leaves four blanks, and with no
    // CPF and a CNPJ of only three digits the document is written as fourteen zeros.
    PostingLine service = purchase();
    service.type = QStringLiteral("03");
    service.cfop.clear();
    service.cpf.reset();
    service.cnpj = QStringLiteral("123");
    // Must be set before the next statement, because serviceWithholding takes the tax kind as an
    // argument and the amount depends on it.
    service.taxKind = QStringLiteral("06");
    // Situation P takes the two last amounts and ignores the first: 10 + 5 gives 000000000001500,
    // and the 99 appears nowhere in the line.
    service.withholding = serviceWithholding(service.taxKind, "P", money("99"), money("10"), money("5"));
    service.noteType = QStringLiteral("01");

    // A line summed per day has no single note behind it. The expected text blanks species and
    // series, writes zeros for the issue date, both note numbers and the rate, and keeps the entry
    // date, base and tax.
    PostingLine byDay = purchase();
    byDay.type = QStringLiteral("02");
    byDay.byDay = true;
    // The CNPJ copied from the purchase is still there, so this shows that a filled CPF wins. Its
    // eleven digits are followed by three blanks to fill the fourteen positions.
    byDay.cpf = QStringLiteral("12345678909");

    AssessmentLine a;
    a.company = 1;
    a.branch = 2;
    a.lastDay = QDate(2024, 6, 30);
    a.taxKind = QStringLiteral("06");
    a.periodKind = QStringLiteral("T");
    a.taxTitle = QStringLiteral("ISS");
    a.subPeriod = QStringLiteral("2");
    // A negative amount keeps its sign right before its digits, with the zeros to the left of it:
    // -12.34 is written 0000000000-1234, still 15 characters.
    a.previousBalance = money("-12.34");
    a.value = money("1234.56");
    // One different index and value per group shows any shift or swap between groups. Each group
    // writes four amounts in index order, so entries[1] comes after 15 zeros, exits[2] after 30
    // and services[3] after 45.
    a.entries[1] = money("1");
    a.exits[2] = money("2");
    a.services[3] = money("3");
    a.taxId = 7;
    a.withheld = money("45");

    OtherRevenueLine o;
    o.company = 1;
    o.branch = 2;
    o.firstDay = QDate(2024, 3, 1);
    // Ten different amounts, 1 to 10, so that two swapped positions would show. The tenth is then
    // replaced by a negative one to cover the sign at the very end of the record.
    for (int i = 0; i < 10; ++i) o.amounts[i] = Currency::fromUnits(i + 1);
    o.amounts[9] = money("-12.34");

    // Each row pairs a built line with its text written out by hand and the total length. In the
    // branch row the caption loses everything up to and including its dash, so 00002 - LOJA CENTRO
    // is written with the blank that followed the dash still in front of LOJA.
    const struct {
        const char* name;
        QString actual;
        QString expected;
        int length;
    } cases[] = {
        {"header",
         exportHeaderLine({QDate(2024, 4, 5), QStringLiteral("Fiscal"), QDate(2024, 3, 1), QDate(2024, 3, 31)}),
         "05042024" "00" "Fiscal" + QString(54, u' ') + "01032024" "31032024", 86},
        {"header without dates", exportHeaderLine({QDate(), QStringLiteral("Fiscal"), QDate(), QDate()}),
         "30121899" "00" + pad("Fiscal", 60) + "30121899" "30121899", 86},
        {"branch, name cut at 60", exportBranchLine({1, 2, name70, QStringLiteral("00002 - LOJA CENTRO")}),
         "00" "00001" "00002" + name70.left(60) + pad(" LOJA CENTRO", 60), 132},
        {"purchase", exportPostingLine(purchase()), purchaseBody("01") + "=" + "11222333000181" + "  ", 461},
        {"sale summed per day, CPF", exportPostingLine(byDay),
         "02" "1" "00001" "00002" + pad("FORNECEDOR A", 60) + "BA" + "      " + "00000000" + "02032024" + "30121899" +
             "0" + zeros(20) + "   " + "01" + pad("ICMS", 60) + "000000000100000" + zeros(15) + "000000000017000" +
             zeros(30) + pad("", 100) + "0001" + pad("NORMAL", 60) + "0000000055" + "1102" + "=" +
             "12345678909   " + "  ",
         461},
        {"service P, no CPF nor CNPJ", exportPostingLine(service),
         purchaseBody("03").left(129) + "06" + purchaseBody("03").mid(131, 309) + "    " + "000000000001500" + "P" +
             "N" + "=" + zeros(14) + "01",
         478},
        {"assessment", exportAssessmentLine(a),
         "04" "00001" "00002" "30062024" "06" "T" + pad("ISS", 60) + "2" + "0000000000-1234" + "000000000123456" +
             zeros(75) + zeros(15) + "000000000000100" + zeros(30) + zeros(30) + "000000000000200" + zeros(15) +
             zeros(45) + "000000000000300" + "07" + "000000000004500",
         386},
        {"other revenues, a negative one", exportOtherRevenueLine(o),
         "05" "00001" "00002" "01032024" "000000000000100" "000000000000200" "000000000000300" "000000000000400"
         "000000000000500" "000000000000600" "000000000000700" "000000000000800" "000000000000900"
         "0000000000-1234",
         170},
    };
    // The hand-written text is measured too, so a miscounted expectation shows up as its own
    // failure instead of looking like a wrong export. These checks don't stop the loop, and the
    // trace names the row that failed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual.size(), c.length);
        EXPECT_EQ(c.expected.size(), c.length);
        EXPECT_EQ(c.actual.toStdString(), c.expected.toStdString());
    }
}

// Every service line carries the whole block and is 478 long, whatever its
// situation; only ISS kinds carry an amount.
TEST(ExchangeExport, WithholdingBlockOfServiceLines)
{
    // The block is 15 digits of amount, the situation and an S or N flag. R, L and 4 write the
    // sum, P writes irpf plus other, and C or a blank situation writes zero. The flag does not
    // simply follow the written amount: kind 12 with R has a zero amount but S, while P has 1500
    // and N. For L it turns on the sum: 0 gives N and 12.34 gives S.
    const struct {
        const char* type;
        const char* kind;
        const char* situation;
        const char* sum;
        const char* irpf;
        const char* other;
        const char* block;
    } cases[] = {
        {"03", "06", "P", "99", "10", "5", "000000000001500PN"},
        {"03", "06", "R", "50", "7", "7", "000000000005000RS"},
        {"15", "15", "L", "0", "1", "1", "000000000000000LN"},
        {"15", "15", "L", "12.34", "0", "0", "000000000001234LS"},
        {"03", "06", "4", "7", "0", "0", "000000000000700" "4" "S"},
        {"03", "12", "R", "50", "10", "5", "000000000000000RS"},
        {"03", "06", "C", "50", "10", "5", "000000000000000CN"},
        {"15", "15", " ", "50", "10", "5", "000000000000000 N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.situation);
        PostingLine line = purchase();
        line.type = QString::fromLatin1(c.type);
        line.taxKind = QString::fromLatin1(c.kind);
        line.withholding = serviceWithholding(line.taxKind, QString::fromLatin1(c.situation), money(c.sum),
                                              money(c.irpf), money(c.other));
        line.noteType = QStringLiteral("02");
        const QString out = exportPostingLine(line);
        EXPECT_EQ(out.size(), 478);
        // Offset 444 is where the common part of a posting line ends. The block takes 17
        // characters, so the equals sign, the fourteen document positions and the two of the note
        // type start at 461 and end the line at 478.
        EXPECT_EQ(out.mid(444, 17).toStdString(), c.block);
        EXPECT_EQ(out.mid(461).toStdString(), "=11222333000181" "02");
    }
}

TEST(ExchangeExport, AssessmentWithholdingAndRefusals)
{
    // Kind T gathers the months of the quarter from its first one up to the month given, not
    // beyond it: month 11 gives 10 and 11, and month 4 gives only itself. The other kinds listed
    // give just the month asked for.
    const struct {
        const char* kind;
        int month;
        QList<int> months;
    } months[] = {{"T", 3, {1, 2, 3}}, {"T", 6, {4, 5, 6}}, {"T", 4, {4}}, {"T", 11, {10, 11}},
                  {"D", 6, {6}},       {"M", 6, {6}},       {"Q", 2, {2}}};
    for (const auto& c : months) EXPECT_EQ(withholdingMonths(c.kind, c.month), c.months) << c.kind << c.month;

    // Five different amounts, so a kind wired to the wrong field can't pass by chance. Kind 15
    // gets zero here, although the service lines above do write an amount for it.
    const MonthWithholding w{money("1"), money("2"), money("3"), money("4"), money("5")};
    const struct {
        const char* kind;
        Currency amount;
    } kinds[] = {{"08", money("1")}, {"04", money("2")}, {"09", money("3")},
                 {"12", money("4")}, {"06", money("5")}, {"15", Currency()}};
    for (const auto& c : kinds) EXPECT_EQ(withheldOfKind(c.kind, w), c.amount) << c.kind;

    // A tax id of three digits is refused naming the tax rather than cut.
    AssessmentLine a;
    a.taxId = 123;
    a.taxTitle = QStringLiteral("ISS");
    // Caught by hand rather than with EXPECT_THROW because the message matters: it must name the
    // record, the field, the tax and the value that did not fit.
    try {
        exportAssessmentLine(a);
        ADD_FAILURE() << "id 123 written";
    } catch (const fiscal::text::RecordFieldError& e) {
        EXPECT_EQ(e.message().toStdString(),
                  "Registro 04, campo IdImposto, documento imposto 123 ISS: o valor \"123\" não cabe em 2 posições");
    }
    // A service line whose block was never filled still holds a flag.
    PostingLine unfilled = purchase();
    // The withholding is left as constructed, which must still give a block of full width: a zero
    // amount, a blank situation and the flag N. Otherwise the fields after it would move.
    unfilled.type = QStringLiteral("15");
    EXPECT_EQ(exportPostingLine(unfilled).mid(444, 17).toStdString(), "000000000000000 N");

    PostingLine bad = purchase();
    // There is no dot to drop here, so five characters are left for four positions, and the line
    // is refused instead of being cut.
    bad.cfop = QStringLiteral("1102A");
    EXPECT_THROW(exportPostingLine(bad), fiscal::text::RecordFieldError);

    // An empty text means the layout has no problem to report. Comparing against it, rather than
    // testing a flag, prints the problem itself on failure, with the record code beside it.
    for (const fiscal::text::RecordLayout* r :
         {&exportHeaderLayout(), &exportBranchLayout(), &exportPostingLayout("01"), &exportPostingLayout("15"),
          &exportAssessmentLayout(), &exportOtherRevenueLayout()})
        EXPECT_EQ(r->tilingProblem().toStdString(), "") << r->code;
}

// The file itself: Windows-1252, CR LF, byte for byte.
TEST(ExchangeExport, FileIsWindows1252WithCrLf)
{
    const QString target = QDir(fiscal::test::tempDir()).filePath(QStringLiteral("Fiscal.exp"));
    // In the second branch name Ł and Ź have no code in Windows-1252, while Ó, É and the euro sign
    // do. Each character becomes one byte, the question marks included, so character positions in
    // a line are also byte positions in the file.
    writeExportFile(target, {exportHeaderLine({QDate(2024, 4, 5), "Fiscal", QDate(2024, 3, 1), QDate(2024, 3, 31)}),
                             exportBranchLine({1, 2,
                                               QStringLiteral("DISTRIBUIDORA DE ALIMENTOS E BEBIDAS DO RECÔNCAVO "
                                                              "BAIANO LTDA EPP ABCD"),
                                               QStringLiteral("00002 - LOJA CENTRO")}),
                             // What the code page lacks becomes "?".
                             exportBranchLine({1, 3, QStringLiteral("ŁÓDŹ € CAFÉ"), QStringLiteral("3-NORTE")})});
    QFile file(target);
    // Opened without the Text flag, so the CR LF pairs reach the comparison unchanged.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    fiscal::test::expectGolden(file.readAll(), QStringLiteral("exchange/export/header_branch.exp"));
}

TEST(ExchangeImport, HeaderCheck)
{
    // The exported header has the system name at offset 10, while the import looks for it at
    // offset 12, so a file written by the export is not taken as one to import.
    const QString exported =
        exportHeaderLine({QDate(2024, 4, 5), QStringLiteral("Fiscal"), QDate(2024, 3, 1), QDate(2024, 3, 31)});
    EXPECT_FALSE(readImportHeader(exported).accepted);
    EXPECT_FALSE(readImportHeader(QString()).accepted);
    // The name has to match as a whole: FISCAIS stands at the right offset and is still refused.
    EXPECT_FALSE(readImportHeader(QString(12, u' ') + "FISCAIS").accepted);
    // The first twelve characters are not checked, and the name is compared without its outer
    // blanks or regard to case. Month 13 makes the last date unreadable, which leaves it empty but
    // does not refuse the header.
    const ImportHeader ok = readImportHeader(QString(12, u'x') + pad("  fiscal", 60) + "01032024" + "31132024" +
                                             "BROVIK   ");
    EXPECT_TRUE(ok.accepted);
    EXPECT_EQ(ok.first, QDate(2024, 3, 1));
    EXPECT_FALSE(ok.last.has_value());
    EXPECT_EQ(ok.sender, "BROVIK");
}

namespace {

// Keeps the order in which the reader reported the errors, and repeats if there are any, so the
// tests that compare this list also fix the order of the checks.
std::vector<std::string> fieldsOf(const FieldErrors& errors)
{
    std::vector<std::string> out;
    for (const FieldError& e : errors) out.push_back(e.field.toStdString());
    return out;
}

}  // namespace

TEST(ExchangeImport, HandMadeFileIntoStructs)
{
    QFile file(fiscal::test::testDataPath(QStringLiteral("exchange/import/fiscal.exp")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<NumberedLine> lines = importLines(file.readAll());
    // The empty line ends the file: the line after it is never read.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines.front().number, 1);
    EXPECT_EQ(lines.back().number, 15);
    std::vector<ImportRecord> kinds;
    for (const NumberedLine& line : lines) kinds.push_back(importRecordOf(line.text));
    using R = ImportRecord;
    // The header comes out as Other, just like the closing line, so a caller can't find it by its
    // kind. It is read below from its place as the first line.
    EXPECT_EQ(kinds, (std::vector<R>{R::Other, R::Branch, R::Branch, R::Participant, R::Participant, R::Document,
                                     R::Document, R::Document, R::Service, R::Service, R::Reduction, R::Reduction,
                                     R::Totaliser, R::Totaliser, R::Other}));

    const ImportHeader header = readImportHeader(lines[0].text);
    EXPECT_TRUE(header.accepted);
    EXPECT_EQ(header.first, QDate(2024, 3, 1));
    EXPECT_EQ(header.last, QDate(2024, 3, 31));
    EXPECT_EQ(header.sender, QStringLiteral("BROVIK GESTÃO"));

    const BranchRecord b1 = readBranch(lines[1].text), b2 = readBranch(lines[2].text);
    EXPECT_EQ(b1.company, 1);
    EXPECT_EQ(b1.branch, 2);
    EXPECT_EQ(b1.companyName, "EMPRESA MODELO LTDA");
    EXPECT_EQ(b1.branchCaption, "LOJA CENTRO");
    EXPECT_EQ(b2.branch, 3);

    const Participant p = readParticipant(lines[3].text);
    EXPECT_EQ(p.branch, 2);
    EXPECT_EQ(p.name, QStringLiteral("JOSÉ DA SILVA ME"));
    // The document field is fourteen digits wide, so an eleven-digit CPF arrives with three zeros
    // in front, and the reader leaves them there.
    EXPECT_EQ(p.document, "00012345678909");
    EXPECT_EQ(p.stateRegistration, "12345678");
    EXPECT_EQ(p.street, "RUA DAS FLORES");
    EXPECT_EQ(p.number, "100");
    EXPECT_EQ(p.district, "CENTRO");
    EXPECT_EQ(p.postalCode, "40000000");
    EXPECT_EQ(p.phone, "7133334444");
    EXPECT_EQ(p.kind, "1");
    EXPECT_EQ(p.contributor, "S");
    EXPECT_EQ(p.state, "BA");
    EXPECT_EQ(p.code, "C001");
    EXPECT_EQ(p.ibge, "2927408");
    EXPECT_EQ(p.municipality, "SALVADOR");
    // Cut after its state: the rest reads as blanks.
    const Participant cut = readParticipant(lines[4].text);
    EXPECT_EQ(cut.name, QStringLiteral("COMERCIAL AÇAÍ LTDA"));
    EXPECT_EQ(cut.stateRegistration, "");
    EXPECT_EQ(cut.contributor, "N");
    EXPECT_EQ(cut.state, "BA");
    EXPECT_EQ(cut.code, "");
    EXPECT_EQ(cut.municipality, "");

    const DocumentLine d1 = readDocumentLine(lines[5].text);
    EXPECT_TRUE(d1.errors.empty());
    EXPECT_EQ(d1.type, "02");
    EXPECT_EQ(d1.document, "11222333000181");
    EXPECT_EQ(d1.issued, QDate(2024, 3, 5));
    EXPECT_EQ(d1.moved, QDate(2024, 3, 6));
    EXPECT_EQ(d1.series, "1");
    // The short number stays text with its leading zeros, while number further down is expected as
    // plain 123.
    EXPECT_EQ(d1.shortNumber, "000123");
    EXPECT_EQ(d1.cfop, "1.102");
    EXPECT_EQ(d1.situation, "N");
    EXPECT_EQ(d1.movement, "E");
    EXPECT_EQ(d1.base, money("1000"));
    EXPECT_EQ(d1.tax, money("170"));
    EXPECT_EQ(d1.rate, money("17"));
    EXPECT_EQ(d1.costCentre, 1);
    EXPECT_EQ(d1.remark, "COMPRA DE MERCADORIA");
    EXPECT_EQ(d1.participantCode, "F001");
    EXPECT_EQ(d1.postingKind, "0");
    EXPECT_EQ(d1.species, "NF");
    EXPECT_EQ(d1.number, "123");

    // Bad fields are errors of their line, the good ones still read.
    const DocumentLine d2 = readDocumentLine(lines[6].text);
    // A bad field does not stop the reader: all three errors are collected in one pass, and the
    // amounts and codes checked below are still filled in.
    EXPECT_EQ(fieldsOf(d2.errors), (std::vector<std::string>{"Emissao", "NumeroCurto", "Imposto"}));
    // The message quotes the short number as it stands in the line, although 00012A is itself
    // invalid, so the user can find the note.
    EXPECT_EQ(d2.errors[0].message.toStdString(), "Data da emissão inválida! Nota [00012A], CNPJ [11222333000181]");
    EXPECT_EQ(d2.errors[2].message.toStdString(), "Valor do imposto inválido !");
    EXPECT_EQ(d2.exempt, money("1"));
    EXPECT_EQ(d2.costCentre, 12);
    EXPECT_EQ(d2.postingKind, "2");
    EXPECT_EQ(d2.number, "A124");

    const DocumentLine d4 = readDocumentLine(lines[7].text);
    EXPECT_TRUE(d4.errors.empty());
    EXPECT_EQ(d4.margin, money("30"));
    EXPECT_EQ(d4.withheldIcms, money("50"));
    EXPECT_EQ(d4.costCentre, 7);
    EXPECT_EQ(d4.postingKind, "1");
    EXPECT_EQ(d4.remark, "");
    EXPECT_EQ(d4.number, "125");

    const ServiceLine s1 = readServiceLine(lines[8].text), s2 = readServiceLine(lines[9].text);
    EXPECT_TRUE(s1.errors.empty());
    EXPECT_EQ(s1.movement, "R");
    EXPECT_EQ(s1.tax, money("25"));
    EXPECT_EQ(s1.rate, money("5"));
    EXPECT_EQ(s1.costCentre, 3);
    EXPECT_EQ(s1.remark, QStringLiteral("SERVIÇO DE MANUTENÇÃO"));
    EXPECT_EQ(s1.noteType, "01");
    EXPECT_EQ(s1.noteSituation, "R");
    EXPECT_EQ(s1.number, "200");
    EXPECT_EQ(s2.movement, "T");
    EXPECT_EQ(s2.noteSituation, "P");
    EXPECT_EQ(s2.costCentre, 0);

    const Reduction r1 = readReduction(lines[10].text), r2 = readReduction(lines[11].text);
    EXPECT_TRUE(r1.errors.empty());
    EXPECT_EQ(r1.date, QDate(2024, 3, 15));
    EXPECT_EQ(r1.serial, "BE091010100011223344");
    EXPECT_EQ(r1.printer, 1);
    EXPECT_EQ(r1.firstCoupon, 100);
    EXPECT_EQ(r1.lastCoupon, 180);
    EXPECT_EQ(r1.counter, 45);
    EXPECT_EQ(r1.grandTotal, money("1234567.89"));
    EXPECT_EQ(r1.grossSale, money("1500"));
    // The en dash has no code in Latin-1, unlike the accented letters checked above, so a plain
    // Latin-1 reading of the bytes could not produce this text.
    EXPECT_EQ(r1.description, QStringLiteral("CAIXA 1 – LOJA"));
    // A wrong length is reported as an error of the record and not thrown. The assertion stops the
    // test here because the next line indexes the list.
    ASSERT_EQ(r2.errors.size(), 1u);
    EXPECT_EQ(r2.errors[0].message.toStdString(), "Tamanho de linha inválido !");

    const Totaliser t1 = readTotaliser(lines[12].text), t2 = readTotaliser(lines[13].text);
    EXPECT_TRUE(t1.errors.empty());
    EXPECT_EQ(t1.totaliser, "1700");
    // The record has no rate field of its own. The rate comes from the totaliser code when that is
    // a number with two implied decimals, so 1700 gives 17, while a letter code such as F leaves
    // it empty.
    EXPECT_EQ(t1.rate, money("17"));
    EXPECT_EQ(t1.base, money("1000"));
    EXPECT_EQ(t1.amount, money("170"));
    EXPECT_EQ(t2.totaliser, "F");
    EXPECT_FALSE(t2.rate.has_value());
    EXPECT_EQ(t2.amount, money("500"));
}

// Lengths of the printer records, and short lines that never read past
// their end: the missing positions are blanks and fail their checks.
TEST(ExchangeImport, LengthsAndShortLines)
{
    // The smallest record that passes every check, with widths that add up to 165. The cases below
    // lengthen or shorten it by one character, so it has to be exact first.
    const QString r = "08" "00001" "00002" + QString(14, u' ') + "15032024" + pad("SERIE", 20) + "001" "000001" "000002" +
                      "000003" + zeros(16) + zeros(14) + pad("ECF", 60);
    const QString t = "09" "00001" "00002" + QString(14, u' ') + "15032024" + pad("SERIE", 20) + "I   " + zeros(28);
    ASSERT_EQ(r.size(), 165);
    ASSERT_EQ(t.size(), 86);
    const struct {
        const char* name;
        size_t errors;
    } cases[] = {{"08 exact", readReduction(r).errors.size()}, {"09 exact", readTotaliser(t).errors.size()}};
    for (const auto& c : cases) EXPECT_EQ(c.errors, 0u) << c.name;
    // A totaliser cut short also loses the last digit of its amount.
    const struct {
        QString line;
        bool reduction;
        std::vector<std::string> fields;
    } lengths[] = {
        {r.left(164), true, {"Tamanho"}},
        {r + " ", true, {"Tamanho"}},
        {t.left(85), false, {"Tamanho", "Valor"}},
        {t + " ", false, {"Tamanho"}},
    };
    // The length must match exactly, so one extra blank is an error just as a missing one is.
    // Cutting the reduction removes only a blank of its description, which is why it reports
    // nothing else.
    for (const auto& c : lengths)
        EXPECT_EQ(fieldsOf(c.reduction ? readReduction(c.line).errors : readTotaliser(c.line).errors), c.fields)
            << c.line.size();

    // These 34 characters end right after the issue date. There is no error for the length, since
    // document lines are not held to an exact one. The blank date and numbers are reported one by
    // one, while blank text fields simply come out empty.
    const DocumentLine shortLine = readDocumentLine(QStringLiteral("0200001000021122233300018105032024"));
    EXPECT_EQ(fieldsOf(shortLine.errors),
              (std::vector<std::string>{"Saida", "NumeroCurto", "Base", "Imposto", "Aliquota", "Isentas", "Outras",
                                        "Custo"}));
    EXPECT_EQ(shortLine.issued, QDate(2024, 3, 5));
    EXPECT_EQ(shortLine.series, "");
    EXPECT_EQ(shortLine.number, "");
    // A blank posting kind is not an error and reads as 0.
    EXPECT_EQ(shortLine.postingKind, "0");
}
