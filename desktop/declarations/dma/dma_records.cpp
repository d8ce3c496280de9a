#include "dma/dma_records.h"

#include "utils/sys_utils.h"

#include <array>

namespace fiscal::dma {

using core::MovementTotals;
using core::ZeroPadNumber;

namespace {

// ---- Layouts ----------------------------------------------------------------

#define DMA_PREFIX {"Tipo", 1, 2}, {"Ano", 3, 4}, {"Mês", 7, 2}, {"Inscrição Estadual", 9, 9}

constexpr std::array<DmaField, 8> k00{{
    {"Tipo", 1, 2},
    {"Declaração", 3, 5},
    {"Original", 8, 1},
    {"CPF do contador", 9, 11},
    {"Nome do contador", 20, 35},
    {"Layout", 55, 4},
    {"Brancos", 59, 12},
    {"Versão", 71, 4},
}};

constexpr std::array<DmaField, 14> k01{{
    DMA_PREFIX,
    {"Retificadora", 18, 1},
    {"Baixa", 19, 1},
    {"Inscrição única", 20, 1},
    {"Mudança", 21, 1},
    {"Data do balanço", 22, 8},
    {"Razão social", 30, 50},
    {"Município", 80, 5},
    {"Atividade estadual", 85, 7},
    {"INFAZ", 92, 2},
    {"Indicador", 94, 1},
}};

constexpr std::array<DmaField, 10> k08{{
    DMA_PREFIX,
    {"UF", 18, 2},
    {"Valor contábil", 20, 12},
    {"Base de cálculo", 32, 12},
    {"Outras", 44, 12},
    {"Substituição de energia", 56, 12},
    {"Substituição de outros", 68, 12},
}};

constexpr std::array<DmaField, 11> k09{{
    DMA_PREFIX,
    {"UF", 18, 2},
    {"Valor contábil de não contribuintes", 20, 12},
    {"Valor contábil de contribuintes", 32, 12},
    {"Base de cálculo de não contribuintes", 44, 12},
    {"Base de cálculo de contribuintes", 56, 12},
    {"Outras", 68, 12},
    {"Substituição de outros", 80, 12},
}};

constexpr std::array<DmaField, 11> kGroup{{
    DMA_PREFIX,
    {"Entrada/Saída", 18, 1},
    {"Região", 19, 1},
    {"Grupo", 20, 2},
    {"Valor contábil", 22, 12},
    {"Base de cálculo", 34, 12},
    {"Isentas", 46, 12},
    {"Outras", 58, 12},
}};

constexpr std::array<DmaField, 10> kGroupTotal{{
    DMA_PREFIX,
    {"Entrada/Saída", 18, 1},
    {"Total", 19, 3},
    {"Valor contábil", 22, 12},
    {"Base de cálculo", 34, 12},
    {"Isentas", 46, 12},
    {"Outras", 58, 12},
}};

constexpr std::array<DmaField, 10> k12{{
    DMA_PREFIX,
    {"Inicial/Final", 18, 1},
    {"Tipo de estoque", 19, 2},
    {"Tributadas", 21, 12},
    {"Isentas", 33, 12},
    {"Outras", 45, 12},
    {"Total", 57, 12},
}};

constexpr std::array<DmaField, 12> k13{{
    DMA_PREFIX,
    {"Entrada/Saída", 18, 1},
    {"Classe 01", 19, 12},
    {"Classe 02", 31, 12},
    {"Classe 04", 43, 12},
    {"Classe 05", 55, 12},
    {"Classe 10", 67, 12},
    {"Classe 11", 79, 12},
    {"Total", 91, 12},
}};

constexpr std::array<DmaField, 11> k14{{
    DMA_PREFIX,
    {"Débito do imposto", 18, 12},
    {"Outros débitos", 30, 12},
    {"Estorno de crédito", 42, 12},
    {"Crédito do imposto", 54, 12},
    {"Outros créditos", 66, 12},
    {"Estorno de débito", 78, 12},
    {"Saldo anterior da diferença de alíquota", 90, 12},
}};

constexpr std::array<DmaField, 11> k15{{
    DMA_PREFIX,
    {"Zeros", 18, 12},
    {"Diferença de alíquota", 30, 12},
    {"Total dos débitos", 42, 12},
    {"Total dos créditos", 54, 12},
    {"Saldo devedor", 66, 12},
    {"Saldo credor", 78, 12},
    {"Diferença de alíquota a recolher", 90, 12},
}};

constexpr std::array<DmaField, 10> k16{{
    DMA_PREFIX,
    {"Substituição nas entradas", 18, 12},
    {"Substituição nas saídas", 30, 12},
    {"Importação", 42, 12},
    {"Importação das classes 01, 02, 04 e 05", 54, 12},
    {"Diferimento", 66, 12},
    {"Imposto apurado", 78, 12},
}};

constexpr std::array<DmaField, 12> k17{{
    DMA_PREFIX,
    {"Empregados", 18, 6},
    {"Consumo de energia (kWh)", 24, 7},
    {"Imposto do tipo 04", 31, 11},
    {"Classes 01 e 04 do Sul e Sudeste", 42, 12},
    {"Classes 01 e 04 do Norte, Nordeste e Centro-Oeste", 54, 12},
    {"Classes 01 e 04 do estado e do exterior", 66, 12},
    {"Classes 02 e 05 do Sul e Sudeste", 78, 12},
    {"Classes 02 e 05 do Norte, Nordeste e Centro-Oeste", 90, 12},
}};

constexpr std::array<DmaField, 11> k18{{
    DMA_PREFIX,
    {"Classes 02 e 05 do estado e do exterior", 18, 12},
    {"Saldo anterior de exportação", 30, 12},
    {"Exportação direta", 42, 12},
    {"Exportação indireta", 54, 12},
    {"ICMS pago na exportação", 66, 12},
    {"Transferido a filial", 78, 12},
    {"Transferido a terceiros", 90, 12},
}};

constexpr std::array<DmaField, 11> k19{{
    DMA_PREFIX,
    {"Importação do exterior", 18, 12},
    {"Denúncia espontânea", 30, 12},
    {"Auto de infração", 42, 12},
    {"Saldo anterior de outros", 54, 12},
    {"Diferimento de outros", 66, 12},
    {"Isenção de outros", 78, 12},
    {"Redução de base de outros", 90, 12},
}};

constexpr std::array<DmaField, 10> k20{{
    DMA_PREFIX,
    {"Outros", 18, 12},
    {"ICMS pago de outros", 30, 12},
    {"Importação do exterior de outros", 42, 12},
    {"Denúncia espontânea de outros", 54, 12},
    {"Auto de infração de outros", 66, 12},
    {"Transferido de outros", 78, 12},
}};

constexpr std::array<DmaField, 10> k21{{
    DMA_PREFIX,
    {"CRC", 18, 7},
    {"UF do CRC", 25, 2},
    {"Nome do contador", 27, 35},
    {"Tipo", 62, 3},
    {"Endereço", 65, 30},
    {"UF", 95, 2},
}};

constexpr std::array<DmaField, 10> k22{{
    DMA_PREFIX,
    {"Bairro", 18, 16},
    {"Número", 34, 9},
    {"Telefone", 43, 16},
    {"CEP", 59, 8},
    {"Município", 67, 5},
    {"Nome do município", 72, 30},
}};

constexpr std::array<DmaField, 9> kMunicipal{{
    DMA_PREFIX,
    {"Entrada/Saída", 18, 1},
    {"Município", 19, 5},
    {"Base de cálculo", 24, 12},
    {"Isentas", 36, 12},
    {"Outras", 48, 12},
}};

constexpr std::array<DmaField, 7> kClass11{{
    DMA_PREFIX,
    {"Base de cálculo", 18, 12},
    {"Isentas", 30, 12},
    {"Outras", 42, 12},
}};

constexpr std::array<DmaField, 2> k99{{
    {"Tipo", 1, 2},
    {"Quantidade de declarações", 3, 5},
}};

#undef DMA_PREFIX

const DmaRecord r00{"00", 74, k00};
const DmaRecord r01{"01", 94, k01};
const DmaRecord r08{"08", 79, k08};
const DmaRecord r09{"09", 91, k09};
const DmaRecord r10{"10", 69, kGroup};
const DmaRecord r10Total{"10", 69, kGroupTotal};
const DmaRecord r11{"11", 69, kGroup};
const DmaRecord r11Total{"11", 69, kGroupTotal};
const DmaRecord r12{"12", 68, k12};
const DmaRecord r13{"13", 102, k13};
const DmaRecord r14{"14", 101, k14};
const DmaRecord r15{"15", 101, k15};
const DmaRecord r16{"16", 89, k16};
const DmaRecord r17{"17", 101, k17};
const DmaRecord r18{"18", 101, k18};
const DmaRecord r19{"19", 101, k19};
const DmaRecord r20{"20", 89, k20};
const DmaRecord r21{"21", 96, k21};
const DmaRecord r22{"22", 101, k22};
const DmaRecord r30{"30", 59, kMunicipal};
const DmaRecord r31{"31", 59, kMunicipal};
const DmaRecord r40{"40", 53, kClass11};
const DmaRecord r50{"50", 53, kClass11};
const DmaRecord r60{"60", 53, kClass11};
const DmaRecord r66{"66", 53, kClass11};
const DmaRecord r77{"77", 53, kClass11};
const DmaRecord r88{"88", 53, kClass11};
const DmaRecord r99{"99", 7, k99};

const std::array<const DmaRecord*, 28> kAll{&r00, &r01, &r08, &r09, &r10, &r10Total, &r11, &r11Total, &r12, &r13,
                                            &r14, &r15, &r16, &r17, &r18, &r19, &r20, &r21, &r22, &r30,
                                            &r31, &r40, &r50, &r60, &r66, &r77, &r88, &r99};

// ---- Fiscal-class groups of records 10 and 11 --------------------------------

// The group of a class in each region column (in-state, other states,
// abroad); 0: the class is not read for that record.
struct ClassGroups {
    const char* klass;
    std::array<int, 3> entries;
    std::array<int, 3> exits;
};

constexpr std::array<ClassGroups, 12> kClassGroups{{
    {"00", {1, 1, 1}, {1, 1, 1}},
    {"01", {7, 7, 4}, {7, 7, 7}},
    {"02", {8, 8, 5}, {0, 0, 0}},
    {"03", {2, 2, 2}, {2, 2, 2}},
    {"04", {7, 7, 7}, {7, 7, 7}},
    {"05", {8, 8, 8}, {7, 7, 7}},
    {"06", {3, 3, 2}, {3, 3, 2}},
    {"07", {6, 6, 6}, {6, 6, 6}},
    {"08", {4, 4, 4}, {4, 4, 4}},
    {"09", {5, 5, 3}, {5, 5, 3}},
    {"10", {9, 9, 9}, {7, 7, 7}},
    {"11", {9, 9, 6}, {7, 7, 4}},
}};

constexpr std::array<unsigned, 3> kRegionColumns{core::RegionEstado, core::RegionForaEstado, core::RegionExterior};
constexpr unsigned kMainRegions = core::RegionEstado | core::RegionForaEstado | core::RegionExterior;

// ---- Line building -----------------------------------------------------------

QString branchLabel(const DmaContext& c)
{
    return QStringLiteral("DMA da empresa [ (%1,%2) - %3 ]").arg(c.branch.company).arg(c.branch.branch).arg(c.branch.name);
}

// A line of the branch's block; its refusals name the branch.
declarations::FixedLine Line(const DmaContext& c, const DmaRecord& r)
{
    return declarations::FixedLine(r, branchLabel(c));
}

QString flag(const QString& stored)
{
    const QString t = stored.trimmed();
    return t.isEmpty() ? QStringLiteral("N") : t.left(1);
}

bool anyAbove(std::initializer_list<Currency> values)
{
    for (Currency v : values)
        if (v > Currency()) return true;
    return false;
}

// The sums of the state lines; the "ZZ" line carries nothing else.
struct StateSums {
    Currency contabilContrib, contabilNContrib, baseContrib, baseNContrib, outrasContrib, outrasNContrib;
    Currency substEnergia, substOutros;
    void add(const DmaStateRow& r)
    {
        contabilContrib += r.contabilContrib;
        contabilNContrib += r.contabilNContrib;
        baseContrib += r.baseContrib;
        baseNContrib += r.baseNContrib;
        outrasContrib += r.outrasContrib;
        outrasNContrib += r.outrasNContrib;
        substEnergia += r.substEnergia;
        substOutros += r.substOutros;
    }
};

template <typename Write>
QStringList byState(const DmaContext& c, const std::vector<DmaStateRow>& rows, Write write)
{
    QStringList lines;
    StateSums sums;
    for (const DmaStateRow& r : rows) {
        if (r.uf.trimmed() == QLatin1String("EX")) continue;  // abroad has no state line
        lines << write(r.uf.trimmed(), r);
        sums.add(r);
    }
    if (!lines.isEmpty()) {
        DmaStateRow total;
        total.contabilContrib = sums.contabilContrib;
        total.contabilNContrib = sums.contabilNContrib;
        total.baseContrib = sums.baseContrib;
        total.baseNContrib = sums.baseNContrib;
        total.outrasContrib = sums.outrasContrib;
        total.outrasNContrib = sums.outrasNContrib;
        total.substEnergia = sums.substEnergia;
        total.substOutros = sums.substOutros;
        lines << write(QStringLiteral("ZZ"), total);
    }
    return lines;
}

QStringList byGroup(const DmaContext& c, int movement)
{
    const bool entries = movement == 0;
    const DmaRecord& group = entries ? r10 : r11;
    const DmaRecord& total = entries ? r10Total : r11Total;
    const QString side = entries ? QStringLiteral("E") : QStringLiteral("S");
    const int groups = entries ? 9 : 7;
    QStringList lines;
    MovementTotals all;
    for (int column = 0; column < 3; ++column) {
        std::array<MovementTotals, 10> sums{};
        for (const ClassGroups& g : kClassGroups) {
            const int target = (entries ? g.entries : g.exits)[column];
            if (target == 0) continue;
            const MovementTotals t = c.figures.acfOf(movement, g.klass, kRegionColumns[column]);
            MovementTotals& s = sums[target];
            s.contabil += t.contabil;
            s.base += t.base;
            s.isentas += t.isentas;
            s.outras += t.outras;
            all.contabil += t.contabil;
            all.base += t.base;
            all.isentas += t.isentas;
            all.outras += t.outras;
            all.imposto += t.imposto;
        }
        for (int g = 1; g <= groups; ++g) {
            const MovementTotals& s = sums[g];
            if (!anyAbove({s.contabil, s.base, s.isentas, s.outras})) continue;
            lines << Line(c, group)
                         .prefix(c.month, true, c.branch.registration)
                         .put(side)
                         .put(QString::number(column))
                         .number(g)
                         .money(s.contabil)
                         .money(s.base)
                         .money(s.isentas)
                         .money(s.outras)
                         .done();
        }
    }
    lines << Line(c, total)
                 .prefix(c.month, true, c.branch.registration)
                 .put(side)
                 .put(QStringLiteral("999"))
                 .money(all.contabil)
                 .money(all.base)
                 .money(all.isentas)
                 .money(all.outras)
                 .done();
    return lines;
}

QStringList stock(const DmaContext& c, const DmaStock& s, const QString& which)
{
    bool any = false;
    for (const auto& kind : s.amounts)
        for (Currency v : kind) any = any || v > Currency();
    QStringList lines;
    if (!any) return lines;
    for (int k = 0; k < 7; ++k) {
        const auto& a = s.amounts[k];
        lines << Line(c, r12)
                     .prefix(c.month, true, c.branch.registration)
                     .put(which)
                     .number(k + 1)
                     .money(a[0])
                     .money(a[1])
                     .money(a[2])
                     .money(a[0] + a[1] + a[2])
                     .done();
    }
    return lines;
}

// The figures of records 14 and 15, in the order the assessment reads them.
struct Assessment {
    Currency d, outroDebito, td, c, tc, sd, da;
};

Assessment assessment(const DmaContext& c)
{
    const DmaFigures& f = c.figures;
    Assessment a;
    a.d = f.icmsExits;
    a.outroDebito = f.outros.outroDebito;
    a.td = a.d + f.outros.outroDebito + f.outros.estornoCredito;
    // The rate difference is declared on its own: it leaves the other
    // debits, while the total of the debits keeps it.
    if (a.outroDebito > Currency() && f.difAliquota.valor > Currency()) a.outroDebito -= f.difAliquota.valor;
    a.c = f.icmsEntries;
    // The previous balance is always the ICMS one, whichever balance was
    // read last.
    a.tc = f.icms.saldoAnterior + a.c + f.outros.outroCredito + f.outros.estornoDebito;
    a.sd = f.difAliquota.saldoAnterior;
    a.da = f.difAliquota.valor;
    return a;
}

struct MunicipalSums {
    Currency base, exempt, other;
};

QStringList municipal(const DmaContext& c, const DmaRecord& record, const std::vector<DmaMunicipalRow>& rows,
                      bool exits)
{
    // One line per municipality code: a row without a municipality, and a
    // person of another state (whose municipality has no code of this
    // state), counts for the branch's own municipality; two registry ids of
    // one municipality share its line.
    std::map<QString, MunicipalSums> sums;
    for (const DmaMunicipalRow& r : rows) {
        int m = r.municipality;
        if (m <= 0 || r.uf.trimmed() != QLatin1String(kHomeState)) m = c.branch.municipality;
        const QString whose = m == c.branch.municipality ? QStringLiteral("do estabelecimento")
                                                         : (exits ? QStringLiteral("das saídas")
                                                                  : QStringLiteral("das entradas"));
        declarations::FixedLine head = Line(c, record);
        head.prefix(c.month, true, c.branch.registration).put(exits ? QStringLiteral("S") : QStringLiteral("E"));
        const QString code = head.stateCodeText(c.stateCodes, m, whose);
        MunicipalSums& s = sums[code];
        s.base += r.base;
        s.exempt += r.exempt;
        s.other += r.other;
    }
    QStringList lines;
    const QString side = exits ? QStringLiteral("S") : QStringLiteral("E");
    for (const auto& [code, s] : sums)
        lines << Line(c, record)
                     .prefix(c.month, true, c.branch.registration)
                     .put(side)
                     .put(code)
                     .money(s.base)
                     .money(s.exempt)
                     .money(s.other)
                     .done();
    return lines;
}

}  // namespace

// ---- Layout lookup -------------------------------------------------------------

const DmaRecord* dmaRecord(const QString& code)
{
    for (const DmaRecord* r : kAll)
        if (code == QLatin1String(r->code)) return r;
    return nullptr;
}

std::span<const DmaRecord* const> dmaRecords()
{
    return kAll;
}

std::vector<DmaAcfKey> dmaAcfKeys()
{
    std::vector<DmaAcfKey> keys;
    for (int movement = 0; movement < 2; ++movement)
        for (unsigned region : kRegionColumns)
            for (const ClassGroups& g : kClassGroups)
                if ((movement == 0 ? g.entries : g.exits)[0] != 0)
                    keys.push_back({movement, QString::fromLatin1(g.klass), region});
    for (const char* k : {"01", "02", "04", "05", "10", "11"}) keys.push_back({0, QString::fromLatin1(k), kMainRegions});
    for (const char* k : {"10", "11"}) keys.push_back({1, QString::fromLatin1(k), kMainRegions});
    keys.push_back({0, QStringLiteral("00"), core::RegionExterior});
    keys.push_back({0, QStringLiteral("01020405"), core::RegionExterior});
    for (unsigned region : {core::RegionSulSudeste, core::RegionNorteCentroOeste, core::RegionEstadoExterior})
        keys.push_back({0, QStringLiteral("0104"), region});
    for (unsigned region : {core::RegionSulSudeste, core::RegionNorteCentroOeste, core::RegionEstadoExterior})
        keys.push_back({0, QStringLiteral("0205"), region});
    return keys;
}

MovementTotals DmaFigures::acfOf(int movement, const char* classes, unsigned regions) const
{
    const auto it = acf.find(DmaAcfKey{movement, QString::fromLatin1(classes), regions});
    return it == acf.end() ? MovementTotals{} : it->second;
}

// ---- Records ---------------------------------------------------------------------

QString dmaHeader(const DmaContext& c)
{
    return Line(c, r00)
        .put(QStringLiteral("DMA  "))
        .put(QStringLiteral("O"))
        .left(c.accountant.cpf.trimmed(), u'0')
        .right(c.accountant.name.trimmed(), u' ')
        .number(c.typed.layout)
        .put(core::Spaces(12))
        .put(QStringLiteral("510w"))
        .done();
}

QString dmaIdentification(const DmaContext& c)
{
    if (!c.typed.balance.isValid())
        throw DmaError(QStringLiteral("%1: registro 01, campo \"Data do balanço\": a data não foi informada.")
                           .arg(branchLabel(c)));
    return Line(c, r01)
        .prefix(c.month, true, c.branch.registration)
        .put(flag(c.typed.rectifying))
        .put(flag(c.typed.closing))
        .put(flag(c.typed.singleRegistration))
        .put(flag(c.typed.change))
        .put(c.typed.balance.toString(QStringLiteral("ddMMyyyy")))
        .right(c.branch.name, u' ')
        .stateCode(c.stateCodes, c.branch.municipality, QStringLiteral("do estabelecimento"))
        .left(c.branch.activity.trimmed(), u'0')
        .left(QString::number(c.branch.infaz).right(2), u'0')
        .put(QStringLiteral("N"))
        .done();
}

QStringList dmaEntriesByState(const DmaContext& c)
{
    return byState(c, c.figures.entriesByState, [&c](const QString& uf, const DmaStateRow& r) {
        return Line(c, r08)
            .prefix(c.month, true, c.branch.registration)
            .put(uf)
            .money(r.contabilContrib + r.contabilNContrib)
            .money(r.baseContrib + r.baseNContrib)
            .money(r.outrasContrib + r.outrasNContrib)
            .money(r.substEnergia)
            .money(r.substOutros)
            .done();
    });
}

QStringList dmaExitsByState(const DmaContext& c)
{
    return byState(c, c.figures.exitsByState, [&c](const QString& uf, const DmaStateRow& r) {
        return Line(c, r09)
            .prefix(c.month, true, c.branch.registration)
            .put(uf)
            .money(r.contabilNContrib)
            .money(r.contabilContrib)
            .money(r.baseNContrib)
            .money(r.baseContrib)
            .money(r.outrasContrib + r.outrasNContrib)
            .money(r.substOutros)
            .done();
    });
}

QStringList dmaEntriesByGroup(const DmaContext& c)
{
    return byGroup(c, 0);
}

QStringList dmaExitsByGroup(const DmaContext& c)
{
    return byGroup(c, 1);
}

QStringList dmaStocks(const DmaContext& c)
{
    return stock(c, c.opening, QStringLiteral("I")) + stock(c, c.closing, QStringLiteral("F"));
}

QStringList dmaRecord13(const DmaContext& c)
{
    const DmaFigures& f = c.figures;
    const auto all = [&f](int m, const char* k) {
        const MovementTotals t = f.acfOf(m, k, kMainRegions);
        return t.base + t.isentas + t.outras;
    };
    const auto free = [&f](int m, const char* k) {
        const MovementTotals t = f.acfOf(m, k, kMainRegions);
        return t.isentas + t.outras;
    };
    const std::array<Currency, 6> e{all(0, "01"), free(0, "02"), all(0, "04"), free(0, "05"), free(0, "10"),
                                    free(0, "11")};
    const std::array<Currency, 6> s{Currency(), Currency(), Currency(), Currency(), free(1, "10"), free(1, "11")};
    QStringList lines;
    for (const auto& [side, v] : {std::pair{"E", e}, std::pair{"S", s}}) {
        declarations::FixedLine l = Line(c, r13);
        l.prefix(c.month, true, c.branch.registration).put(QString::fromLatin1(side));
        Currency sum;
        for (Currency x : v) {
            l.money(x);
            sum += x;
        }
        lines << l.money(sum).done();
    }
    return lines;
}

QString dmaRecord14(const DmaContext& c)
{
    const Assessment a = assessment(c);
    return Line(c, r14)
        .prefix(c.month, true, c.branch.registration)
        .money(a.d)
        .money(a.outroDebito)
        .money(c.figures.outros.estornoCredito)
        .money(a.c)
        .money(c.figures.outros.outroCredito)
        .money(c.figures.outros.estornoDebito)
        .money(a.sd)
        .done();
}

QString dmaRecord15(const DmaContext& c)
{
    const Assessment a = assessment(c);
    const Currency balance = a.td - a.tc;
    return Line(c, r15)
        .prefix(c.month, true, c.branch.registration)
        .money(Currency())
        .money(a.da)
        .money(a.td)
        .money(a.tc)
        .money(balance.isNegative() ? Currency() : balance)
        .money(c.figures.icms.saldo)
        .money(a.da > Currency() ? a.da : Currency())
        .done();
}

QString dmaRecord16(const DmaContext& c)
{
    const DmaFigures& f = c.figures;
    return Line(c, r16)
        .prefix(c.month, true, c.branch.registration)
        .money(f.substEntries)
        .money(f.substExits)
        .money(f.acfOf(0, "00", core::RegionExterior).imposto)
        .money(f.acfOf(0, "01020405", core::RegionExterior).imposto)
        .money(c.typed.diferimento)
        .money(f.icms.valor)
        .done();
}

QString dmaRecord17(const DmaContext& c)
{
    const DmaFigures& f = c.figures;
    return Line(c, r17)
        .prefix(c.month, true, c.branch.registration)
        .number(c.typed.employees)
        .number(c.typed.kwh)
        .money(f.tax04.valor)
        .money(f.acfOf(0, "0104", core::RegionSulSudeste).imposto)
        .money(f.acfOf(0, "0104", core::RegionNorteCentroOeste).imposto)
        .money(f.acfOf(0, "0104", core::RegionEstadoExterior).imposto)
        .money(f.acfOf(0, "0205", core::RegionSulSudeste).imposto)
        .money(f.acfOf(0, "0205", core::RegionNorteCentroOeste).imposto)
        .done();
}

QString dmaRecord18(const DmaContext& c)
{
    const DmaTyped& t = c.typed;
    return Line(c, r18)
        .prefix(c.month, true, c.branch.registration)
        .money(c.figures.acfOf(0, "0205", core::RegionEstadoExterior).imposto)
        .money(t.sdAntExportacao)
        .money(t.exportaDireta)
        .money(t.exportaIndireta)
        .money(t.pagIcmsExporta)
        .money(t.exportaTransFilial)
        .money(t.exportaTransTerceiro)
        .done();
}

QString dmaRecord19(const DmaContext& c)
{
    const DmaTyped& t = c.typed;
    return Line(c, r19)
        .prefix(c.month, true, c.branch.registration)
        .money(t.exportaImportExterior)
        .money(t.exportaDenuncEsp)
        .money(t.exportaAutuaFiscal)
        .money(t.sdAntOutros)
        .money(t.deferimentoOutros)
        .money(t.isencaoOutros)
        .money(t.reduzBaseOutros)
        .done();
}

QString dmaRecord20(const DmaContext& c)
{
    const DmaTyped& t = c.typed;
    return Line(c, r20)
        .prefix(c.month, true, c.branch.registration)
        .money(t.outrosOutros)
        .money(t.pagIcmsOutros)
        .money(t.importExteriorOutros)
        .money(t.denunEspotOutros)
        .money(t.autuaFiscalOutros)
        .money(t.transferidoOutros)
        .done();
}

QString dmaRecord21(const DmaContext& c)
{
    const DmaAccountant& a = c.accountant;
    return Line(c, r21)
        .prefix(c.month, true, c.branch.registration)
        .left(a.crc.trimmed(), u'0')
        .left(a.uf.trimmed(), u' ')
        .right(a.name.trimmed(), u' ')
        .put(QStringLiteral("R  "))
        .right(a.address.trimmed(), u' ')
        .right(a.uf.trimmed(), u' ')
        .done();
}

QString dmaRecord22(const DmaContext& c)
{
    const DmaAccountant& a = c.accountant;
    return Line(c, r22)
        .prefix(c.month, true, c.branch.registration)
        .right(a.district.trimmed(), u' ')
        .left(a.number.trimmed(), u'0')
        .right(a.phone.trimmed(), u'0')
        .left(a.cep.trimmed(), u' ')
        .stateCode(c.stateCodes, a.municipality, QStringLiteral("do contador %1").arg(a.name.trimmed()))
        .right(a.municipalityName.trimmed(), u' ')
        .done();
}

bool dmaHasMunicipalRecords(const QString& activity)
{
    const QString a = activity.trimmed();
    for (const char* p : {"60", "61", "62", "642"})
        if (a.startsWith(QLatin1String(p))) return true;
    return false;
}

QStringList dmaByMunicipality(const DmaContext& c)
{
    if (!dmaHasMunicipalRecords(c.branch.activity)) return {};
    return municipal(c, r30, c.figures.entriesByMunicipality, false) +
           municipal(c, r31, c.figures.exitsByMunicipality, true);
}

QStringList dmaClass11(const DmaContext& c)
{
    const struct {
        const DmaRecord* record;
        int movement;
        unsigned region;
    } kinds[] = {{&r40, 0, core::RegionEstado}, {&r50, 0, core::RegionForaEstado}, {&r60, 0, core::RegionExterior},
                 {&r66, 1, core::RegionEstado}, {&r77, 1, core::RegionForaEstado}, {&r88, 1, core::RegionExterior}};
    QStringList lines;
    for (const auto& k : kinds) {
        const MovementTotals t = c.figures.acfOf(k.movement, "11", k.region);
        if (!anyAbove({t.base, t.isentas, t.outras})) continue;
        lines << Line(c, *k.record).prefix(c.month, true, c.branch.registration).money(t.base).money(t.isentas).money(t.outras).done();
    }
    return lines;
}

QString dmaTrailer(int blocks)
{
    if (blocks < 0 || blocks > 99999)
        throw DmaError(QStringLiteral("O número de declarações (%1) não cabe no registro 99.").arg(blocks));
    return QStringLiteral("99") + ZeroPadNumber(blocks, 5);
}

QStringList composeDmaBlock(const DmaContext& c)
{
    QStringList block;
    block << dmaHeader(c) << dmaIdentification(c);
    block << dmaEntriesByState(c) << dmaExitsByState(c);
    block << dmaEntriesByGroup(c) << dmaExitsByGroup(c);
    block << dmaStocks(c) << dmaRecord13(c);
    block << dmaRecord14(c) << dmaRecord15(c) << dmaRecord16(c) << dmaRecord17(c) << dmaRecord18(c)
          << dmaRecord19(c) << dmaRecord20(c) << dmaRecord21(c) << dmaRecord22(c);
    block << dmaByMunicipality(c) << dmaClass11(c);
    return block;
}

}  // namespace fiscal::dma
