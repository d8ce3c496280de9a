#pragma once
// The stock movement browser over the database of Brovik, the sibling
// business system: the working branch's sales, purchases, orders, quotes,
// transports, transfers and consumption, with the lines of each document.
// Read-only: it writes nothing to either database. The rules, queries and
// search state live here; the window only binds them.

#include "db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

namespace fiscal::movements {

// The kinds of movement, by item of the kind choice: the captions and the
// two codes the header query compares. The consumption pair runs the other
// way round from transports and transfers ("Sáida" with "D").
struct MovementKind {
    QString caption;
    QString tipoMovimentacao;  // MV_TIPO_MOVIMENTACAO
    QString tipo;              // MV_TIPO
};
const std::vector<MovementKind>& movementKinds();

// The date a search filters by.
enum class SearchDate { Emissao = 0, Entrega = 1, Pedido = 2, Saida = 3 };
QStringList searchDateCaptions();  // "Data Emissão", "Data Entrega", "Data Pedido", "Data Saída"

// A box of the search panel holding what is no date or no whole number: the
// search stops before the query is touched.
class SearchInputError : public std::runtime_error {
public:
    explicit SearchInputError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// One line of a document with its two computed amounts, in floating point
// without rounding: gross = quantity × value; total = gross − gross ×
// discount / 100; discount = gross − total.
struct LineAmounts {
    double total = 0;
    double discount = 0;
};
LineAmounts lineAmounts(double quantity, double value, double discountPercent);

// The texts of the search panel; they survive hiding it.
struct SearchBoxes {
    QString numeroDocumento;
    QString numeroNota;
    QString serie;
    QString cliente;  // upper-cased as typed
    QString dataInicial;  // dd/MM/yyyy
    QString dataFinal;
    SearchDate data = SearchDate::Emissao;
};

class StockMovementBrowser {
public:
    // The Brovik connection stays the caller's; company and branch are the
    // working ones.
    StockMovementBrowser(db::Connection& brovik, int company, int branch);

    // Item of the kind choice (-1: none chosen) and its change: page 0, and
    // the default load.
    int kind() const { return kind_; }
    void setKind(int item);

    SearchBoxes& search() { return search_; }
    const SearchBoxes& search() const { return search_; }
    bool searchVisible() const { return searchVisible_; }
    // "&Pesq.": the panel shows with both dates today and the emission date.
    void openSearch(const QDate& today = QDate::currentDate());
    void closeSearch() { searchVisible_ = false; }

    // The header query rebuilt and run (throws SearchInputError for a box
    // that holds no whole number, db::Error when the query fails).
    void GetMovimentacao(int company, int branch, const QString& tipo, const QString& tipoMovimentacao,
                         const QDate& start, const QDate& end, SearchDate choice);
    // The kind's default load: today as both dates, the emission date.
    void LoadMovimentacao(const QDate& today = QDate::currentDate());
    // "&Pesquisar": the panel's dates and date choice; then the panel hides.
    // A box that is no date stops here, the rows kept and the panel open.
    void LoadFiltros();

    // The extra conditions of the boxes, one line each, and their values.
    struct Filters {
        QStringList lines;
        db::Params params;
    };
    Filters BuildSearchFilters() const;

    // The headers found, and the current one with its lines.
    const std::vector<db::Row>& headers() const { return headers_; }
    int current() const { return current_; }
    void setCurrent(int row);  // reloads the lines
    const std::vector<db::Row>& lines() const { return lines_; }
    LineAmounts amountsOf(const db::Row& line) const;

    // The top pages: 0 documents, 1 their products.
    int page() const { return page_; }
    void headerDoubleClicked();  // page 1 only when there are documents
    void lineDoubleClicked() { page_ = 0; }

    // The carrier search: active persons of kind "T" or "A" whose name holds
    // the text as typed; a row's id and name.
    std::vector<db::Row> GetTransportadora(const QString& text);
    // A carrier row chosen: its name, or nothing for id 0.
    QString carrierChosen(const db::Row& row);
    const QString& carrier() const { return carrier_; }

    // The last SQL the header query ran (for the tests).
    const QString& lastSql() const { return lastSql_; }

private:
    void loadLines();

    db::Connection& brovik_;
    int company_;
    int branch_;
    int kind_ = 0;
    int page_ = 0;
    bool searchVisible_ = false;
    SearchBoxes search_;
    std::vector<db::Row> headers_;
    std::vector<db::Row> lines_;
    int current_ = -1;
    QString carrier_;
    QString lastSql_;
};

// The LIKE pattern "%text%" with the user's own % and _ (and the escape
// character) taken literally, for "LIKE ... ESCAPE '\'".
QString containsPattern(const QString& text);

}  // namespace fiscal::movements
