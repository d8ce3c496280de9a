#pragma once
// The modal search of any table ("Pesquisa"): the caller names the table,
// the searchable fields and fixed filters; the user picks a row and the
// key value (or values) of that row go back. LocateAndPick opens it for
// the lookup buttons of the forms and copies the pick into the record.

#include "table/sys_sql.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace fiscal::core {

struct LocateFileInputs {
    QString tableName;
    bool multiEmpresa = false;
    bool multiFilial = false;
    CompanyBranch companyBranch;  // of the asking form's working context
    QStringList searchFields;  // the select list; the combo shows their captions in the same order
    QStringList captions;
    std::optional<LabelArray> labels;
    std::optional<QStringList> andFields;
    std::optional<ValueArray> andValues;
    std::optional<QStringList> orFields;
    std::optional<ValueArray> orValues;
    std::optional<QStringList> orderFields;
    QStringList keyFields;  // one name, or several
};

// The search without its window.
class LocateFileSearch {
public:
    LocateFileSearch(db::Connection* connection, LocateFileInputs inputs);
    const LocateFileInputs& inputs() const { return inputs_; }
    // True when rows came back; database errors propagate.
    bool search(int fieldIndex, const QString& text, bool partial);
    TSysQuery& result() { return qryLocate_; }
    // The key values of a row (one per key name; Null when the result lacks it).
    ValueArray pick(int row);

private:
    LocateFileInputs inputs_;
    TSysQuery qryLocate_;
};

class TDlgLocateFile : public QDialog {
    Q_OBJECT
public:
    TDlgLocateFile(db::Connection* connection, LocateFileInputs inputs, QWidget* parent = nullptr);

    QComboBox* comboBoxLocate() const { return combo_; }
    QLineEdit* editLocate() const { return edit_; }
    QPushButton* btnExecutar() const { return run_; }
    QRadioButton* exata() const { return exact_; }
    QRadioButton* parcial() const { return partial_; }
    QTableWidget* dbGridLocate() const { return grid_; }
    QPushButton* btnOK() const { return ok_; }

    void execute();  // the search of the button
    void choose();   // double click, Enter or OK
    const ValueArray& picked() const { return picked_; }

private:
    LocateFileSearch search_;
    QComboBox* combo_;
    QLineEdit* edit_;
    QPushButton* run_;
    QRadioButton *exact_, *partial_;
    QTableWidget* grid_;
    QPushButton *ok_, *cancel_;
    ValueArray picked_;
};

struct LocateAndPickRequest {
    TDataSet* target = nullptr;        // the dataset behind the code box
    TDataSet* targetMaster = nullptr;  // its master, when it is a detail
    const TDataSet* source = nullptr;  // whose fields are offered for the search
    QString tableName;
    QString caption;
    QString searchField;
    std::optional<QStringList> andFields;
    std::optional<ValueArray> andValues;
    std::optional<QStringList> orFields;
    std::optional<ValueArray> orValues;
    QStringList keyFields;
    QStringList targetFields;
    bool multiEmpresa = false;
    bool multiFilial = false;
    CompanyBranch companyBranch;  // of the asking form's working context
    bool exact = false;
};

// Shows the dialog (through exec, a modal run by default); on OK copies the
// picked values into the target fields of the same position. True on OK.
bool LocateAndPick(const LocateAndPickRequest& request, db::Connection* connection,
                   const std::function<bool(TDlgLocateFile&)>& exec = {});

}  // namespace fiscal::core
