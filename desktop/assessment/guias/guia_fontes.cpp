/*
 * Feeds the finished GuiaLinha rows to the report as data sets and calculated variables. preenche
 * stores the lines and the request and fills memGuia with one row per line, in the same order, so
 * a report row number is also an index into linhas_. vincula attaches the data sets and the
 * callbacks; while the report runs, those callbacks call UpdateParams, which reloads the other
 * data sets for the current line. The number of the loaded line is kept in atual_ so that the same
 * line is not read twice in a row.
 */
#include "assessment/guias/guia_fontes.h"

namespace fiscal::assessment {

using db::Row;
using db::Value;

namespace {

// Gives each database type the QVariant the report should see. Null becomes an empty variant, not
// a zero, and decimals go through report::moneyValue like the amounts in memGuia.
QVariant variant(const Value& v)
{
    switch (v.type()) {
    case Value::Type::Null: return {};
    case Value::Type::Integer: return QVariant::fromValue<qlonglong>(v.toInt64());
    case Value::Type::Decimal: return report::moneyValue(v.toCurrency());
    case Value::Type::Double: return v.toDouble();
    case Value::Type::Date: return v.toDate();
    case Value::Type::Timestamp: return v.toDateTime();
    case Value::Type::Boolean: return v.toBool();
    default: return v.toString();
    }
}

void fill(report::DataSet& ds, const std::vector<Row>& rows)
{
    if (rows.empty()) {
        ds.clear();
        return;
    }
    // The columns come from the first row, so all the rows must share its layout, and they must be
    // set before values are appended by position.
    ds.setColumns(rows.front().names());
    for (const Row& r : rows) {
        QVariantList values;
        for (int i = 0; i < r.size(); ++i) values << variant(r.at(i));
        ds.append(values);
    }
}

// The tax number as the documents print it: a CNPJ as 99.999.999/9999-99,
// a CPF as 999.999.999-99; anything else as it is.
QString maskedDocument(const QString& number)
{
    QString digits;
    for (QChar c : number)
        if (c.isDigit()) digits += c;
    // Only the digits are counted, so a number stored with or without punctuation prints the same:
    // 11222333000181 becomes 11.222.333/0001-81. Any other length returns the text as stored, only
    // trimmed.
    if (digits.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5")
            .arg(digits.mid(0, 2), digits.mid(2, 3), digits.mid(5, 3), digits.mid(8, 4), digits.mid(12, 2));
    if (digits.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(digits.mid(0, 3), digits.mid(3, 3), digits.mid(6, 3), digits.mid(9, 2));
    return number.trimmed();
}

// The branch's rows with its tax number masked beside the stored one.
void fillBranch(report::DataSet& ds, const std::vector<Row>& rows)
{
    if (rows.empty()) {
        ds.clear();
        return;
    }
    QStringList columns = rows.front().names();
    // The extra column goes last, and its value is likewise appended after the stored ones; the
    // two must stay in the same place.
    columns << QStringLiteral("RFL_CGC_MASCARA");
    ds.setColumns(columns);
    for (const Row& r : rows) {
        QVariantList values;
        for (int i = 0; i < r.size(); ++i) values << variant(r.at(i));
        values << maskedDocument(r.value("RFL_CGC").toString());
        ds.append(values);
    }
}

// An absent amount gives an empty variant, so the document can tell "no value" from a real zero.
QVariant money(const std::optional<Currency>& c)
{
    return c ? report::moneyValue(*c) : QVariant();
}

// An invalid date becomes an empty variant and not a variant holding an invalid date.
QVariant date(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant();
}

// The position is the SALDO_FILIAL kind: the first name belongs to "00" and the last to "06".
// preenche writes acumuladores in index order, so reordering this list would put balances under
// the wrong names.
const QStringList kAcumuladores = {
    QStringLiteral("Acumulador - Grande Total, Redução Z ( Anual )"),
    QStringLiteral("Acumulador - Compras/Aquisições Acumuladas ( SIMBAHIA )"),
    QStringLiteral("Acumulador - Receita Bruta Acumulada ( SIMBAHIA )"),
    QStringLiteral("Acumulador - Alíquota/Valor SIMBAHIA Receita Bruta Ajustada"),
    QStringLiteral("Acumulador - Dedução Emprego SIMBAHIA"),
    QStringLiteral("Acumulador - Alíquota/Receita Bruta ( SIMPLES )"),
    QStringLiteral("Acumulador - Faturamento Bruto do Ano Anterior"),
};

}  // namespace

// Sets the column layouts before any row exists. The order of the memGuia columns is a contract
// with preenche, which appends values by position: a column added here needs its value at the same
// place there. receita, imposto, filial and paramFilial get no layout here because theirs comes
// from the query results.
GuiaFontes::GuiaFontes()
{
    QStringList columns = {"Id_Empresa", "Id_Filial", "Id_Imposto", "Periodo", "Exercicio", "Id_Regime",
                           "Id_Receita", "Receita_Bruta", "Compra_Aquis_Acumulada", "Deducao_Emprego", "Aliquota",
                           "Imposto_Devido", "Minimo", "Final_Mes", "Cota", "Parcela", "observacao1", "observacao2",
                           "observacao3", "observacao4", "valor1", "valor2", "valor3", "valor4", "valor5",
                           "ValorTotal", "data1"};
    columns << kAcumuladores << QStringLiteral("datainicial") << QStringLiteral("datafinal")
            << QStringLiteral("Re_descricao");
    memGuia.setColumns(columns);
    apuracao.setColumns({"AP_VALOR", "AP_SALDO", "AP_DTAPURACAO"});
    acumulado.setColumns({"AP_VALOR", "ACUMULA_SIMPLES", "ALIQ"});
    somaPeriodo.setColumns({"AP_PERIODO", "AP_VALOR"});
    servico.setColumns({"RAP_BASE", "RAP_IMPOSTO", "RAP_ISENTAS", "RAP_OUTRAS", "RAP_VALOR_CONTABIL"});
    valorPeriodo.setColumns({"VALOR"});
}

void GuiaFontes::preenche(const std::vector<GuiaLinha>& linhas, const GuiaParametros& p)
{
    linhas_ = linhas;
    params_ = p;
    // Forgets the loaded line. Without this, a second print starting at the row loaded last would
    // keep the earlier print's data, since UpdateParams skips a row equal to atual_.
    atual_ = -1;
    memGuia.clear();
    for (const GuiaLinha& l : linhas) {
        // The month and its closing date are passed as date-times at midnight, unlike the
        // document's own dates further down, which stay plain dates. The values follow the
        // constructor's column order.
        QVariantList v = {l.idEmpresa, l.idFilial, l.idImposto, l.periodo, QDateTime(l.exercicio, QTime(0, 0)),
                          l.idRegime, l.idReceita, money(l.receitaBruta), money(l.compraAquisAcumulada),
                          money(l.deducaoEmprego), l.aliquota ? QVariant(*l.aliquota) : QVariant(),
                          money(l.impostoDevido), report::moneyValue(l.minimo),
                          QDateTime(l.finalMes, QTime(0, 0)), l.cota, l.parcela};
        for (const QString& o : l.observacoes) v << o;
        for (const Currency& c : l.valores) v << report::moneyValue(c);
        v << report::moneyValue(l.valorTotal) << (l.data1.isValid() ? QVariant(QDateTime(l.data1, QTime(0, 0))) : QVariant());
        for (const Currency& c : l.acumuladores) v << report::moneyValue(c);
        v << date(l.dataInicialDoc) << date(l.dataFinalDoc) << l.reDescricao;
        memGuia.append(v);
    }
}

void GuiaFontes::UpdateParams(db::Connection& conn, int row)
{
    // A row outside the lines, or the one already loaded, changes nothing. The report can announce
    // the same row through two callbacks, and this spares the second set of queries.
    if (row < 0 || row >= static_cast<int>(linhas_.size()) || row == atual_) return;
    atual_ = row;
    const GuiaLinha& l = linhas_[static_cast<size_t>(row)];
    // Joins a transaction that is already running, or starts one. Only a transaction started here
    // is committed or rolled back here, so a caller's own transaction is left for the caller to
    // end.
    const bool own = conn.startTransactionIfNone();
    try {
        const db::Params chave = {{"E", l.idEmpresa}, {"F", l.idFilial}, {"I", l.idImposto}, {"X", l.exercicio}};

        apuracao.clear();
        if (l.apAgrupado) {
            // The SIMBAHIA complement prints the company's sum and what tops it up.
            apuracao.setColumns({"AP_AGRUPADO", "AP_VALOR"});
            // When the company's sum reaches the minimum there is no complement and AP_VALOR is
            // empty: a sum of 500 prints as 500 with nothing to top up.
            apuracao.append({report::moneyValue(*l.apAgrupado), money(l.complemento)});
        } else {
            // The columns are set again for each line because the line before may have been a
            // complement with the other layout. Without an assessment row the data set stays
            // empty.
            apuracao.setColumns({"AP_VALOR", "AP_SALDO", "AP_DTAPURACAO"});
            if (l.apValor) apuracao.append({money(l.apValor), money(l.apSaldo), date(l.apDtApuracao)});
        }

        acumulado.clear();
        fill(acumulado, conn.selectProcedure(QStringLiteral("SP_SALDO_IMPOSTO_ACUMULADO"),
                                             {{"PID_EMPRESA", l.idEmpresa},
                                              {"PID_FILIAL", l.idFilial},
                                              {"PID_IMPOSTO", l.idImposto},
                                              {"PEXERCICIO", l.exercicio},
                                              {"PPERIODO", l.periodo},
                                              {"PMINIMO", l.minimo}}));

        somaPeriodo.clear();
        // Holds the sums of all the month's sub-periods, not only the one this line is for.
        for (const auto& [periodo, soma] : l.somasPorPeriodo) somaPeriodo.append({periodo, report::moneyValue(soma)});

        // PAP_ANO is the first day of the line's year: for a line of March 2024 it is 1 January
        // 2024.
        fill(servico, conn.selectProcedure(QStringLiteral("SP_APURACAO_SERVICO"),
                                           {{"PID_EMPRESA", l.idEmpresa},
                                            {"PID_FILIAL", l.idFilial},
                                            {"PID_IMPOSTO", l.idImposto},
                                            {"PAP_EXERCICIO", l.exercicio},
                                            {"PAP_PERIODO", l.periodo},
                                            {"PACUMULADO", "N"},
                                            {"PAP_ANO", QDate(l.exercicio.year(), 1, 1)}}));

        valorPeriodo.clear();
        // Uses the amount MontaGuia already read, so there is one row even when the value is zero.
        valorPeriodo.append({report::moneyValue(l.valorPeriodo)});

        fill(receita, conn.selectAll(QStringLiteral("select ID_RECEITA, RE_DESCRICAO from RECEITA order by ID_RECEITA")));
        fill(imposto, conn.selectAll(QStringLiteral("select * from IMPOSTO where ID_IMPOSTO = :I"), {{"I", l.idImposto}}));
        fillBranch(filial, conn.selectAll(
                         QStringLiteral("select * from SP_LOCATE_FILIAL(:E, :F, :X, 'N')"),
                         {{"E", l.idEmpresa}, {"F", l.idFilial}, {"X", l.exercicio}}));
        fill(paramFilial, conn.selectAll(QStringLiteral("select * from SP_LOCATE_PARAMETRO_FILIAL(:E, :F)"),
                                         {{"E", l.idEmpresa}, {"F", l.idFilial}}));
        if (own) conn.commitIfActive();
    } catch (...) {
        // Undoes only a transaction started by this call, then passes the error on to the caller.
        if (own) conn.rollbackIfActive();
        throw;
    }
}

// Gives the report pointers to the data set members and callbacks that hold this object and the
// connection by reference, so both must outlive the report's use of them. The variables read
// params_ and linhas_ when they are evaluated, not when they are bound.
void GuiaFontes::vincula(report::Report& report, db::Connection& conn)
{
    report.setDataSet(QStringLiteral("memGuia"), &memGuia);
    report.setDataSet(QStringLiteral("plApuracao"), &apuracao);
    report.setDataSet(QStringLiteral("plAcumulado"), &acumulado);
    report.setDataSet(QStringLiteral("plSomaPeriodo"), &somaPeriodo);
    report.setDataSet(QStringLiteral("plServico"), &servico);
    report.setDataSet(QStringLiteral("plValorPeriodo"), &valorPeriodo);
    report.setDataSet(QStringLiteral("plReceita"), &receita);
    report.setDataSet(QStringLiteral("plImposto"), &imposto);
    report.setDataSet(QStringLiteral("def_plEmpresa"), &filial);
    report.setDataSet(QStringLiteral("def_plParamEmpresa"), &paramFilial);
    report.setVariable(QStringLiteral("VencimentoCalc"), [this](report::LayoutContext&) { return date(params_.vencimento); });
    report.setVariable(QStringLiteral("ppVariable1Calc"), [this](report::LayoutContext&) { return date(hoje()); });
    report.setVariable(QStringLiteral("ExercicioOnCalc"),
                       [this](report::LayoutContext&) { return date(params_.dataInicial()); });
    report.setVariable(QStringLiteral("PrincipalCalc"), [this](report::LayoutContext& c) {
        // A detail row takes precedence, and the master row is used when there is none. The
        // principal is not a memGuia column, so it is read from the stored line; a row outside the
        // lines gives an empty value.
        const int row = c.detailRow >= 0 ? c.detailRow : c.masterRow;
        if (row < 0 || row >= static_cast<int>(linhas_.size())) return QVariant();
        return report::moneyValue(linhas_[static_cast<size_t>(row)].principal);
    });
    report.setBandEvent(QStringLiteral("UpdateParams"), [this, &conn](report::LayoutContext& c) {
        UpdateParams(conn, c.detailRow >= 0 ? c.detailRow : c.masterRow);
    });
    // Loads the line's data when the master record moves, as the band event does; whichever comes
    // first does the reading.
    report.setMasterRecordChanged([this, &conn](int row) { UpdateParams(conn, row); });
}

}  // namespace fiscal::assessment
