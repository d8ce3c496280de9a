/*
 * Keeps a year's tree of months, taxes and sub-periods, and lets one sub-period's adjustments and
 * one month's deductions be edited and saved. The constructor reads the taxes, builds the tree and
 * then sets its icons, in that order, because the icons are written into existing month nodes.
 * CarregaSelecao saves what is pending before it loads the new node into row_ and deducoes_. Edits
 * made through setField only mark the row; Post sends it to the stored procedure SP_OUTRO_DEB_CRE.
 * Deductions are written one at a time to ABATIMENTO, and the list is read again after each write
 * to the table.
 */
#include "assessment/estorno.h"

#include "utils/sys_format.h"

#include <QSet>

namespace fiscal::assessment {

using db::Row;
using db::Value;

namespace {

const char* const kGroups[] = {"CREDITO", "ESTORNO_DEBITO", "DEBITO", "ESTORNO_CREDITO"};
// Only taxes whose trimmed IM_TIPO is one of these codes get into the tree.
const char* const kKinds[] = {"02", "00", "12", "03", "04"};

QString kvigora(const Value& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The locate procedure's outputs carry an "R" before the column's name.
Value outputOf(const Row& r, const QString& field)
{
    // For DC_DESC_CREDITO1 this looks up RDC_DESC_CREDITO1; a missing column gives a null value,
    // not an error.
    const int i = r.indexOf(QLatin1Char('R') + field);
    return i < 0 ? Value() : r.at(i);
}

}  // namespace

// Builds the names once: two prefixes, four groups and three numbers give 24, from
// DC_DESC_CREDITO1 to DC_ESP_DESC_ESTORNO_CREDITO3. The order decides how CarregaSelecao lays out
// row_.
const QStringList& TDlgEstorno::descFields()
{
    static const QStringList names = [] {
        QStringList out;
        for (const char* esp : {"", "ESP_"})
            for (const char* g : kGroups)
                for (int n = 1; n <= 3; ++n)
                    out << QStringLiteral("DC_%1DESC_%2%3").arg(QLatin1String(esp), QLatin1String(g)).arg(n);
        return out;
    }();
    return names;
}

QString TDlgEstorno::valueFieldOf(const QString& descField)
{
    // DC_ESP_DESC_DEBITO2 becomes DC_ESP_VAL_DEBITO2, so descriptions and values pair up by name
    // alone.
    return QString(descField).replace(QStringLiteral("DESC_"), QStringLiteral("VAL_"));
}

QString TDlgEstorno::periodoCaption(const QString& periodo)
{
    // "2 " gives the caption for 2, while "0", "5" or plain text gives an empty string.
    // PostDeducao relies on that empty result to reject a period.
    const int n = periodo.trimmed().toInt();
    return n >= 1 && n <= 4 ? QStringLiteral("%1º Período").arg(n) : QString();
}

TDlgEstorno::TDlgEstorno(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int month)
    : fiscal_(fiscal), company_(company), branch_(branch), year_(year), month_(month)
{
    db::Connection& c = fiscal_.database();
    {
        db::ScopedTransaction tx(c);
        for (const Row& r : c.selectAll(
                 QStringLiteral("select ID_IMPOSTO, IM_DESCRICAO from IMPOSTO order by IM_DESCRICAO, ID_IMPOSTO")))
            impostos_.emplace_back(r.at(0).toInt(), r.at(1).toString());
        tx.commit();
    }
    CarregaMeses();
    AtualizaIcones();
}

int TDlgEstorno::MesPorNome(const QString& name)
{
    const QStringList names = core::MonthCaptions();
    const int i = names.indexOf(name);
    // Months count from 1, which leaves 0 free to mean that the name is not a month.
    return i < 0 ? 0 : i + 1;
}

// A negative tax or sub ends the path at the level above, while month 0 is the root. For example
// {3, 0, 1} is the second sub-period of March's first tax. Indexes past the end give null, and the
// pointer is good only until the tree is rebuilt.
const EstornoNode* TDlgEstorno::node(const EstornoPath& path) const
{
    if (path.month == 0) return path.tax < 0 ? &root_ : nullptr;
    if (path.month < 1 || path.month > int(root_.children.size())) return nullptr;
    const EstornoNode* n = &root_.children[std::size_t(path.month - 1)];
    if (path.tax < 0) return n;
    if (path.tax >= int(n->children.size())) return nullptr;
    n = &n->children[std::size_t(path.tax)];
    if (path.sub < 0) return n;
    if (path.sub >= int(n->children.size())) return nullptr;
    return &n->children[std::size_t(path.sub)];
}

void TDlgEstorno::CarregaMeses()
{
    root_ = EstornoNode{};
    root_.text = QStringLiteral("Meses");
    for (const QString& name : core::MonthCaptions()) {
        EstornoNode m;
        m.text = name;
        root_.children.push_back(std::move(m));
    }

    // The regime is read once, at the first day of the chosen month, and is then used for all
    // twelve months of the tree.
    regime_ = fiscal_.GetValueFilial(company_, branch_, true, Value(0), QStringLiteral("ID_REGIME"),
                                     QDate(year_, month_, 1))
                  .toInt();
    fiscal_.LoadImpostos(regime_, true);
    QSet<int> loaded;
    for (const Row& t : fiscal_.tbImposto()) loaded.insert(t.value(QStringLiteral("ID_IMPOSTO")).toInt());

    // One tax per kind, the first of the regime's order.
    std::vector<int> kept;
    QSet<QString> kinds;
    for (const Row& ir : fiscal_.qryImposto_Regime()) {
        const int tax = ir.value(QStringLiteral("ID_IMPOSTO")).toInt();
        if (!loaded.contains(tax)) continue;
        const QString kind = fiscal_.GetValueImposto(tax, QStringLiteral("IM_TIPO"), false, Value("")).toString().trimmed();
        bool listed = false;
        for (const char* k : kKinds) listed = listed || kind == QLatin1String(k);
        // The first tax met with a given kind wins and later ones of that kind are dropped, so the
        // order of qryImposto_Regime matters.
        if (!listed || kinds.contains(kind)) continue;
        kinds.insert(kind);
        kept.push_back(tax);
    }

    for (const int tax : kept) {
        const QString titulo = fiscal_.GetValueImposto(tax, QStringLiteral("IM_TITULO"), false, Value("")).toString();
        for (int m = 1; m <= 12; ++m) {
            // Stepping to the next month and back one day finds the month's end whatever its
            // length: February 2024 goes to 1 March, then 29 February. The period kind is looked
            // up at that date, so a tax can change kind during the year.
            const QDate last = QDate(year_, m, 1).addMonths(1).addDays(-1);
            QString kind = fiscal_.GetValueImpostoRegime(regime_, tax, true, Value("X"), QStringLiteral("ir_periodo"), last)
                               .toString()
                               .trimmed();
            // With X no pattern matches and no sub-period is added, so the tax appears with its
            // bare title and no children.
            if (kind.isEmpty()) kind = QStringLiteral("X");
            // Quarterly taxes are listed only in months 3, 6, 9 and 12.
            if (kind == QLatin1String("T") && m % 3 != 0) continue;
            EstornoNode t;
            t.text = titulo;
            t.image = 3;
            const QString vigora =
                kvigora(fiscal_.GetValueImpostoRegime(regime_, tax, false, Value(), QStringLiteral("ir_vigora"), last));
            QString pattern;
            if (kind == QLatin1String("D")) pattern = QStringLiteral("%1 - Decendial (%2)");
            else if (kind == QLatin1String("M")) pattern = QStringLiteral("%1 - Mensal (%2)");
            else if (kind == QLatin1String("Q")) pattern = QStringLiteral("%1 - Quinzenal (%2)");
            else if (kind == QLatin1String("T")) pattern = QStringLiteral("%1 - Trimestral (%2)");
            if (!pattern.isEmpty()) t.text = pattern.arg(titulo, vigora);
            t.estorno = std::nullopt;
            // The tax node keeps its id for its children.
            AdicionaSubPeriodo(t, kind, m);
            // AdicionaSubPeriodo creates each child with tax id 0; the real id is filled in here,
            // before the node is moved into the tree.
            for (EstornoNode& s : t.children) s.estorno->idImposto = tax;
            root_.children[std::size_t(m - 1)].children.push_back(std::move(t));
        }
    }
}

void TDlgEstorno::AdicionaSubPeriodo(EstornoNode& taxNode, const QString& kind, int month)
{
    auto add = [&](const QString& text, const QString& periodo) {
        EstornoNode s;
        s.text = text;
        s.image = 3;
        s.estorno = TEstorno{0, periodo, month};
        taxNode.children.push_back(std::move(s));
    };
    if (kind == QLatin1String("D")) {
        add(QStringLiteral("1º Decêndio"), QStringLiteral("1"));
        add(QStringLiteral("2º Decêndio"), QStringLiteral("2"));
        add(QStringLiteral("3º Decêndio"), QStringLiteral("3"));
    } else if (kind == QLatin1String("M")) {
        add(QStringLiteral("Mensal"), QStringLiteral("1"));
    } else if (kind == QLatin1String("Q")) {
        add(QStringLiteral("1º Quinzena"), QStringLiteral("1"));
        add(QStringLiteral("2º Quinzena"), QStringLiteral("2"));
    } else if (kind == QLatin1String("T")) {
        // Relies on the caller passing only quarter-end months: month 9 gives 3, which serves as
        // both caption and period code.
        const int q = month / 3;
        add(QStringLiteral("%1º Trimestre").arg(q), QString::number(q));
    }
}

// Each month shows 1 or 2 as its situation says, and 0 for anything else. The root shows 2 only
// when all twelve months do: three months at 2 and nine at 0 give it 1, and twelve at 0 give it 0.
void TDlgEstorno::AtualizaIcones()
{
    int twos = 0;
    bool anyOne = false;
    for (int m = 1; m <= 12; ++m) {
        const QString s = fiscal_.GetSituacaoApuracao(company_, branch_, firstDay(m));
        const int image = s == QLatin1String("1") ? 1 : s == QLatin1String("2") ? 2 : 0;
        EstornoNode& n = root_.children[std::size_t(m - 1)];
        n.image = image;
        if (image == 2) ++twos;
        if (image == 1) anyOne = true;
        for (EstornoNode& t : n.children) {
            t.image = 3;
            for (EstornoNode& sub : t.children) sub.image = 3;
        }
    }
    root_.image = twos == 12 ? 2 : (anyOne || twos > 0) ? 1 : 0;
}

void TDlgEstorno::CarregaSelecao(const EstornoPath& path)
{
    // A failing save throws here: the row keeps its changes for another try.
    Post();
    for (int i = 0; i < int(deducoes_.size()); ++i)
        if (deducoes_[std::size_t(i)].dirty) PostDeducao(i);

    // The old selection is wiped before the new node is looked up, so a path that leads nowhere
    // ends with an empty, non-editable row.
    deducoes_.clear();
    mesDeducoes_ = 0;
    row_.clear();
    modified_ = false;
    selected_ = path;
    const EstornoNode* n = node(path);
    // Only sub-period nodes carry an estorno, so the root, month and tax nodes cannot be edited.
    editable_ = n && n->estorno.has_value();
    panel_.clear();
    if (!n) return;

    // Tax and sub-period nodes find their month by its name.
    int month = 0;
    // The root and the month nodes leave month at 0, so no deductions are loaded for them.
    if (path.tax >= 0) month = MesPorNome(node({path.month, -1, -1})->text);
    if (month > 0) {
        mesDeducoes_ = month;
        loadDeducoes();
    }

    if (n->estorno) {
        const TEstorno& e = *n->estorno;
        panel_ = QStringLiteral("%1 - %2").arg(node({path.month, path.tax, -1})->text, n->text);
        const QDate first = firstDay(e.mes);
        // This call fills the outputs read on the next line, so the two must stay together and in
        // this order.
        fiscal_.ExisteOutroDebCre(company_, branch_, first, e.periodo, e.idImposto);
        const Row& out = fiscal_.outroDebCreOutputs();
        // The key columns go into row_ as well, because save takes every procedure input from
        // there by name.
        row_.emplace_back(QStringLiteral("ID_EMPRESA"), Value(company_));
        row_.emplace_back(QStringLiteral("ID_FILIAL"), Value(branch_));
        row_.emplace_back(QStringLiteral("ID_IMPOSTO"), Value(e.idImposto));
        row_.emplace_back(QStringLiteral("DC_PERIODO"), Value(e.periodo));
        row_.emplace_back(QStringLiteral("DC_EXERCICIO"), Value(first));
        for (const QString& desc : descFields()) {
            row_.emplace_back(desc, outputOf(out, desc));
            const QString val = valueFieldOf(desc);
            row_.emplace_back(val, outputOf(out, val));
        }
        // This description has no matching value field and is not part of descFields, so it is
        // added on its own.
        row_.emplace_back(QStringLiteral("DC_DESC_CREDITO4"), outputOf(out, QStringLiteral("DC_DESC_CREDITO4")));
    } else {
        panel_ = n->text;
    }
}

// Ignores case and gives null for an unknown name or an empty row; value turns that null into
// zero.
Value TDlgEstorno::field(const QString& name) const
{
    for (const auto& [k, v] : row_)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return Value();
}

Currency TDlgEstorno::value(const QString& valField) const
{
    const Value v = field(valField);
    return v.isNull() ? Currency() : v.toCurrency();
}

void TDlgEstorno::setField(const QString& name, const Value& value)
{
    // Edits outside a sub-period are ignored, and so is a name the row does not have: only fields
    // loaded by CarregaSelecao can change. Any match marks the row as modified, even if the value
    // is the same.
    if (!editable_ || row_.empty()) return;
    for (auto& [k, v] : row_)
        if (k.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            modified_ = true;
            return;
        }
}

// Does nothing unless the row was changed. modified_ is cleared only after save returns, so a
// failed save can be tried again.
void TDlgEstorno::Post()
{
    if (!modified_ || row_.empty()) return;
    try {
        save();
    } catch (...) {
        // An error while refreshing the icons is swallowed here so that the caller receives the
        // original save error.
        try {
            AtualizaIcones();
        } catch (...) {
        }
        throw;
    }
    modified_ = false;
    AtualizaIcones();
}

void TDlgEstorno::save()
{
    db::Connection& c = fiscal_.database();
    // When a transaction is already open, this method joins it and leaves the commit or rollback
    // to whoever started it.
    const bool started = c.startTransactionIfNone();
    try {
        db::Params inputs;
        for (const QString& name : c.procedureInputs(QStringLiteral("SP_OUTRO_DEB_CRE")))
            inputs.emplace_back(name, field(name.mid(1)));
        c.executeProcedure(QStringLiteral("SP_OUTRO_DEB_CRE"), inputs);
        // The month has to be assessed again, and so have the months after it.
        fiscal_.SetSituacaoApuracao(company_, branch_, field(QStringLiteral("DC_EXERCICIO")).toDate(),
                                    QStringLiteral("1"));
        if (started) c.commitIfActive();
    } catch (...) {
        if (started) c.rollbackIfActive();
        throw;
    }
}

// ---- Deductions ------------------------------------------------------------

QString TDlgEstorno::impostoDescricao(int id) const
{
    for (const auto& [i, d] : impostos_)
        if (i == id) return d;
    return QString();
}

void TDlgEstorno::loadDeducoes()
{
    // Unsaved rows are discarded as well, and with no month chosen the list simply stays empty.
    deducoes_.clear();
    if (mesDeducoes_ == 0) return;
    db::Connection& c = fiscal_.database();
    db::ScopedTransaction tx(c);
    for (const Row& r : c.selectAll(QStringLiteral("select ID_IMPOSTO, AP_PERIODO, AB_ABATE_BASE, AB_ABATE_VALOR"
                                                   " from ABATIMENTO where ID_EMPRESA = :ID_EMPRESA"
                                                   " and ID_FILIAL = :ID_FILIAL and AP_EXERCICIO = :AP_EXERCICIO"
                                                   " order by ID_IMPOSTO, AP_PERIODO"),
                                    {{"ID_EMPRESA", company_},
                                     {"ID_FILIAL", branch_},
                                     {"AP_EXERCICIO", firstDay(mesDeducoes_)}})) {
        Deducao d;
        d.idImposto = r.at(0).toInt();
        d.periodo = r.at(1).toString().trimmed();
        d.base = r.at(2).isNull() ? Currency() : r.at(2).toCurrency();
        d.valor = r.at(3).isNull() ? Currency() : r.at(3).toCurrency();
        d.stored = true;
        // The key as read from the table is kept apart from the editable one, so the record can
        // still be found after the user changes its tax or period.
        d.storedImposto = d.idImposto;
        d.storedPeriodo = d.periodo;
        deducoes_.push_back(d);
    }
    tx.commit();
}

// The new row exists only in memory and is already dirty; it needs a tax and a period before
// PostDeducao accepts it. The result is its index, or -1 when no month is selected.
int TDlgEstorno::AdicionaDeducao()
{
    if (mesDeducoes_ == 0) return -1;
    Deducao d;
    d.dirty = true;
    deducoes_.push_back(d);
    return int(deducoes_.size()) - 1;
}

void TDlgEstorno::PostDeducao(int i)
{
    Deducao& d = deducao(i);
    if (mesDeducoes_ == 0) return;
    // Both checks come before any database work, so a rejected row stays in the list as typed.
    if (d.idImposto == 0) throw core::FiscalModuleError(QStringLiteral("Informe o imposto do abatimento."));
    if (periodoCaption(d.periodo).isEmpty())
        throw core::FiscalModuleError(QStringLiteral("Informe o período do abatimento."));
    db::Connection& c = fiscal_.database();
    const bool started = c.startTransactionIfNone();
    try {
        const db::Params values{{"ID_EMPRESA", company_},  {"ID_FILIAL", branch_},
                                {"AP_EXERCICIO", firstDay(mesDeducoes_)}, {"ID_IMPOSTO", d.idImposto},
                                {"AP_PERIODO", d.periodo}, {"AB_ABATE_BASE", d.base},
                                {"AB_ABATE_VALOR", d.valor}};
        // A row read as period 1 and edited to 2 is updated with AP_PERIODO = 2 where AP_PERIODO
        // is still 1. A row that was never stored has no old key and is inserted.
        if (d.stored) {
            db::Params p = values;
            p.emplace_back("OLD_IMPOSTO", d.storedImposto);
            p.emplace_back("OLD_PERIODO", d.storedPeriodo);
            c.execute(QStringLiteral("update ABATIMENTO set ID_IMPOSTO = :ID_IMPOSTO, AP_PERIODO = :AP_PERIODO,"
                                     " AB_ABATE_BASE = :AB_ABATE_BASE, AB_ABATE_VALOR = :AB_ABATE_VALOR"
                                     " where ID_EMPRESA = :ID_EMPRESA and ID_FILIAL = :ID_FILIAL"
                                     " and AP_EXERCICIO = :AP_EXERCICIO and ID_IMPOSTO = :OLD_IMPOSTO"
                                     " and AP_PERIODO = :OLD_PERIODO"),
                      p);
        } else {
            c.execute(QStringLiteral("insert into ABATIMENTO (ID_EMPRESA, ID_FILIAL, ID_IMPOSTO, AP_EXERCICIO,"
                                     " AP_PERIODO, AB_ABATE_BASE, AB_ABATE_VALOR) values (:ID_EMPRESA, :ID_FILIAL,"
                                     " :ID_IMPOSTO, :AP_EXERCICIO, :AP_PERIODO, :AB_ABATE_BASE, :AB_ABATE_VALOR)"),
                      values);
        }
        if (started) c.commitIfActive();
    } catch (...) {
        if (started) c.rollbackIfActive();
        throw;
    }
    // Reading again clears the dirty mark and sorts by tax and period, so the index passed in may
    // now belong to another row and the reference d is no longer valid.
    loadDeducoes();
}

void TDlgEstorno::ExcluiDeducao(int i)
{
    // A copy, not a reference, since both the erase and the reload below destroy the element.
    const Deducao d = deducao(i);
    // A row that never reached the table is only taken out of memory, and the other rows keep
    // their unsaved edits.
    if (!d.stored) {
        deducoes_.erase(deducoes_.begin() + i);
        return;
    }
    db::Connection& c = fiscal_.database();
    const bool started = c.startTransactionIfNone();
    try {
        c.execute(QStringLiteral("delete from ABATIMENTO where ID_EMPRESA = :ID_EMPRESA and ID_FILIAL = :ID_FILIAL"
                                 " and AP_EXERCICIO = :AP_EXERCICIO and ID_IMPOSTO = :ID_IMPOSTO"
                                 " and AP_PERIODO = :AP_PERIODO"),
                  {{"ID_EMPRESA", company_},
                   {"ID_FILIAL", branch_},
                   {"AP_EXERCICIO", firstDay(mesDeducoes_)},
                   {"ID_IMPOSTO", d.storedImposto},
                   {"AP_PERIODO", d.storedPeriodo}});
        if (started) c.commitIfActive();
    } catch (...) {
        if (started) c.rollbackIfActive();
        throw;
    }
    loadDeducoes();
}

}  // namespace fiscal::assessment
