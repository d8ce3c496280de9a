#pragma once
// Which fields carry their value over into a new record, and the default
// value of each: the in-memory table fills the model, the duplications
// dialog edits it and the table reads it back after OK.

#include <QString>
#include <utility>
#include <vector>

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

}  // namespace fiscal::core
