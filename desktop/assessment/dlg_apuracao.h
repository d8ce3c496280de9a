#pragma once
// The assessment window "Apuração de Impostos": the period tree, the month
// and tax pages, the formula editor, F9 to run and F5 to prepare again.

#include "assessment/apuracao.h"
#include "assessment/formula_editor.h"

#include <QWidget>

class QLabel;
class QProgressDialog;
class QStackedWidget;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace fiscal::assessment {

class ApuracaoWindow : public QWidget {
    Q_OBJECT
public:
    ApuracaoWindow(AssessmentData& data, Context context, QWidget* parent = nullptr);
    ~ApuracaoWindow() override;

    TDlgApuracao& model() { return model_; }
    FormulaEditor* editor() const { return editor_; }
    QTreeWidget* tree() const { return tree_; }
    QTreeWidgetItem* itemOf(const NodeRef& ref) const;
    void selectNode(const NodeRef& ref);

    void acApurar();
    void acAtualizar();

    // Messages; tests replace them.
    std::function<void(const QString&)> information;
    std::function<void(const QString&)> error;
    // A yes-or-no question; tests answer it.
    std::function<bool(const QString&)> ask;
    // The month about to run in a run of several months (its place and
    // their count); false stops the run. Tests replace it.
    std::function<bool(int month, int step, int steps)> progress;

    QAction* actionApurar;
    QAction* actionAtualizar;
    QLabel* regimeLabel;
    QLabel* totalsPanel;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void rebuildTree();
    void showSelection();
    void showBoxes(const std::vector<const TApuracao*>& recs);
    TDlgApuracao model_;
    QTreeWidget* tree_;
    QStackedWidget* pages_;
    QTreeWidget* list_;
    QTabBar* tabs_;
    QStackedWidget* taxPages_;
    std::array<QLabel*, 3 * 7> boxes_{};
    FormulaEditor* editor_;
    bool rebuilding_ = false;
    QProgressDialog* progress_ = nullptr;
};

}  // namespace fiscal::assessment
