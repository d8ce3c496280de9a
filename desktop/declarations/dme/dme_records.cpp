/*
 * Turns a loaded context into the fixed-width lines of one branch's block and fills the figure
 * table kept beside them. The layouts give the position of each field, and the builders put values
 * in that same order. The revenue, movement and class builders first write their amounts into
 * column 1 of the table and then copy columns 1 and 2 to the line. Composing a block clears those
 * columns, runs the builders in record order and totals each row into column 0. The trailer is
 * built apart, from a count of blocks.
 */
#include "dme/dme_records.h"

#include <array>

namespace fiscal::dme {

namespace {

// ---- Layouts ----------------------------------------------------------------

#define DME_PREFIX {"Tipo", 1, 2}, {"Ano", 3, 4}, {"Inscrição Estadual", 7, 8}

// Each entry holds a name, a first position counted from 1 and a width. Fields leave no gaps, so a
// start is the previous start plus its width: the name at 20 with 35 positions puts the telephone
// at 55. Changing a width moves every later field and the record's length.
constexpr std::array<FixedField, 7> k00{{
    {"Tipo", 1, 2},
    {"Declaração", 3, 5},
    {"Original", 8, 1},
    {"CPF do contador", 9, 11},
    {"Nome do contador", 20, 35},
    {"Telefone do contador", 55, 16},
    {"Layout", 71, 4},
}};

constexpr std::array<FixedField, 17> k01{{
    DME_PREFIX,
    {"Retificadora", 15, 1},
    {"Baixa", 16, 1},
    {"Razão social", 17, 50},
    {"Município", 67, 5},
    {"Brancos", 72, 2},
    {"Data do balanço", 74, 8},
    {"Mudança", 82, 1},
    {"Estoque inicial", 83, 12},
    {"Estoque final", 95, 12},
    {"Imposto acumulado", 107, 12},
    {"Transporte", 119, 1},
    {"Unidade auxiliar", 120, 1},
    {"Unidade produtiva", 121, 1},
    {"Senha", 122, 7},
}};

constexpr std::array<FixedField, 14> k02{{
    DME_PREFIX,
    {"Receita de serviços", 15, 12},
    {"Saídas em operações internas", 27, 12},
    {"Combustível e matéria-prima", 39, 12},
    {"IRRF", 51, 12},
    {"Saídas para outros estados", 63, 12},
    {"Receita de serviços (coluna 2)", 75, 12},
    {"Saídas em operações internas (coluna 2)", 87, 12},
    {"Combustível e matéria-prima (coluna 2)", 99, 12},
    {"IRRF (coluna 2)", 111, 12},
    {"Saídas para outros estados (coluna 2)", 123, 12},
    {"Atividade estadual", 135, 7},
}};

constexpr std::array<FixedField, 17> k03{{
    DME_PREFIX,
    {"Entradas internas", 15, 12},
    {"Entradas internas de mercadorias", 27, 12},
    {"Entradas de outros estados", 39, 12},
    {"Entradas de outros estados de mercadorias", 51, 12},
    {"Entradas do exterior", 63, 12},
    {"Serviços tomados", 75, 12},
    {"Outras entradas", 87, 12},
    {"Entradas internas (coluna 2)", 99, 12},
    {"Entradas internas de mercadorias (coluna 2)", 111, 12},
    {"Entradas de outros estados (coluna 2)", 123, 12},
    {"Entradas de outros estados de mercadorias (coluna 2)", 135, 12},
    {"Entradas do exterior (coluna 2)", 147, 12},
    {"Serviços tomados (coluna 2)", 159, 12},
    {"Outras entradas (coluna 2)", 171, 12},
}};

constexpr std::array<FixedField, 15> k04{{
    DME_PREFIX,
    {"Classe 01", 15, 12},
    {"Classe 02", 27, 12},
    {"Linha 14", 39, 12},
    {"Linha 15", 51, 12},
    {"Classe 01 (coluna 2)", 63, 12},
    {"Classe 02 (coluna 2)", 75, 12},
    {"Linha 14 (coluna 2)", 87, 12},
    {"Linha 15 (coluna 2)", 99, 12},
    {"Início do período", 111, 8},
    {"Saldo inicial de caixa", 119, 12},
    {"Fim do período", 131, 8},
    {"Saldo final de caixa", 139, 12},
}};

constexpr std::array<FixedField, 7> k05{{
    DME_PREFIX,
    {"Código", 15, 2},
    {"Zeros", 17, 8},
    {"Valor", 25, 12},
    {"Quantidade", 37, 7},
}};

constexpr std::array<FixedField, 6> kMunicipal{{
    DME_PREFIX,
    {"Entrada/Saída", 15, 1},
    {"Município", 16, 5},
    {"Valor contábil", 21, 12},
}};

constexpr std::array<FixedField, 2> k99{{
    {"Tipo", 1, 2},
    {"Quantidade de blocos", 3, 5},
}};

#undef DME_PREFIX

// The number is the whole line's length and must agree with the last field: in record 01 the last
// one starts at 122 with 7 positions, and 122 + 7 - 1 = 128.
const FixedRecord r00{"00", 74, k00};
const FixedRecord r01{"01", 128, k01};
const FixedRecord r02{"02", 141, k02};
const FixedRecord r03{"03", 182, k03};
const FixedRecord r04{"04", 150, k04};
const FixedRecord r05{"05", 43, k05};
// Records 30 and 31 share one layout; the kind letter and the record code tell entries from exits.
const FixedRecord r30{"30", 32, kMunicipal};
const FixedRecord r31{"31", 32, kMunicipal};
const FixedRecord r99{"99", 7, k99};

const std::array<const FixedRecord*, 9> kAll{&r00, &r01, &r02, &r03, &r04, &r05, &r30, &r31, &r99};

// ---- Line building -----------------------------------------------------------

QString branchLabel(const DmeContext& c)
{
    return QStringLiteral("DME da empresa [ (%1,%2) - %3 ]").arg(c.branch.company).arg(c.branch.branch).arg(c.branch.name);
}

declarations::FixedLine Line(const DmeContext& c, const FixedRecord& r)
{
    return declarations::FixedLine(r, branchLabel(c));
}

// Leaves the line ready for the first field after the common prefix, so callers begin with the
// field at position 15.
declarations::FixedLine Prefixed(const DmeContext& c, const FixedRecord& r)
{
    declarations::FixedLine line = Line(c, r);
    line.prefix(c.month, false, c.branch.registration);
    return line;
}

// Reduces a stored flag to the one position its field has: " Sim" gives "S", and a blank gives
// "N".
QString flag(const QString& stored)
{
    const QString t = stored.trimmed();
    return t.isEmpty() ? QStringLiteral("N") : t.left(1);
}

QString ddmmyyyy(const QDate& d)
{
    return d.toString(QStringLiteral("ddMMyyyy"));
}

constexpr int kEntries = 0, kExits = 1;

// Column 0 is left alone because sumColumns() overwrites it.
void clearFilled(DmeTable& t)
{
    for (auto& row : t) row[1] = row[2] = Currency();
}

void sumColumns(DmeTable& t)
{
    for (auto& row : t) row[0] = row[1] + row[2];
}

}  // namespace

const FixedRecord* dmeRecord(const QString& code)
{
    // An unknown code gives a null pointer, which callers must test for.
    for (const FixedRecord* r : kAll)
        if (code == QLatin1String(r->code)) return r;
    return nullptr;
}

std::span<const FixedRecord* const> dmeRecords()
{
    return kAll;
}

// Lists every combination the builders pass to acfOf(), and the loader fetches exactly these. The
// class text is compared as a whole, so "0102040508091011" is one key and not eight. The last
// member selects the regions: 1 feeds the in-state fields, 2 those of other states and 4 those
// from abroad.
std::vector<DmeAcfKey> dmeAcfKeys()
{
    return {
        {kExits, QStringLiteral("03"), 1},
        {kExits, QStringLiteral("03"), 2},
        {kEntries, QStringLiteral("03"), 1},
        {kEntries, QStringLiteral("03"), 2},
        {kEntries, QStringLiteral("00"), 1},
        {kExits, QStringLiteral("06"), 1},
        {kEntries, QStringLiteral("00"), 2},
        {kExits, QStringLiteral("06"), 2},
        {kEntries, QStringLiteral("00"), 4},
        {kExits, QStringLiteral("06"), 4},
        {kEntries, QStringLiteral("07"), 3},
        {kEntries, QStringLiteral("0102040508091011"), 3},
        {kEntries, QStringLiteral("01"), 3},
        {kEntries, QStringLiteral("02"), 3},
    };
}

Currency DmeFigures::acfOf(int movement, const char* classes, unsigned regions) const
{
    // Uses find() because the map is const here; a combination that was not loaded counts as zero.
    const auto it = acf.find(DmeAcfKey{movement, QString::fromLatin1(classes), regions});
    return it == acf.end() ? Currency() : it->second;
}

QDate dmeMonthEnd(const QDate& month)
{
    // Going through the first day keeps addMonths() from meeting a shorter month: 2024-02-10
    // becomes 2024-02-01, then 2024-03-01, then 2024-02-29. December passes through January of the
    // next year.
    return QDate(month.year(), month.month(), 1).addMonths(1).addDays(-1);
}

QString dmeHeader(const DmeContext& c)
{
    const DmeAccountant& a = c.accountant;
    // The record type is already on the line, so the first value put is the second field; its two
    // trailing blanks fill five positions.
    return Line(c, r00)
        .put(QStringLiteral("DME  "))
        .put(QStringLiteral("O"))
        .left(a.cpf.trimmed(), u'0')
        .right(a.name.trimmed(), u' ')
        .left(a.phone.trimmed(), u'0')
        .number(c.typed.layout)
        .done();
}

QString dmeIdentification(const DmeContext& c)
{
    const DmeTyped& t = c.typed;
    declarations::FixedLine line = Prefixed(c, r01);
    line.put(flag(t.rectifying))
        .put(flag(t.closing))
        .right(c.branch.name.trimmed(), u' ')
        .stateCode(c.stateCodes, c.branch.municipality, QStringLiteral("da filial"))
        .put(QStringLiteral("  "));
    // An invalid date would format as an empty text, so it is refused here with the branch and
    // field named.
    if (!t.balance.isValid())
        throw RecordError(QStringLiteral("%1: registro 01, campo \"Data do balanço\": informe a data do balanço.")
                              .arg(branchLabel(c)));
    return line.put(ddmmyyyy(t.balance))
        .put(flag(t.change))
        .money(t.openingStock)
        .money(t.closingStock)
        .money(c.figures.accumulatedTax)
        .put(flag(t.transport))
        .put(flag(t.auxiliaryUnit))
        .put(flag(t.productiveUnit))
        // Cut or filled to its seven positions, so it never stops the line
        // and never enters a refusal.
        .right(t.password, u' ')
        .done();
}

QString dmeRevenuesRecord(const DmeContext& c, DmeTable& t)
{
    const DmeFigures& f = c.figures;
    const DmeRevenues& r = f.revenues;
    t[0][1] = r.perServico2;
    t[1][1] = r.mercadoria;
    t[2][1] = c.withService ? r.combustivel + r.materiaPrima : Currency();
    t[3][1] = r.servico1;
    t[4][1] = r.irrf;
    // Rows 5 and 6 hold exits only while this line is built; dmeMovementsRecord() then puts
    // entries in them. This line must therefore be finished before that method runs.
    t[5][1] = f.acfOf(kExits, "03", 1);
    t[6][1] = f.acfOf(kExits, "03", 2);
    declarations::FixedLine line = Prefixed(c, r02);
    for (int column : {1, 2})
        for (int row : {0, 5, 2, 4, 6}) line.money(t[row][column]);
    return line.left(c.branch.activity.trimmed(), u'0').done();
}

QString dmeMovementsRecord(const DmeContext& c, DmeTable& t)
{
    const DmeFigures& f = c.figures;
    t[5][1] = f.acfOf(kEntries, "03", 1);
    t[6][1] = f.acfOf(kEntries, "03", 2);
    // Exits of class 06 are taken off the entries of the same region: entries of 1000.00 with such
    // exits of 150.00 give 850.00.
    t[7][1] = f.acfOf(kEntries, "00", 1) - f.acfOf(kExits, "06", 1);
    t[8][1] = f.acfOf(kEntries, "00", 2) - f.acfOf(kExits, "06", 2);
    t[9][1] = f.acfOf(kEntries, "00", 4) - f.acfOf(kExits, "06", 4);
    // Without services the field keeps its place on the line with a zero amount.
    t[10][1] = c.withService ? f.acfOf(kEntries, "07", 3) : Currency();
    t[11][1] = f.acfOf(kEntries, "0102040508091011", 3);
    sumColumns(t);
    declarations::FixedLine line = Prefixed(c, r03);
    for (int column : {1, 2})
        for (int row : {7, 5, 8, 6, 9, 10, 11}) line.money(t[row][column]);
    return line.done();
}

QString dmeClassesRecord(const DmeContext& c, DmeTable& t)
{
    t[12][1] = c.figures.acfOf(kEntries, "01", 3);
    t[13][1] = c.figures.acfOf(kEntries, "02", 3);
    declarations::FixedLine line = Prefixed(c, r04);
    // Rows 14 and 15 are given no amount by these builders, so they are written as the zeros left
    // by clearFilled().
    for (int column : {1, 2})
        for (int row : {12, 13, 14, 15}) line.money(t[row][column]);
    // The period always opens on 1 January: for March 2024 the dates are 01012024 and 31032024.
    return line.put(ddmmyyyy(QDate(c.month.year(), 1, 1)))
        .money(c.typed.openingCash)
        .put(ddmmyyyy(dmeMonthEnd(c.month)))
        .money(c.typed.closingCash)
        .done();
}

QString dmeFixedRecord(const DmeContext& c)
{
    return Prefixed(c, r05)
        .put(QStringLiteral("00"))
        .put(QStringLiteral("00000000"))
        .money(Currency())
        .number(3)
        .done();
}

QStringList dmeByMunicipality(const DmeContext& c)
{
    QStringList lines;
    // Records 30 and 31 exist only for a branch whose transport flag is "S"; otherwise the block
    // ends with record 05.
    if (flag(c.typed.transport) != u'S') return lines;
    const auto side = [&](const FixedRecord& r, const char* kind, const std::vector<DmeDocument>& documents) {
        // One line per state code, in the order of the codes; a document of
        // a person outside the state or without a municipality has none.
        std::map<QString, Currency> sums;
        for (const DmeDocument& d : documents) {
            if (d.municipality == 0 || d.uf.trimmed() != QLatin1String(kHomeState)) continue;
            // A scratch line is brought up to the municipality field only to obtain the code's
            // text, then dropped. Summing by that text joins municipalities that share a code:
            // 100.00 and 50.00 give one line of 150.00.
            const QString code = Prefixed(c, r).put(QString::fromLatin1(kind)).stateCodeText(
                c.stateCodes, d.municipality, QStringLiteral("de um documento"));
            sums[code] += d.value;
        }
        for (const auto& [code, sum] : sums)
            lines << Prefixed(c, r).put(QString::fromLatin1(kind)).put(code).money(sum).done();
    };
    side(r30, "E", c.figures.entries);
    side(r31, "S", c.figures.exits);
    return lines;
}

QString dmeTrailer(int blocks)
{
    // Carries no branch label, since it counts the blocks and belongs to none of them.
    return declarations::FixedLine(r99, QStringLiteral("DME")).number(blocks).done();
}

QStringList composeDmeBlock(const DmeContext& c, DmeTable& t)
{
    // The table may still hold an earlier block's amounts, and column 2 is written by none of the
    // builders, so it must be cleared before they run.
    clearFilled(t);
    QStringList lines;
    // The << operands are evaluated from left to right, which the builders sharing t rely on.
    lines << dmeHeader(c) << dmeIdentification(c) << dmeRevenuesRecord(c, t) << dmeMovementsRecord(c, t)
          << dmeClassesRecord(c, t) << dmeFixedRecord(c) << dmeByMunicipality(c);
    // Totals again because the class rows 12 and 13 are filled after the sum made in
    // dmeMovementsRecord().
    sumColumns(t);
    return lines;
}

}  // namespace fiscal::dme
