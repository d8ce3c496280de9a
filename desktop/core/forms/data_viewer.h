#pragma once
// A small stay-on-top window showing the current row of a detail dataset
// field by field, with its own toolbar that goes through the owner form's
// detail operations (so the master is put into edit first).

#include "forms/data_entry.h"

#include <QWidget>

class QAction;
class QTableWidget;

namespace fiscal::core {

class TDlgDataInspector : public QWidget {
    Q_OBJECT
public:
    TDlgDataInspector(TDataSet& dataset, int rights, DataEntryForm* owner, QWidget* parent = nullptr);
    ~TDlgDataInspector() override;

    TDataSet& dataset() const { return dataset_; }
    DataEntryForm* owner() const { return owner_; }
    QTableWidget* grid() const { return grid_; }
    QAction* action(const QString& name) const;
    ActionStates states() const;
    void refresh();

private:
    QAction* add(const QString& name, const QString& text, const QKeySequence& key, std::function<void()> run);
    void act(const std::function<void()>& f);

    TDataSet& dataset_;
    int rights_;
    DataEntryForm* owner_;
    QTableWidget* grid_;
    std::vector<std::pair<QString, QAction*>> actions_;
    bool filling_ = false;
};

// The inspector of the dataset (the one already open when there is one).
TDlgDataInspector* OpenDataInspector(TDataSet& dataset, int rights, DataEntryForm* owner);
// Frees every inspector of the owner form (when the form closes).
void CloseDataInspectors(DataEntryForm* owner);

}  // namespace fiscal::core
