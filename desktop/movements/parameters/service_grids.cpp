/*
 * Moves grid rows from the database into a text cache, lets a table window edit that cache, and
 * writes the differences back when the window is confirmed. A model's load fills its CachedRows;
 * showRows draws them, and table signals send edits back through setCell, which records what
 * became of the row. On OK, the window runs check and then apply, which deletes, inserts or
 * updates by that record and reloads. Table and cache share row numbers, so whatever adds or
 * removes a cached row must be followed by showRows.
 */
#include "parameters/service_grids.h"

#include "dialogs/message_boxes.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fiscal::movements {

// ---- Cached rows --------------------------------------------------------------

void CachedRows::setCell(int row, int column, const QString& text)
{
    Entry& e = rows_.at(static_cast<size_t>(row));
    // Equal text leaves the row's state alone, so confirming a cell without changing it causes no
    // update. A column beyond the stored cells reads as empty, so writing empty text there does
    // nothing either.
    if (e.cells.value(column) == text) return;
    while (e.cells.size() <= column) e.cells.append(QString());
    e.cells[column] = text;
    // An inserted row stays Inserted however often it is edited: it has no stored key for an
    // update to find, so apply must still insert it.
    if (e.state == State::Loaded) e.state = State::Edited;
    changed_ = true;
}

// Missing cells are padded with empty text up to the column count, because the apply methods index
// cells directly. A row given just its id in an eight-column grid gets seven empty cells. Returns
// the new row's index, which is the last.
int CachedRows::addRow(const QStringList& cells)
{
    Entry e;
    e.cells = cells;
    while (e.cells.size() < columns_.size()) e.cells.append(QString());
    e.state = State::Inserted;
    rows_.push_back(std::move(e));
    changed_ = true;
    return rowCount() - 1;
}

void CachedRows::removeRow(int row)
{
    const Entry& e = rows_.at(static_cast<size_t>(row));
    // Only a row that came from the database leaves a key to delete; an inserted one simply
    // vanishes. The key is copied before the erase, which invalidates the reference e.
    if (e.state != State::Inserted) removed_.push_back(e.key);
    rows_.erase(rows_.begin() + row);
    changed_ = true;
}

// Makes the given rows the new baseline: pending deletions and the change flag go with the old
// ones. Calling it before changes are applied loses them.
void CachedRows::reset(std::vector<Entry> rows)
{
    rows_ = std::move(rows);
    removed_.clear();
    changed_ = false;
}

namespace {

// Turns query rows into unedited entries. The select must put the key in its first column, since
// that value is kept untrimmed as the key for later updates and deletes, whatever is typed over
// the cell. Nulls become empty text, the others are trimmed.
std::vector<CachedRows::Entry> entriesOf(const std::vector<db::Row>& rows, int columns)
{
    std::vector<CachedRows::Entry> out;
    for (const db::Row& r : rows) {
        CachedRows::Entry e;
        for (int i = 0; i < columns; ++i) e.cells.append(r.at(i).isNull() ? QString() : r.at(i).toString().trimmed());
        e.key = r.at(0);
        out.push_back(std::move(e));
    }
    return out;
}

// Accepts a signed 64-bit integer with blanks around it: "-3" and " 12 " pass, while empty text,
// "1,5" and anything beyond the range fail.
bool isWholeNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

db::Value textOrNull(const QString& text)
{
    return text.trimmed().isEmpty() ? db::Value() : db::Value(text.trimmed());
}

// Blank gives null, but text that is no number gives 0, so the columns sent through here rely on
// check having run first.
db::Value numberOrNull(const QString& text)
{
    return text.trimmed().isEmpty() ? db::Value() : db::Value(text.trimmed().toLongLong());
}

// One above the highest id found in the query's first row and in the cached rows. Counting the
// cache keeps several unsaved rows apart: with 7 stored, the first new row gets 8 and the next 9.
int nextId(const CachedRows& rows, const std::vector<db::Row>& stored)
{
    long long top = stored.empty() ? 0 : stored.front().at(0).toInt64();
    for (const CachedRows::Entry& e : rows.rows()) top = std::max(top, e.cells.value(0).trimmed().toLongLong());
    return static_cast<int>(top + 1);
}

}  // namespace

