/*
 * Holds the revenue row of one selected month in memory, beside a list with the state and
 * accumulated profit of all twelve. Seleciona saves pending changes, computes a month whose state
 * is 0, and loads its row; setValue edits that row, and Post writes it through save() and
 * refreshes the list. The modified_ flag decides whether Post does anything, so each path that
 * must store sets it first. Selecting a month not yet computed therefore writes to the database
 * even when the user types nothing.
 */
#include "assessment/outra_receita.h"

namespace fiscal::assessment {

using db::Row;
using db::Value;

namespace {

// Any state other than "1" or "2", an empty one included, gives 0, which Seleciona takes as a
// month still to be computed.
int imageOf(const QString& state)
{
    if (state == QLatin1String("1")) return 1;
    if (state == QLatin1String("2")) return 2;
    return 0;
}

// A null column counts as zero, so amounts can be compared and added without further tests.
Currency moneyOf(const Value& v) { return v.isNull() ? Currency() : v.toCurrency(); }

}  // namespace

const QStringList& TDlgOutraReceita::fields()
{
    // Each name is the key in row_ and also builds the database names: OR_VAL_PIS is read from
    // output ROR_VAL_PIS and written to input POR_VAL_PIS. A renamed entry must match on both
    // sides.
    static const QStringList names{
        QStringLiteral("OR_PER_MERCADORIA"),          QStringLiteral("OR_PER_COMBUSTIVEL"),
        QStringLiteral("OR_PER_MATERIA_PRIMA"),       QStringLiteral("OR_PER_SERVICO1"),
        QStringLiteral("OR_PER_SERVICO2"),            QStringLiteral("OR_VAL_MERCADORIA"),
        QStringLiteral("OR_VAL_COMBUSTIVEL"),         QStringLiteral("OR_VAL_MATERIA_PRIMA"),
        QStringLiteral("OR_VAL_SERVICO1"),            QStringLiteral("OR_VAL_SERVICO2"),
        QStringLiteral("OR_VAL_IRRF"),                QStringLiteral("OR_VAL_COFINS"),
        QStringLiteral("OR_VAL_CS"),                  QStringLiteral("OR_VAL_PIS"),
        QStringLiteral("OR_VAL_ISS"),                 QStringLiteral("OR_PER_OUTRAS_RECEITAS"),
        QStringLiteral("OR_VAL_OUTRAS_RECEITAS"),     QStringLiteral("OR_VAL_RECEITA_FINANCEIRA"),
        QStringLiteral("OR_VAL_DEVOLUCAO_VENDA"),     QStringLiteral("OR_VAL_DEVOLUCAO_COMPRA"),
        QStringLiteral("OR_VALOR_IMOBILIZADO"),       QStringLiteral("OR_VAL_DEVOLUCAO_VENDA_N_TRIB"),
        QStringLiteral("OR_VAL_DEVOLUCAO_COMPRA_N_TRIB")};
    return names;
}

bool TDlgOutraReceita::isPercent(const QString& field) { return field.startsWith(QLatin1String("OR_PER_")); }

const QStringList& TDlgOutraReceita::userFields()
{
    // These are part of fields(); the others, such as OR_VAL_MERCADORIA, are loaded and saved with
    // the row but not typed. setValue does not check this list.
    static const QStringList names{QStringLiteral("OR_PER_MERCADORIA"),      QStringLiteral("OR_PER_COMBUSTIVEL"),
                                   QStringLiteral("OR_PER_SERVICO1"),        QStringLiteral("OR_PER_SERVICO2"),
                                   QStringLiteral("OR_PER_OUTRAS_RECEITAS"), QStringLiteral("OR_VAL_OUTRAS_RECEITAS"),
                                   QStringLiteral("OR_VAL_RECEITA_FINANCEIRA"), QStringLiteral("OR_VALOR_IMOBILIZADO"),
                                   QStringLiteral("OR_VAL_COMBUSTIVEL"),     QStringLiteral("OR_VAL_MATERIA_PRIMA"),
                                   QStringLiteral("OR_PER_MATERIA_PRIMA")};
    return names;
}

TDlgOutraReceita::TDlgOutraReceita(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year)
    : fiscal_(fiscal), company_(company), branch_(branch), year_(year)
{
    // The list is read at once, but no month is selected yet, so there is no row and enabled() is
    // false.
    AtualizaMeses();
}

void TDlgOutraReceita::AtualizaMeses()
{
    // The root sums up the months: 2 when all twelve are 2, 1 when at least one is 1 or 2,
    // otherwise 0. Eleven months at 2 and one at 0 give 1.
    rootImage_ = 0;
    int twos = 0;
    for (int m = 1; m <= 12; ++m) {
        LucroMes& mes = meses_[std::size_t(m - 1)];
        const QDate first = firstDay(m);
        mes.image = imageOf(fiscal_.GetSituacaoApuracao(company_, branch_, first));
        if (mes.image == 1) rootImage_ = 1;
        if (mes.image == 2) ++twos;
        mes.lucro = fiscal_.LucroAcumulado(company_, branch_, first);
        mes.written = true;
    }
    if (twos == 12) rootImage_ = 2;
    else if (twos > 0) rootImage_ = 1;
}

void TDlgOutraReceita::Seleciona(int month)
{
    // A failing save throws here: the row keeps its changes for another try.
    Post();
    row_.clear();
    modified_ = false;
    selected_ = month;
    // The root and any number outside the year end here, with the row already emptied and nothing
    // pending.
    if (month < 1 || month > 12) return;

    const QDate date = firstDay(month);
    // Read from the list in memory, not from the database; Recalcula relies on this to force a new
    // computation.
    const bool fresh = monthImage(month) == 0;
    bool noted = false;
    Currency servico1, servico2;
    if (fresh) {
        fiscal_.CalculaApuracao(company_, branch_, date);
        // Marks the month as computed, so that the next selection only loads it.
        fiscal_.SetSituacaoApuracao(company_, branch_, date, QStringLiteral("1"));
        db::Connection& c = fiscal_.database();
        db::ScopedTransaction tx(c);
        const std::vector<Row> rows =
            c.selectAll(QStringLiteral("select * from outra_receita\n"
                                       "where id_empresa =:id_empresa and id_filial =:id_filial and or_exercicio "
                                       "<=:exercicio\n"
                                       "order by id_empresa, id_filial, or_exercicio desc"),
                        {{"id_empresa", company_}, {"id_filial", branch_}, {"exercicio", date}});
        tx.commit();
        // The newest is the month itself; the one before it gives the
        // service percentages (the only one when it stands alone).
        if (!rows.empty()) {
            // For March with rows of March, February and January, the newest first, rows[1] is
            // February.
            const Row& r = rows.size() > 1 ? rows[1] : rows[0];
            servico1 = moneyOf(r.value(QStringLiteral("OR_PER_SERVICO1")));
            servico2 = moneyOf(r.value(QStringLiteral("OR_PER_SERVICO2")));
            noted = true;
        }
    }

    // The row must be loaded before the percentages are carried over, since leLinha rebuilds row_
    // and would discard them.
    leLinha(date);
    if (fresh && noted) {
        // Only a percentage above zero is carried over; otherwise the value just loaded stays.
        if (servico1 > Currency()) setValue(QStringLiteral("OR_PER_SERVICO1"), servico1);
        if (servico2 > Currency()) setValue(QStringLiteral("OR_PER_SERVICO2"), servico2);
    }
    modified_ = false;
    if (fresh) {
        // Set even when no percentage was carried over, because Post returns at once for an
        // unmodified row.
        modified_ = true;
        Post();
        // The save fills the percentages left at zero from the general
        // parameters: show the row as it was stored.
        leLinha(date);
    } else {
        // Nothing was saved on this path, so the list is refreshed here; on the other one Post has
        // already done it.
        AtualizaMeses();
    }
}

void TDlgOutraReceita::leLinha(const QDate& date)
{
    row_.clear();
    // This call comes first because the outputs read on the next line are its result.
    fiscal_.ExisteOutraReceita(company_, branch_, false, date);
    const Row& out = fiscal_.outraReceitaOutputs();
    row_.emplace_back(QStringLiteral("ID_EMPRESA"), Value(company_));
    row_.emplace_back(QStringLiteral("ID_FILIAL"), Value(branch_));
    row_.emplace_back(QStringLiteral("OR_EXERCICIO"), Value(date));
    for (const QString& f : fields()) {
        const int i = out.indexOf(QLatin1Char('R') + f);
        // A column absent from the outputs becomes null and so reads as zero in value().
        row_.emplace_back(f, i < 0 ? Value() : out.at(i));
    }
    modified_ = false;
}

void TDlgOutraReceita::Recalcula()
{
    if (selected_ < 1 || selected_ > 12) return;
    // Edits are stored before the state is cleared, because Post refreshes the list and would undo
    // the 0. The Post inside Seleciona then finds nothing modified and leaves that 0 in place, so
    // the month counts as new.
    Post();
    meses_[std::size_t(selected_ - 1)].image = 0;
    Seleciona(selected_);
}

// Names match in any letter case; an unknown field or an empty row gives zero.
Currency TDlgOutraReceita::value(const QString& field) const
{
    for (const auto& [k, v] : row_)
        if (k.compare(field, Qt::CaseInsensitive) == 0) return moneyOf(v);
    return Currency();
}

void TDlgOutraReceita::setValue(const QString& field, Currency value)
{
    // Without a selected month and a loaded row the value is dropped silently, as it is for an
    // unknown field.
    if (!enabled() || row_.empty()) return;
    for (auto& [k, v] : row_)
        if (k.compare(field, Qt::CaseInsensitive) == 0) {
            v = Value(value);
            // Set even when the new value equals the old one, so the next Post still writes the
            // row.
            modified_ = true;
            return;
        }
}

Currency TDlgOutraReceita::total(const QString& name) const
{
    // One suffix names both the amount and its percentage: an amount of 1,000.00 at 8 percent
    // gives 80.00.
    auto part = [&](const char* kind) {
        return Currency::percentOf(value(QStringLiteral("OR_VAL_%1").arg(QLatin1String(kind))),
                                   value(QStringLiteral("OR_PER_%1").arg(QLatin1String(kind))));
    };
    if (name == QLatin1String("TOTAL_MERCADORIA")) return part("MERCADORIA");
    if (name == QLatin1String("TOTAL_COMBUSTIVEL")) return part("COMBUSTIVEL");
    if (name == QLatin1String("TOTAL_MATERIA_PRIMA")) return part("MATERIA_PRIMA");
    if (name == QLatin1String("TOTAL_SERVICO1")) return part("SERVICO1");
    if (name == QLatin1String("TOTAL_SERVICO2")) return part("SERVICO2");
    if (name == QLatin1String("TOTAL_RECEITA")) return part("OUTRAS_RECEITAS");
    if (name == QLatin1String("TOTAL_PRESUMIDO"))
        // The raw material's share is not presumed profit.
        return part("SERVICO2") + part("OUTRAS_RECEITAS") + part("SERVICO1") + part("COMBUSTIVEL") +
               part("MERCADORIA");
    // An unknown total name gives zero instead of an error.
    return Currency();
}

void TDlgOutraReceita::Post()
{
    if (!modified_ || row_.empty()) return;
    try {
        save();
    } catch (...) {
        // The list is refreshed after a failed save too. An error in that refresh is swallowed so
        // that the save's own error is the one passed on, and modified_ stays true.
        try {
            AtualizaMeses();
        } catch (...) {
        }
        throw;
    }
    // Cleared before the refresh: if reading the list fails, the row already stored is not written
    // again.
    modified_ = false;
    AtualizaMeses();
}

void TDlgOutraReceita::save()
{
    db::Connection& c = fiscal_.database();
    // Commit and rollback below apply only to a transaction opened here; within a caller's
    // transaction the outcome is left to the caller.
    const bool started = c.startTransactionIfNone();
    try {
        db::Params inputs;
        // The comparison is exact here, unlike in value(); a name missing from the row is sent as
        // null.
        auto field = [&](const QString& name) {
            for (const auto& [k, v] : row_)
                if (k == name) return v;
            return Value();
        };
        for (const char* key : {"ID_EMPRESA", "ID_FILIAL", "OR_EXERCICIO"})
            inputs.emplace_back(QStringLiteral("P%1").arg(QLatin1String(key)), field(QLatin1String(key)));
        // The key inputs come first and the rest follow in the order of fields(), so reordering
        // that list reorders the procedure's inputs.
        for (const QString& f : fields()) inputs.emplace_back(QLatin1Char('P') + f, field(f));
        c.executeProcedure(QStringLiteral("SP_OUTRA_RECEITA"), inputs);
        // The state is set to "1" in the same transaction as the row, whatever it was before, so a
        // month at "2" is set to "1" as well.
        fiscal_.SetSituacaoApuracao(company_, branch_, field(QStringLiteral("OR_EXERCICIO")).toDate(),
                                    QStringLiteral("1"));
        if (started) c.commitIfActive();
    } catch (...) {
        if (started) c.rollbackIfActive();
        throw;
    }
}

}  // namespace fiscal::assessment
