#pragma once
// The window of the base data-entry form: the toolbar of data actions, the
// main and locate pages, the editors bound to the record's fields, the
// error window "Mensagens" and the status line. The rules live in
// DataEntryForm; this only binds and forwards.

#include "forms/cad_form.h"

#include <QDate>
#include <QLineEdit>
#include <QWidget>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace fiscal::core {

class LocatePage;

// The image of an error line by its kind: "GREEN", "EDIT", "USER_CHANGED",
// "KEY_ERROR", "DEPENDE" or "RED".
QString errorImageName(int kind, bool warning);

// A date typed as dd/mm/aaaa. It shows what the record holds: blank when
// the record has no date, never a date of its own.
class TDateEdit : public QLineEdit {
public:
    explicit TDateEdit(QWidget* parent = nullptr);
    // The typed date: an invalid QDate when the box is blank, nothing when
    // the text is not a date.
    std::optional<QDate> typedDate() const { return parse(text()); }
    // The same reading of any box's text.
    static std::optional<QDate> parse(const QString& text);
    // Gives a plain box the date mask and hint of this one.
    static void prepare(QLineEdit* edit);
    // The date shown (invalid when blank or not a date).
    QDate date() const { return typedDate().value_or(QDate()); }
    void setDate(const QDate& date);

protected:
    // Entering the box (Enter, Tab or a click) starts the typing at the day:
    // a blank box takes the digits from its first place, a filled one is
    // typed over whole.
    void focusInEvent(QFocusEvent* event) override;
};

class TDlgDefault : public QWidget {
    Q_OBJECT
public:
    // Takes the form's rules; Initialize() must have run.
    TDlgDefault(std::unique_ptr<DataEntryForm> logic, const QString& caption, QWidget* parent = nullptr);
    ~TDlgDefault() override;

    DataEntryForm& logic() const { return *logic_; }
    LocatePage& locate() const { return *locate_; }

    // Editors bound to fields. A change typed in a browsing record starts
    // the edit (when the edit right is held).
    void bindLineEdit(QLineEdit* edit, const QString& field);
    void bindNumberEdit(QLineEdit* edit, const QString& field, int decimals);
    // Typed dates reach the field when the box is left (or Enter moves on);
    // a text that is not a date is refused with nothing written.
    void bindDateEdit(TDateEdit* edit, const QString& field);
    void bindDateEdit(QDateEdit* edit, const QString& field);
    void bindCheckBox(QCheckBox* box, const QString& field);  // "S" / "N"
    // "value=caption" items.
    void bindCombo(QComboBox* combo, const QString& field, const QStringList& items);
    // Items from a query: key column stored, text column shown.
    void bindLookupCombo(QComboBox* combo, const QString& field, TSysQuery& list, const QString& keyColumn,
                         const QString& textColumn);
    // The trimmed value of the selected item; selecting the item of a
    // field's value (none when the field is blank).
    static QString GetComboValue(const QComboBox* combo);
    static void SetComboValue(QComboBox* combo, const TField& field);
    // Puts the record's values into every editor.
    void showRecord();
    // What a search grid shows for a field's value: a code the record's page
    // picks from a list comes with the list's text ("02 - ICMS Normal").
    QString LocateCellText(const QString& field, const QString& value) const;

    QTabWidget* pageControl() const { return pages_; }
    QWidget* tabMain() const { return tabMain_; }
    QWidget* tabLocate() const { return tabLocate_; }
    QTreeWidget* errorList() const { return errors_; }
    QWidget* errorView() const { return errorView_; }
    QLabel* statusLabel() const { return stateLabel_; }
    QLabel* lastChangeLabel() const { return lastChange_; }
    QLabel* messageLabel() const { return statusMsg_; }
    QAction* action(const QString& name) const;  // "acNew", "acSave", ...

    // Runs an action: a silent abort ends it quietly, any other failure
    // is shown in the error box.
    void run(const std::function<void()>& action);
    void refreshErrors();
    void updateActions();
    void toggleLocate();
    // The inspector of a detail dataset with the form's rights.
    QWidget* ShowDataInspector(TDataSet& dataset, bool modal);

signals:
    // The form closed (the main window drops it from its list of pages).
    void childFormClosed(QWidget* form);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Binding {
        QWidget* widget;
        QString field;
        std::function<void()> show;
    };
    void fieldEdited(const QString& field, const db::Value& value);
    // A box that takes a date as dd/mm/aaaa (a TDateEdit, or a plain box
    // bound to a date field): read when left, shown masked.
    void bindTypedDate(QLineEdit* edit, const QString& field);
    // A key typed into a box: the record takes it, the box is left as typed.
    void fieldTyped(QWidget* widget, const QString& field, const db::Value& value);
    void showBinding(QWidget* widget);
    QAction* makeAction(const QString& name, const QString& text, const QString& hint, const QKeySequence& key,
                        void (TDlgDefault::*slot)());
    void doNew();
    void doEdit();
    void doSave();
    void doCancel();
    void doDelete();
    void doIgnore();
    void doViewError();
    void focusError(QTreeWidgetItem* item);

    std::unique_ptr<DataEntryForm> logic_;
    std::unique_ptr<LocatePage> locate_;
    std::vector<Binding> bindings_;
    std::vector<std::pair<QString, QAction*>> actions_;
    QToolBar* toolbar_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QWidget* tabMain_ = nullptr;
    QWidget* tabLocate_ = nullptr;
    QWidget* errorView_ = nullptr;
    QTreeWidget* errors_ = nullptr;
    QLabel* statusMsg_ = nullptr;
    QLabel* lastChange_ = nullptr;
    QLabel* stateLabel_ = nullptr;
    bool showing_ = false;
    QWidget* typing_ = nullptr;
};

// A registration form built from its description: one editor per field.
class TDlgCad : public TDlgDefault {
    Q_OBJECT
public:
    TDlgCad(const CadDescription& description, FormContext context, bool rightsPresent, int rights,
            QWidget* parent = nullptr);
    QWidget* editor(const QString& field) const;

private:
    std::vector<std::pair<QString, QWidget*>> editors_;
    std::vector<std::unique_ptr<TSysQuery>> lookups_;
};

}  // namespace fiscal::core
