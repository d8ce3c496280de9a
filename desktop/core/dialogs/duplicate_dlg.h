#pragma once
// The duplications dialog: which fields carry their value over into a new
// record, and the default value of each. The in-memory table fills the
// model and reads it back after OK.

#include <QDialog>
#include <QString>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace fiscal::core {

struct DuplicateLine {
    QString field;    // the field the line stands for
    QString caption;  // "Campo": its display label
    QString value;    // "Valor": the default text
    bool checked = false;
};

class DuplicationsModel {
public:
    void setLines(std::vector<DuplicateLine> lines) { lines_ = std::move(lines); }
    const std::vector<DuplicateLine>& lines() const { return lines_; }
    std::vector<DuplicateLine>& lines() { return lines_; }
    int count() const { return static_cast<int>(lines_.size()); }
    // The input box "Padronização" / "Digite o Valor Padrão" preset with the
    // line's value; a confirmed text becomes the value. True when stored.
    bool askValue(int line);

private:
    std::vector<DuplicateLine> lines_;
};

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
