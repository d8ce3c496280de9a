#pragma once
// The multi-selection dialog of the reports and declarations: the rows of
// a query as a check tree under "Informações" / "Selecionar Tudo".

#include "db/database.h"
#include "form_dialog.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace fiscal::core {

struct RecordSelect {
    bool selected = false;
    QString key;      // the key field as text
    QString display;  // the node's text
};

// Nodes are numbered as the tree lists them: 0 "Informações",
// 1 "Selecionar Tudo", then one node per row.
class SelManyModel {
public:
    static constexpr int kHeadingNodes = 2;

    bool isFilled() const { return filled_; }
    // Display fields are separated by ";"; their values join with " - ".
    void fill(const std::vector<db::Row>& rows, const QString& keyField, const QString& displayFields);

    int nodeCount() const { return kHeadingNodes + static_cast<int>(records_.size()); }
    const RecordSelect* record(int node) const;  // none for the headings
    bool isSelected(int node) const;
    void setSelected(int node, bool selected);
    bool anySelected() const;
    QStringList selectedKeys() const;

private:
    bool filled_ = false;
    std::vector<RecordSelect> records_;
};

// A database value as a form shows it: dates dd/mm/yyyy, numbers with the
// program's decimal separator and no trailing zeros.
QString displayText(const db::Value& value);

class SelManyDialog : public FormDialog {
public:
    explicit SelManyDialog(QWidget* parent = nullptr);

    // Fills the model and the tree once; a filled dialog is left as it is.
    void fill(const std::vector<db::Row>& rows, const QString& keyField, const QString& displayFields);
    bool isFilled() const { return model_.isFilled(); }

    bool AnySelected() const { return model_.anySelected(); }
    bool IsSelected(int node) const { return model_.isSelected(node); }
    const RecordSelect* GetRecord(int node) const { return model_.record(node); }
    const SelManyModel& model() const { return model_; }

    QTreeWidget* selList() const { return tree_; }
    QTreeWidgetItem* selectAllNode() const;
    QPushButton* okButton() const { return ok_; }

private:
    void checkChanged(QTreeWidgetItem* item);

    SelManyModel model_;
    QTreeWidget* tree_;
    QPushButton* ok_;
    bool inHandler_ = false;
};

// Creates the dialog when the variable is still empty and fills it from
// the query (read inside a transaction of the connection, started when
// none is active); a dialog kept by the caller is reused and not filled
// again. The caller then shows it modally. A query that fails throws.
void CreateSelMany(std::unique_ptr<SelManyDialog>& dialog, db::Connection& connection, const QString& sql,
                   const db::Params& params, const QString& keyField, const QString& displayFields,
                   QWidget* parent = nullptr);

}  // namespace fiscal::core