// ---- Service accounting configuration ----------------------------------------

const QStringList& ServiceConfigModel::columnNames()
{
    static const QStringList names{"ID_CONFIGURACAO_SERVICO", "CC_DESCRICAO_CONFIGURACAO", "ID_PLANO_DEBITO",
                                   "ID_PLANO_DEBITO_APRAZO",  "ID_PLANO_CREDITO",          "ID_PLANO_CREDITO_APRAZO",
                                   "CC_HISTORICO",            "CC_HISTORICO_APRAZO"};
    return names;
}

const QStringList& ServiceConfigModel::captions()
{
    static const QStringList names{"Código",         "Descrição",        "Débito",    "Débito a Prazo",
                                   "Crédito",        "Crédito a Prazo",  "Histórico", "Histórico a Prazo"};
    return names;
}

ServiceConfigModel::ServiceConfigModel(db::Connection& connection, int company)
    : db_(connection), company_(company), rows_(columnNames())
{
}

// The order of columnNames fixes the cell indexes used in check and apply, so the list, the
// captions and those indexes must change together.
void ServiceConfigModel::load()
{
    rows_.reset(entriesOf(db_.selectAll(QStringLiteral("select %1 from CONFIGURACAO_SERVICO where ID_EMPRESA = :E"
                                                       " order by ID_CONFIGURACAO_SERVICO")
                                            .arg(columnNames().join(QStringLiteral(", "))),
                                        {{"E", company_}}),
                          static_cast<int>(columnNames().size())));
}

// Asks the database again for each new row, so stored ids that are not in the grid count too,
// including those of rows removed but not yet applied. The id is only a proposal: its cell can be
// edited like the others.
int ServiceConfigModel::addRow()
{
    const std::vector<db::Row> top = db_.selectAll(
        QStringLiteral("select max(ID_CONFIGURACAO_SERVICO) from CONFIGURACAO_SERVICO where ID_EMPRESA = :E"),
        {{"E", company_}});
    return rows_.addRow({QString::number(nextId(rows_, top))});
}

// Stops at the first fault, counting lines from 1 as the user sees them. The id, the description
// and the four accounts in columns 2 to 5 are required; the two histories may stay blank and are
// stored as null.
QString ServiceConfigModel::check() const
{
    for (int r = 0; r < rows_.rowCount(); ++r) {
        const QString line = QString::number(r + 1);
        if (!isWholeNumber(rows_.cell(r, 0))) return QStringLiteral("Código inválido na linha %1!").arg(line);
        if (rows_.cell(r, 1).trimmed().isEmpty()) return QStringLiteral("Informe a descrição na linha %1!").arg(line);
        for (int c = 2; c <= 5; ++c)
            if (!isWholeNumber(rows_.cell(r, c)))
                return QStringLiteral("Informe a conta \"%1\" na linha %2!").arg(captions().at(c), line);
    }
    return {};
}

