/*
 * Turns the working branch and the chosen kind of movement into a header query, and keeps the rows
 * found together with the lines of the current one. Both ways of loading, the default by kind and
 * the search panel's, meet in GetMovimentacao, which joins the fixed SQL, a date range and the
 * conditions of the boxes, then hands over to loadLines. Typed text reaches the database as named
 * parameters, while the SQL text is put together from literals. The flag searchVisible_ is shared
 * state: it decides which date rule GetMovimentacao applies, so LoadFiltros may clear it just
 * after the query.
 */
#include "stock/stock_browser.h"

namespace fiscal::movements {

namespace {

using db::Row;
using db::Value;

// The header query as designed: its last line is the last condition, so
// that the search appends its own as lines starting with " and". No order:
// the documents come as the database gives them.
const QString kHeaderSql = QStringLiteral(
    "select re.re_nome, fr.fp_nome, vd.ve_nome, mv.*\n"
    "  from movimentacao mv\n"
    "  join forma_pagamento fr on fr.id_forma = mv.id_forma and fr.id_empresa = mv.id_empresa\n"
    "  join representante re on re.id_representante = mv.id_representante and re.id_empresa = mv.id_empresa\n"
    "  left join vendedor vd on vd.id_vendedor = mv.id_vendedor and vd.id_empresa = mv.id_empresa\n"
    " where mv.id_empresa = :p_id_empresa and mv.id_filial = :p_id_filial and mv.mv_tipo = :p_tipo\n"
    "   and mv.mv_tipo_movimentacao = :p_tipo_movimentacao");

// The seller is a left join, so a line without one still shows; a line whose product is not found
// in the same company drops out. Ordering by id_item keeps the document's own sequence.
const QString kLinesSql = QStringLiteral(
    "select pr.PR_NOME, vd.VE_NOME, im.*\n"
    "  from item_movimentacao im\n"
    "  join produto pr on pr.id_produto = im.id_produto and pr.id_empresa = im.id_empresa\n"
    "  left join vendedor vd on vd.id_vendedor = im.id_vendedor and vd.id_empresa = im.id_empresa\n"
    " where im.id_empresa = :p_id_empresa and im.id_filial = :p_id_filial and im.id_documento = :id_documento\n"
    " order by im.id_item");

// The name returned is spliced into the SQL text, not bound, so it has to come from this fixed
// set. Emissao leaves the switch for the final return, which also serves a value outside the enum.
QString dateColumn(SearchDate choice)
{
    switch (choice) {
    case SearchDate::Entrega: return QStringLiteral("mv.mv_data_entrega");
    case SearchDate::Pedido: return QStringLiteral("mv.mv_data_pedido");
    case SearchDate::Saida: return QStringLiteral("mv.mv_data_ent_sai");
    case SearchDate::Emissao: break;
    }
    return QStringLiteral("mv.mv_data_emissao");
}

// Reads the exact form dd/MM/yyyy and checks the calendar as well: "31/02/2024" throws, and so
// does an empty box.
QDate dateOf(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) throw SearchInputError(QStringLiteral("'%1' não é uma data válida").arg(text.trimmed()));
    return d;
}

// The whole trimmed text must be a number that fits an int: "12a" throws, and so does
// "3000000000", which is above 2147483647. Blank text throws too, so callers test for it first.
int wholeNumberOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok) throw SearchInputError(QStringLiteral("'%1' não é um número inteiro válido").arg(text.trimmed()));
    return n;
}

}  // namespace

// The position in this list is the kind: setKind takes it and the window uses it as the radio
// button's id, so reordering changes what a stored number means. Where two kinds share the
// movement code, the second code parts them: item 2 is "P" with "R", item 3 is "P" with "D".
const std::vector<MovementKind>& movementKinds()
{
    static const std::vector<MovementKind> kinds{
        {QStringLiteral("Venda"), QStringLiteral("L"), QStringLiteral("R")},
        {QStringLiteral("Compra"), QStringLiteral("D"), QStringLiteral("D")},
        {QStringLiteral("Pedido de Venda"), QStringLiteral("P"), QStringLiteral("R")},
        {QStringLiteral("Pedido de Compra"), QStringLiteral("P"), QStringLiteral("D")},
        {QStringLiteral("Orçamento"), QStringLiteral("O"), QStringLiteral("R")},
        {QStringLiteral("Transporte / Saída"), QStringLiteral("R"), QStringLiteral("R")},
        {QStringLiteral("Transporte / Entrada"), QStringLiteral("R"), QStringLiteral("D")},
        {QStringLiteral("Transferência / Saída"), QStringLiteral("T"), QStringLiteral("R")},
        {QStringLiteral("Transferência / Entrada"), QStringLiteral("T"), QStringLiteral("D")},
        {QStringLiteral("Sáida para consumo"), QStringLiteral("S"), QStringLiteral("D")},
        {QStringLiteral("Entrada para consumo"), QStringLiteral("S"), QStringLiteral("R")},
    };
    return kinds;
}

