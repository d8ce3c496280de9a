#pragma once
// The windows of the registries: the record's editors above the grid of
// its detail rows. The grid forwards to the shared detail-grid behaviour:
// entering it edits the record, Insert adds a row, Delete asks and removes.

#include "forms/dlg_default.h"
#include "registries/registry_forms.h"

#include <QTableWidget>

#include <functional>
#include <map>

class QComboBox;
class QToolButton;
class QVBoxLayout;

namespace fiscal::core {
class TDlgLocateFile;
}

namespace fiscal::movements {

// A long list searched by typing part of a name (the municipalities): the
// combo becomes editable and completes what is typed from its items; leaving
// it on a text that names an item chooses that item (activated), any other
// text has showAgain put the record's value back.
void searchByTyping(QComboBox* combo, std::function<void()> showAgain);

class DetailGridView : public QTableWidget {
    Q_OBJECT
public:
    DetailGridView(core::DetailGrid& grid, core::TDlgDefault& window, QWidget* parent = nullptr);
    ~DetailGridView() override;
    core::DetailGrid& grid() const { return grid_; }
    // Shows the rows as the query holds them.
    void refresh();
    // Columns chosen from a list: the key column stored, the text shown.
    struct Lookup {
        core::TSysQuery* list;
        QString keyColumn, textColumn;
    };
    void setLookup(const QString& column, Lookup lookup);
    // The text of a key in a column's list (the key itself when unlisted).
    QString lookupText(const QString& column, const db::Value& key) const;
    std::vector<std::pair<QString, QString>> lookupItems(const QString& column) const;  // (key, text)

    // Rows whose year in this column differs from the first row's are
    // painted in the button-face colour.
    QString yearField;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void cellEdited(QTableWidgetItem* item);
    void moveTo(int row);

    core::DetailGrid& grid_;
    core::TDlgDefault& window_;
    std::vector<int> columns_;  // field index of each column
    std::map<QString, Lookup> lookups_;
    bool filling_ = false;
};

class RegistryWindow : public core::TDlgDefault {
    Q_OBJECT
public:
    // A field chosen from one of the form's lookup queries (named as the
    // form named it): the key column stored, the text column shown. With a
    // search table, a button beside the list opens the search ("Pesquisa")
    // over that table, offering the columns of the search query.
    struct ListedField {
        QString list, keyColumn, textColumn;
        QString searchTable, searchQuery, searchField;
    };
    // combos: "value=caption" items of the coded fields.
    RegistryWindow(std::unique_ptr<core::DataEntryForm> logic, const QString& formName, const QString& caption,
                   std::map<QString, QStringList> combos, std::vector<core::DetailGrid*> grids,
                   QWidget* parent = nullptr);
    RegistryWindow(std::unique_ptr<core::DataEntryForm> logic, const QString& formName, const QString& caption,
                   std::map<QString, QStringList> combos, std::map<QString, ListedField> lists,
                   std::vector<core::DetailGrid*> grids, QWidget* parent = nullptr);
    ~RegistryWindow() override;
    DetailGridView* gridView(int i = 0) const { return views_.at(static_cast<size_t>(i)); }
    QWidget* editor(const QString& field) const;
    // The search button beside a listed field; none without a search.
    QToolButton* searchButton(const QString& field) const;
    // Runs the search dialog (a modal run when unset); true on OK.
    std::function<bool(core::TDlgLocateFile&)> runSearch;

protected:
    DetailGridView* addGrid(core::DetailGrid& grid);

private:
    QVBoxLayout* page_ = nullptr;
    std::vector<DetailGridView*> views_;
    std::vector<std::pair<QString, QWidget*>> editors_;
    std::vector<std::pair<QString, QToolButton*>> searches_;
};

// The windows of the family, named by their commands' form classes.
class TDlgCadTabela : public RegistryWindow {
public:
    TDlgCadTabela(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
};
class TDlgCadTabelaFator : public RegistryWindow {
public:
    TDlgCadTabelaFator(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
};
class TDlgCadCodigoFiscal : public RegistryWindow {
public:
    TDlgCadCodigoFiscal(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
};
class TDlgCadImposto : public RegistryWindow {
public:
    TDlgCadImposto(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
};
class TDlgCadRegime : public RegistryWindow {
public:
    TDlgCadRegime(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
};
class TDlgCadLivroFiscal : public RegistryWindow {
public:
    TDlgCadLivroFiscal(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
};
class TDlgCadReceita : public core::TDlgCad {
public:
    TDlgCadReceita(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
};
class TDlgCadDetalhe_Fiscal : public core::TDlgCad {
public:
    TDlgCadDetalhe_Fiscal(core::FormContext context, bool rightsPresent, int rights, QWidget* parent = nullptr);
};

// The window of one of them, over a new form of its kind; none for another name.
QWidget* CreateRegistryWindow(const QString& formName, core::FormContext context, bool rightsPresent, int rights,
                              QWidget* parent = nullptr);
const QStringList& registryFormNames();

}  // namespace fiscal::movements
