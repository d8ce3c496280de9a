#pragma once
// The alias choice list of the multi-alias start.

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace fiscal::core {

// What the list holds and which entry is selected.
class AliasChoice {
public:
    // The preselected entry is the one equal to the text; none otherwise.
    AliasChoice(QStringList aliases, const QString& preselected);
    const QStringList& aliases() const { return aliases_; }
    int selected() const { return selected_; }
    void select(int index);  // -1 clears
    // The selected entry, empty when none is.
    QString result() const;

private:
    QStringList aliases_;
    int selected_ = -1;
};

// Enter or a double click closes it; any way of closing keeps the entry
// selected at that moment as the choice.
class SelectAliasDialog : public QDialog {
public:
    SelectAliasDialog(const QStringList& aliases, const QString& preselected, QWidget* parent = nullptr);
    const AliasChoice& choice() const { return choice_; }
    QListWidget* list() const { return list_; }

private:
    AliasChoice choice_;
    QListWidget* list_;
};

}  // namespace fiscal::core