// The order must follow the values of SearchDate, because the window casts the chosen index to it:
// index 3 is "Data Saída" and SearchDate::Saida.
QStringList searchDateCaptions()
{
    return {QStringLiteral("Data Emissão"), QStringLiteral("Data Entrega"), QStringLiteral("Data Pedido"),
            QStringLiteral("Data Saída")};
}

// For 3 units at 10.00 with 5 percent, gross is 30.00, total 28.50 and discount 1.50. Taking the
// discount as the remainder keeps the two amounts adding up to the gross.
LineAmounts lineAmounts(double quantity, double value, double discountPercent)
{
    const double gross = quantity * value;
    LineAmounts a;
    a.total = gross - gross * discountPercent / 100;
    a.discount = gross - a.total;
    return a;
}

// A backslash goes before each special character, so "50%_A" becomes "%50\%\_A%". Empty text gives
// "%%", which matches any name that is not null. Case is left alone: callers upper-case the text
// to match upper() in their SQL.
QString containsPattern(const QString& text)
{
    QString escaped;
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_') escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

// Runs no query: the lists stay empty until the first load. The connection is held by reference
// and must outlive this object.
StockMovementBrowser::StockMovementBrowser(db::Connection& brovik, int company, int branch)
    : brovik_(brovik), company_(company), branch_(branch)
{
}

// An item outside the list is stored, but LoadMovimentacao then returns at once and the former
// rows stay.
void StockMovementBrowser::setKind(int item)
{
    kind_ = item;
    page_ = 0;
    LoadMovimentacao();
}

// Resets the dates and the date choice but leaves the number, series and client texts from the
// last search. Nothing is queried until LoadFiltros.
void StockMovementBrowser::openSearch(const QDate& today)
{
    searchVisible_ = true;
    search_.dataInicial = today.toString(QStringLiteral("dd/MM/yyyy"));
    search_.dataFinal = search_.dataInicial;
    search_.data = SearchDate::Emissao;
}

// Each condition is added together with its parameter, so placeholders and values stay paired. A
// box of blanks adds nothing. The boxes are read whether or not the panel is showing, so texts
// left in them also narrow the default load.
StockMovementBrowser::Filters StockMovementBrowser::BuildSearchFilters() const
{
    Filters f;
    if (!search_.numeroDocumento.trimmed().isEmpty()) {
        f.lines << QStringLiteral(" and mv.id_documento = :p_numero_doc");
        f.params.push_back({QStringLiteral("p_numero_doc"), wholeNumberOf(search_.numeroDocumento)});
    }
    if (!search_.numeroNota.trimmed().isEmpty()) {
        f.lines << QStringLiteral(" and mv.mv_numero_nota = :p_numero_nota");
        f.params.push_back({QStringLiteral("p_numero_nota"), wholeNumberOf(search_.numeroNota)});
    }
    if (!search_.serie.trimmed().isEmpty()) {
        f.lines << QStringLiteral(" and mv.mv_serie = :p_serie");
        f.params.push_back({QStringLiteral("p_serie"), search_.serie.trimmed()});
    }
    if (!search_.cliente.trimmed().isEmpty()) {
        f.lines << QStringLiteral(" and upper(re.re_nome) like :p_cliente escape '\\'");
        f.params.push_back({QStringLiteral("p_cliente"), containsPattern(search_.cliente.trimmed().toUpper())});
    }
    return f;
}

// The filters are built first, so a box that is no whole number throws before a member changes.
// The rows are replaced once the query has returned: if it fails, the former headers, lines and
// current row remain.
void StockMovementBrowser::GetMovimentacao(int company, int branch, const QString& tipo,
                                           const QString& tipoMovimentacao, const QDate& start, const QDate& end,
                                           SearchDate choice)
{
    const Filters filters = BuildSearchFilters();
    QString sql = kHeaderSql;
    db::Params params{{QStringLiteral("p_id_empresa"), company},
                      {QStringLiteral("p_id_filial"), branch},
                      {QStringLiteral("p_tipo"), tipo},
                      {QStringLiteral("p_tipo_movimentacao"), tipoMovimentacao}};
    // A document or invoice number names one document: the dates of an
    // open search give way to it. Without the panel the emission date rules.
    bool withDates = true;
    // With the panel open and invoice number 1523 typed, both dates are ignored. With it closed,
    // the caller's choice is replaced by the emission date.
    if (searchVisible_)
        withDates = search_.numeroDocumento.trimmed().isEmpty() && search_.numeroNota.trimmed().isEmpty();
    else
        choice = SearchDate::Emissao;
    // Both bounds are sent as midnight of their day, and "between" includes both ends.
    if (withDates) {
        sql += QStringLiteral("\n and %1 between :p_data_inicial and :p_data_final ").arg(dateColumn(choice));
        params.push_back({QStringLiteral("p_data_inicial"), QDateTime(start, QTime(0, 0))});
        params.push_back({QStringLiteral("p_data_final"), QDateTime(end, QTime(0, 0))});
    }
    for (const QString& line : filters.lines) sql += u'\n' + line;
    params.insert(params.end(), filters.params.begin(), filters.params.end());
    lastSql_ = sql;
    headers_ = brovik_.selectAll(sql, params);
    // An empty result sets -1, which makes loadLines clear the lines of the former document.
    current_ = headers_.empty() ? -1 : 0;
    loadLines();
}

void StockMovementBrowser::LoadMovimentacao(const QDate& today)
{
    if (kind_ < 0 || kind_ >= static_cast<int>(movementKinds().size())) return;
    const MovementKind& k = movementKinds()[static_cast<size_t>(kind_)];
    GetMovimentacao(company_, branch_, k.tipo, k.tipoMovimentacao, today, today, SearchDate::Emissao);
}

// Checks the dates, then the numbers, and throws at the first bad box.
void StockMovementBrowser::LoadFiltros()
{
    if (kind_ < 0 || kind_ >= static_cast<int>(movementKinds().size())) return;
    // Every box is read before the query is touched.
    const QDate start = dateOf(search_.dataInicial);
    const QDate end = dateOf(search_.dataFinal);
    // Called for its exceptions alone; the result is dropped and GetMovimentacao builds the
    // filters again.
    BuildSearchFilters();
    const MovementKind& k = movementKinds()[static_cast<size_t>(kind_)];
    GetMovimentacao(company_, branch_, k.tipo, k.tipoMovimentacao, start, end, search_.data);
    // Must follow the query: cleared earlier, the flag would make GetMovimentacao ignore the
    // chosen date column and the rule for typed numbers. An exception skips it, which keeps the
    // panel open.
    searchVisible_ = false;
}

// A row outside the list becomes -1, no current document, and the lines are emptied.
void StockMovementBrowser::setCurrent(int row)
{
    current_ = (row >= 0 && row < static_cast<int>(headers_.size())) ? row : -1;
    loadLines();
}

// The keys come from the header row itself, so the lines match the company and branch that row was
// read for.
void StockMovementBrowser::loadLines()
{
    if (current_ < 0) {
        lines_.clear();
        return;
    }
    const Row& h = headers_[static_cast<size_t>(current_)];
    lines_ = brovik_.selectAll(kLinesSql, {{QStringLiteral("p_id_empresa"), h.value(QStringLiteral("ID_EMPRESA"))},
                                           {QStringLiteral("p_id_filial"), h.value(QStringLiteral("ID_FILIAL"))},
                                           {QStringLiteral("id_documento"), h.value(QStringLiteral("ID_DOCUMENTO"))}});
}

// The percentage is the line's IT_DESCONTO; the window shows the two results as the discount in
// money and the line total.
LineAmounts StockMovementBrowser::amountsOf(const Row& line) const
{
    return lineAmounts(line.value(QStringLiteral("IT_QUANTIDADE")).toDouble(),
                       line.value(QStringLiteral("IT_VALOR_PRODUTO")).toDouble(),
                       line.value(QStringLiteral("IT_DESCONTO")).toDouble());
}

// Changes the page number alone: the current document's lines were loaded when it became current.
void StockMovementBrowser::headerDoubleClicked()
{
    if (!headers_.empty()) page_ = 1;
}

// The column order matters: carrierChosen and the window read the id at position 0 and the name at
// position 1.
std::vector<Row> StockMovementBrowser::GetTransportadora(const QString& text)
{
    return brovik_.selectAll(QStringLiteral("select ID_REPRESENTANTE, RE_NOME from representante "
                                            "where upper(RE_NOME) like :p_nome escape '\\' "
                                            "and (re_tipo = 'T' or re_tipo = 'A') and (re_situacao = 'A')"),
                             {{QStringLiteral("p_nome"), containsPattern(text.toUpper())}});
}

// An empty row or an id of zero or less leaves the earlier choice in place and returns that name,
// which is empty before the first choice.
QString StockMovementBrowser::carrierChosen(const Row& row)
{
    if (row.isEmpty() || row.at(0).toInt() <= 0) return carrier_;
    carrier_ = row.at(1).toString();
    return carrier_;
}

}  // namespace fiscal::movements
