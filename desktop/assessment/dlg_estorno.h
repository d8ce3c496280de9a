#pragma once
// The "Estornos" window over TDlgEstorno: the tree of months, taxes and
// sub-periods, the four pages of adjustments and the deductions grid.

#include "assessment/estorno.h"

#include <QWidget>

#include <map>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace fiscal::assessment {

class EstornoWindow : public QWidget {
    Q_OBJECT
public:
    EstornoWindow(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int month,
                  QWidget* parent = nullptr);

    TDlgEstorno& model() { return model_; }
    QTreeWidget* tree() const { return tree_; }
    QTreeWidgetItem* itemOf(const EstornoPath& path) const;
    void selectNode(const EstornoPath& path);
    // The box of a row field ("DC_VAL_CREDITO1", "DC_DESC_CREDITO1" ...).
    QLineEdit* box(const QString& field) const;
    QTabBar* tabs() const { return tabs_; }
    QTableWidget* deducoesGrid() const { return grid_; }
    QLabel* panel() const { return panel_; }

    // "&Ok": saves what is pending and closes; false when the save failed.
    bool ok();
    // Puts the boxes' texts into the row; false (after the message) when a
    // value is not a number.
    bool pushBoxes();

    QPushButton *okButton, *closeButton, *addDeducaoButton, *deleteDeducaoButton;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildTree();
    void refreshIcons();
    void onCurrentChanged(QTreeWidgetItem* current);
    void showRow();
    void showDeducoes();
    void deducaoEdited(int row);

    TDlgEstorno model_;
    QTreeWidget* tree_;
    QLabel* panel_;
    QTabBar* tabs_;
    QStackedWidget* pages_;
    QTableWidget* grid_;
    std::map<QString, QLineEdit*> boxes_;
    bool updating_ = false;
};

}  // namespace fiscal::assessment
