#pragma once
// The "Receitas" window over TDlgOutraReceita: the tree of months, the
// month's figures with their totals and the list of accumulated profit.

#include "assessment/outra_receita.h"

#include <QWidget>

#include <map>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace fiscal::assessment {

class OutraReceitaWindow : public QWidget {
    Q_OBJECT
public:
    OutraReceitaWindow(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year,
                       QWidget* parent = nullptr);

    TDlgOutraReceita& model() { return model_; }
    QTreeWidget* tree() const { return tree_; }
    QTreeWidget* list() const { return list_; }
    void selectMonth(int month);  // 0: the root
    QLineEdit* box(const QString& field) const;
    QLabel* totalLabel(const QString& name) const;
    // F5 on the selected month.
    void recalcula();
    bool ok();
    bool pushBoxes();

    QPushButton *okButton, *closeButton;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onCurrentChanged(QTreeWidgetItem* current);
    void refreshMonths();
    void showRow();
    void showTotals();

    TDlgOutraReceita model_;
    QTreeWidget* tree_;
    QTreeWidget* list_;
    std::map<QString, QLineEdit*> boxes_;
    std::map<QString, QLabel*> totals_;
    bool updating_ = false;
};

}  // namespace fiscal::assessment