void ServiceConfigModel::apply()
{
    // Checked here as well as in the window, so a direct call on the model cannot get past the
    // rules. It throws before the transaction opens.
    const QString fault = check();
    if (!fault.isEmpty()) throw std::runtime_error(fault.toStdString());
    db::ScopedTransaction tx(db_);
    // Deletions go first, so a new or renumbered row can take the id of a removed one within the
    // same transaction.
    for (const db::Value& key : rows_.removedKeys())
        db_.execute(QStringLiteral("delete from CONFIGURACAO_SERVICO where ID_EMPRESA = :E and ID_CONFIGURACAO_SERVICO = :K"),
                    {{"E", company_}, {"K", key}});
    for (const CachedRows::Entry& e : rows_.rows()) {
        if (e.state == CachedRows::State::Loaded) continue;
        db::Params p{{"E", company_},
                     {"ID", numberOrNull(e.cells[0])},
                     {"DESC", textOrNull(e.cells[1])},
                     {"D", numberOrNull(e.cells[2])},
                     {"DP", numberOrNull(e.cells[3])},
                     {"C", numberOrNull(e.cells[4])},
                     {"CP", numberOrNull(e.cells[5])},
                     {"H", textOrNull(e.cells[6])},
                     {"HP", textOrNull(e.cells[7])}};
        if (e.state == CachedRows::State::Inserted) {
            db_.execute(QStringLiteral("insert into CONFIGURACAO_SERVICO (ID_EMPRESA, ID_CONFIGURACAO_SERVICO,"
                                       " CC_DESCRICAO_CONFIGURACAO, ID_PLANO_DEBITO, ID_PLANO_DEBITO_APRAZO,"
                                       " ID_PLANO_CREDITO, ID_PLANO_CREDITO_APRAZO, CC_HISTORICO, CC_HISTORICO_APRAZO)"
                                       " values (:E, :ID, :DESC, :D, :DP, :C, :CP, :H, :HP)"),
                        p);
        } else {
            // The id itself can be edited, so the row is found by its key as loaded: changing 4 to
            // 9 sets ID to 9 where K is 4.
            p.emplace_back(QStringLiteral("K"), e.key);
            db_.execute(QStringLiteral("update CONFIGURACAO_SERVICO set ID_CONFIGURACAO_SERVICO = :ID,"
                                       " CC_DESCRICAO_CONFIGURACAO = :DESC, ID_PLANO_DEBITO = :D,"
                                       " ID_PLANO_DEBITO_APRAZO = :DP, ID_PLANO_CREDITO = :C,"
                                       " ID_PLANO_CREDITO_APRAZO = :CP, CC_HISTORICO = :H, CC_HISTORICO_APRAZO = :HP"
                                       " where ID_EMPRESA = :E and ID_CONFIGURACAO_SERVICO = :K"),
                        p);
        }
    }
    tx.commit();
    // Reloading turns every row back to Loaded with its current key. Without it a second apply
    // would insert the new rows again and look for renumbered rows under their old ids.
    load();
}

// ---- Tax, fiscal code and table link -------------------------------------------

const QStringList& TaxCfopLinkModel::columnNames()
{
    static const QStringList names{"ID_IMPOSTO_CODIGO_FISCAL", "ID_IMPOSTO", "ID_CODIGO_FISCAL", "ID_TABELA"};
    return names;
}

const QStringList& TaxCfopLinkModel::captions()
{
    static const QStringList names{"Código", "Imposto", "Código Fiscal", "Tabela"};
    return names;
}

TaxCfopLinkModel::TaxCfopLinkModel(db::Connection& connection) : db_(connection), rows_(columnNames()) {}

void TaxCfopLinkModel::load()
{
    // Makes choices such as key "3" with text "3 - PIS". The key is trimmed just as the grid cells
    // are, so that the window can match one with the other.
    auto lookupOf = [this](const QString& sql) {
        std::vector<LookupItem> out;
        for (const db::Row& r : db_.selectAll(sql))
            out.push_back({r.at(0).toString().trimmed(), r.at(0).toString().trimmed() + QStringLiteral(" - ") +
                                                             r.at(1).toString().trimmed()});
        return out;
    };
    taxes_ = lookupOf(QStringLiteral("select ID_IMPOSTO, IM_DESCRICAO from IMPOSTO order by IM_DESCRICAO"));
    codes_ = lookupOf(QStringLiteral("select ID_CODIGO_FISCAL, CF_DESCRICAO from CODIGO_FISCAL order by ID_CODIGO_FISCAL"));
    tables_ = lookupOf(QStringLiteral("select ID_TABELA, TB_DESCRICAO from TABELA order by TB_DESCRICAO"));
    rows_.reset(entriesOf(db_.selectAll(QStringLiteral("select %1 from IMPOSTO_CODIGO_FISCAL"
                                                       " order by ID_IMPOSTO_CODIGO_FISCAL")
                                            .arg(columnNames().join(QStringLiteral(", ")))),
                          static_cast<int>(columnNames().size())));
}

// The id cell starts blank and is never written from the grid; the reload after apply fills it in.
int TaxCfopLinkModel::addRow()
{
    // The procedure gives the id when the row is applied.
    return rows_.addRow({QString()});
}

