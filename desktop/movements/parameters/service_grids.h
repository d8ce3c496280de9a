#pragma once
// The two grids of the service accounting: the company's accounting
// configurations of services ("Configuração Contábil Para Serviço") and the
// link of taxes, fiscal codes and tables ("Vinculação Imposto, Código
// Fiscal e Tabela"). Both keep their changes until "&OK" applies them in
// one transaction; "&Cancelar" drops them.

#include "db/database.h"
#include "dialogs/form_dialog.h"

#include <QString>
#include <QStringList>
#include <vector>

class QTableWidget;

namespace fiscal::movements {

// Rows of text cells with what became of each since the load.
class CachedRows {
public:
    enum class State { Loaded, Edited, Inserted };
    struct Entry {
        QStringList cells;
        State state = State::Loaded;
        db::Value key;  // the key as loaded (null for an inserted row)
    };

    explicit CachedRows(QStringList columns) : columns_(std::move(columns)) {}
    const QStringList& columns() const { return columns_; }
    const std::vector<Entry>& rows() const { return rows_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    QString cell(int row, int column) const { return rows_.at(static_cast<size_t>(row)).cells.value(column); }
    void setCell(int row, int column, const QString& text);
    int addRow(const QStringList& cells);
    void removeRow(int row);
    bool hasChanges() const { return !removed_.empty() || changed_; }
    void reset(std::vector<Entry> rows);
    const std::vector<db::Value>& removedKeys() const { return removed_; }

private:
    QStringList columns_;
    std::vector<Entry> rows_;
    std::vector<db::Value> removed_;
    bool changed_ = false;
};

class ServiceConfigModel {
public:
    // ID_CONFIGURACAO_SERVICO, CC_DESCRICAO_CONFIGURACAO, the four accounts and the two histories.
    static const QStringList& columnNames();
    static const QStringList& captions();

    ServiceConfigModel(db::Connection& connection, int company);
    void load();
    CachedRows& rows() { return rows_; }
    // A new row with the company and the next free id.
    int addRow();
    // The first fault of the typed rows; empty when they may be applied.
    QString check() const;
    // Applies every change in one transaction; throws with nothing written.
    void apply();

private:
    db::Connection& db_;
    int company_;
    CachedRows rows_;
};

struct LookupItem {
    QString key;
    QString text;
};

class TaxCfopLinkModel {
public:
    // ID_IMPOSTO_CODIGO_FISCAL, ID_IMPOSTO, ID_CODIGO_FISCAL, ID_TABELA.
    static const QStringList& columnNames();
    static const QStringList& captions();

    explicit TaxCfopLinkModel(db::Connection& connection);
    void load();
    CachedRows& rows() { return rows_; }
    int addRow();
    const std::vector<LookupItem>& taxes() const { return taxes_; }
    const std::vector<LookupItem>& codes() const { return codes_; }
    const std::vector<LookupItem>& tables() const { return tables_; }
    QString check() const;
    // New rows through SP_INSERT_IMPOSTO_CODIGO_FISCAL, all in one transaction.
    void apply();

private:
    db::Connection& db_;
    CachedRows rows_;
    std::vector<LookupItem> taxes_, codes_, tables_;
};

// The window of either grid: the rows in a table, "Incluir" and "Excluir"
// for rows, "&OK" and "&Cancelar".
class ServiceGridDialog : public core::FormDialog {
public:
    QTableWidget* table() const { return table_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* addRowButton() const { return add_; }
    QPushButton* removeRowButton() const { return remove_; }
    // Applies the changes and closes; a fault is shown and the window stays.
    void applyAndClose();

protected:
    ServiceGridDialog(const QStringList& captions, QWidget* parent);
    // Called by the descendant once its model is built.
    void setRows(CachedRows& rows);
    void showRows();
    virtual int addRow() = 0;
    virtual QString check() const = 0;
    virtual void apply() = 0;
    // Lookup choices of a column (none: a text cell).
    virtual const std::vector<LookupItem>* lookup(int) const { return nullptr; }

private:
    void cellEdited(int row, int column);

    CachedRows* rows_ = nullptr;
    QTableWidget* table_;
    QPushButton *ok_, *add_, *remove_;
    bool filling_ = false;
};

class TsysDlgConfigServico : public ServiceGridDialog {
public:
    TsysDlgConfigServico(db::Connection& connection, int company, QWidget* parent = nullptr);
    ServiceConfigModel& model() { return model_; }

protected:
    int addRow() override { return model_.addRow(); }
    QString check() const override { return model_.check(); }
    void apply() override { model_.apply(); }

private:
    ServiceConfigModel model_;
};

class TsysDlgVinculacaoImpostoCfopTabela : public ServiceGridDialog {
public:
    explicit TsysDlgVinculacaoImpostoCfopTabela(db::Connection& connection, QWidget* parent = nullptr);
    TaxCfopLinkModel& model() { return model_; }

protected:
    int addRow() override { return model_.addRow(); }
    QString check() const override { return model_.check(); }
    void apply() override { model_.apply(); }
    const std::vector<LookupItem>* lookup(int column) const override;

private:
    TaxCfopLinkModel model_;
};

}  // namespace fiscal::movements
