#pragma once
// The duplications dialog: which fields carry their value over into a new
// record, and the default value of each, over the model of the utilities.

#include "utils/duplications.h"

#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;

namespace fiscal::core {

// A double click on a line asks for its value; OK copies the check marks
// and values back into the model, Cancel leaves it as it was.
class DuplicateDlg : public QDialog {
public:
    explicit DuplicateDlg(DuplicationsModel& model, QWidget* parent = nullptr);
    QTreeWidget* fieldView() const { return view_; }
    void accept() override;

private:
    void editLine(QTreeWidgetItem* item);

    DuplicationsModel& model_;
    DuplicationsModel working_;
    QTreeWidget* view_;
};

}  // namespace fiscal::core