// Tax and table are required. The fiscal code may stay blank, and the link is then stored with a
// null code.
QString TaxCfopLinkModel::check() const
{
    for (int r = 0; r < rows_.rowCount(); ++r) {
        const QString line = QString::number(r + 1);
        if (!isWholeNumber(rows_.cell(r, 1))) return QStringLiteral("Informe o imposto na linha %1!").arg(line);
        if (!isWholeNumber(rows_.cell(r, 3))) return QStringLiteral("Informe a tabela na linha %1!").arg(line);
    }
    return {};
}

void TaxCfopLinkModel::apply()
{
    const QString fault = check();
    if (!fault.isEmpty()) throw std::runtime_error(fault.toStdString());
    db::ScopedTransaction tx(db_);
    for (const db::Value& key : rows_.removedKeys())
        db_.execute(QStringLiteral("delete from IMPOSTO_CODIGO_FISCAL where ID_IMPOSTO_CODIGO_FISCAL = :K"), {{"K", key}});
    for (const CachedRows::Entry& e : rows_.rows()) {
        // The insert branch below picks these values by position, 0 for the tax, 1 for the fiscal
        // code and 2 for the table, so their order matters. The fiscal code goes as text, the
        // other two as numbers.
        const db::Params p{{"T", numberOrNull(e.cells[1])}, {"CF", textOrNull(e.cells[2])}, {"TB", numberOrNull(e.cells[3])}};
        if (e.state == CachedRows::State::Inserted) {
            db::Params in{{"PID_IMPOSTO_CODIGO_FISCAL", 0}};
            in.emplace_back("PID_IMPOSTO", p[0].second);
            in.emplace_back("PID_CODIGO_FISCAL", p[1].second);
            in.emplace_back("PID_TABELA", p[2].second);
            db_.executeProcedure(QStringLiteral("SP_INSERT_IMPOSTO_CODIGO_FISCAL"), in);
        } else if (e.state == CachedRows::State::Edited) {
            db::Params up = p;
            up.emplace_back(QStringLiteral("K"), e.key);
            db_.execute(QStringLiteral("update IMPOSTO_CODIGO_FISCAL set ID_IMPOSTO = :T, ID_CODIGO_FISCAL = :CF,"
                                       " ID_TABELA = :TB where ID_IMPOSTO_CODIGO_FISCAL = :K"),
                        up);
        }
    }
    tx.commit();
    // Brings in the ids of the new rows, which then count as Loaded and are updated, not inserted,
    // by a later apply.
    load();
}

// ---- The windows ------------------------------------------------------------------

ServiceGridDialog::ServiceGridDialog(const QStringList& captions, QWidget* parent) : FormDialog(parent, false)
{
    table_ = new QTableWidget(0, static_cast<int>(captions.size()), this);
    table_->setHorizontalHeaderLabels(captions);
    table_->horizontalHeader()->setStretchLastSection(true);
    body()->addWidget(table_);
    add_ = new QPushButton(QStringLiteral("&Incluir"), this);
    remove_ = new QPushButton(QStringLiteral("E&xcluir"), this);
    ok_ = new QPushButton(QStringLiteral("&OK"), this);
    addButton(add_);
    addButton(remove_);
    addButton(ok_);
    connect(table_, &QTableWidget::cellChanged, this, [this](int r, int c) { cellEdited(r, c); });
    connect(add_, &QPushButton::clicked, this, [this] {
        try {
            // The new row goes into the cache first and the table is redrawn from it. The cursor
            // lands on column 1, as column 0 holds the id. An exception, from the id query for
            // instance, must not escape into Qt's event loop, so it is shown here.
            const int row = addRow();
            showRows();
            table_->setCurrentCell(row, 1);
        } catch (const std::exception& e) {
            core::ShowErrorMessage(QString::fromUtf8(e.what()));
        }
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        const int row = table_->currentRow();
        // The current row is -1 when nothing is selected.
        if (row < 0 || row >= rows_->rowCount()) return;
        rows_->removeRow(row);
        showRows();
    });
    connect(ok_, &QPushButton::clicked, this, [this] { applyAndClose(); });
}

// Keeps a pointer to rows owned by the descendant's model. That model is built after this base
// class, so the rows cannot be passed to the constructor; this call must come before showRows,
// which uses the pointer unchecked.
void ServiceGridDialog::setRows(CachedRows& rows)
{
    rows_ = &rows;
}

void ServiceGridDialog::showRows()
{
    // Placing items fires cellChanged just as typing does; the flag keeps cellEdited from taking
    // the fill for user edits.
    filling_ = true;
    table_->setRowCount(rows_->rowCount());
    for (int r = 0; r < rows_->rowCount(); ++r) {
        for (int c = 0; c < table_->columnCount(); ++c) {
            if (const std::vector<LookupItem>* items = lookup(c)) {
                auto* box = new QComboBox(table_);
                box->addItem(QString(), QString());
                for (const LookupItem& i : *items) box->addItem(i.text, i.key);
                // A key missing from the choices gives -1 from findData, raised to 0 to show the
                // blank entry. The signal is connected only afterwards, so this first selection
                // does not touch the cached cell.
                box->setCurrentIndex(std::max(0, box->findData(rows_->cell(r, c))));
                // The row and column are fixed when the box is made. After a removal the rows
                // below move up, so the redraw must replace the boxes; setCellWidget deletes the
                // one it displaces.
                connect(box, &QComboBox::currentIndexChanged, this, [this, box, r, c] {
                    if (!filling_) rows_->setCell(r, c, box->currentData().toString());
                });
                table_->setCellWidget(r, c, box);
            } else {
                auto* item = new QTableWidgetItem(rows_->cell(r, c));
                table_->setItem(r, c, item);
            }
        }
    }
    filling_ = false;
}

void ServiceGridDialog::cellEdited(int row, int column)
{
    if (filling_ || row >= rows_->rowCount()) return;
    if (QTableWidgetItem* item = table_->item(row, column)) rows_->setCell(row, column, item->text());
}

// A typing fault gives a warning, a failed write an error, and both leave the window open. When
// the write fails before its commit, the cached edits and removals are still there, so the user
// can correct them and press OK again.
void ServiceGridDialog::applyAndClose()
{
    const QString fault = check();
    if (!fault.isEmpty()) {
        core::ShowWarningMessage(fault);
        return;
    }
    try {
        apply();
    } catch (const std::exception& e) {
        core::ShowErrorMessage(QStringLiteral("Ocorreu um erro ao gravar as alterações!\n") + QString::fromUtf8(e.what()));
        return;
    }
    accept();
}

TsysDlgConfigServico::TsysDlgConfigServico(db::Connection& connection, int company, QWidget* parent)
    : ServiceGridDialog(ServiceConfigModel::captions(), parent), model_(connection, company)
{
    setObjectName(QStringLiteral("sysDlgConfigServico"));
    setWindowTitle(QStringLiteral("Configuração Contábil Para Serviço"));
    setHeading(QStringLiteral("Configuração Contábil Para Serviço"));
    // The rows are bound before the load because load refills the same CachedRows object in place,
    // which keeps the pointer valid; showRows must come last to draw what was loaded.
    setRows(model_.rows());
    model_.load();
    showRows();
}

TsysDlgVinculacaoImpostoCfopTabela::TsysDlgVinculacaoImpostoCfopTabela(db::Connection& connection, QWidget* parent)
    : ServiceGridDialog(TaxCfopLinkModel::captions(), parent), model_(connection)
{
    setObjectName(QStringLiteral("sysDlgVinculacaoImpostoCfopTabela"));
    setWindowTitle(QStringLiteral("Vinculação Imposto, Código Fiscal e Tabela"));
    setHeading(QStringLiteral("Vinculação Imposto, Código Fiscal e Tabela"));
    setRows(model_.rows());
    model_.load();
    showRows();
}

// Column 0, the id, stays a text cell. The lists belong to the model and are filled by its load,
// so showRows has to run after it to offer any choices.
const std::vector<LookupItem>* TsysDlgVinculacaoImpostoCfopTabela::lookup(int column) const
{
    switch (column) {
    case 1: return &model_.taxes();
    case 2: return &model_.codes();
    case 3: return &model_.tables();
    default: return nullptr;
    }
}

}  // namespace fiscal::movements
