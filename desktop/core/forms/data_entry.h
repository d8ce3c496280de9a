#pragma once
// The rules of the base data-entry form without its widgets: the record
// kept in the in-memory table, reading it by key, edit with the re-read of
// a row changed by another user, the save in one transaction per round
// (retried only on transient engine errors), delete, cancel, close, the
// detail datasets with cached updates, the audit record, the refresh
// broadcast and the states of the data actions. The window binds to it.

#include "forms/detail_query.h"
#include "forms/form_audit.h"
#include "table/sys_table.h"

#include <functional>
#include <memory>
#include <vector>

namespace fiscal::core {

class TsysControl;

// What a form is given when it opens. The working context is its own copy:
// its table, searches and stamps use it, never the settings object's choice
// of the moment.
struct FormContext {
    FormContext() = default;
    // The working context is the choice the settings hold now.
    FormContext(db::Connection* database, const TsysControl* control, FormAuditLog* audit = nullptr,
                QString settingsFolder = {});
    FormContext(db::Connection* database, const TsysControl* control, FormAuditLog* audit, QString settingsFolder,
                WorkingContext working);

    db::Connection* database = nullptr;
    const TsysControl* control = nullptr;
    FormAuditLog* audit = nullptr;  // none: no audit rows (tests of other parts)
    QString settingsFolder;          // where the ".def" files are kept
    WorkingContext working;
};

struct ActionStates {
    bool newRecord = false, edit = false, save = false, cancel = false, remove = false, locate = false;
    bool operator==(const ActionStates&) const = default;
};

class DataEntryForm {
public:
    // rightsPresent false: the form got no rights item.
    DataEntryForm(FormContext context, bool rightsPresent, int rights);
    virtual ~DataEntryForm();
    DataEntryForm(const DataEntryForm&) = delete;
    DataEntryForm& operator=(const DataEntryForm&) = delete;

    // Second step of the construction, once a descendant described its
    // table, commands, details and procedures: opens the table, reads the
    // settings file and attaches the details.
    virtual void Initialize();

    TSysTable defTable;
    TSysQuery defQuery;
    TSysQuery defQueryLocate;
    TSysStoredProc defStoredProc_Insert;
    TSysStoredProc defStoredProc_Update;

    const FormContext& context() const { return context_; }
    int rights() const { return rights_; }

    // Datasets of the form: detail queries are those whose master is the
    // table; a dataset tagged 90 is re-opened after every save anywhere.
    void addComponent(TDataSet* dataset);
    const std::vector<TDataSet*>& components() const { return components_; }
    const std::vector<TDetailQuery*>& details() const { return details_; }

    // Virtual operations.
    virtual void SelectRecord(const TDataSet& keys);
    virtual void CheckChangedByOther();
    virtual QString GetDeleteMessage() const;
    virtual void LoadRecord(const QStringList& keyFields, const ValueArray& keyValues);
    virtual void CopyQueryToTable(bool append, bool mute);
    virtual void EditRecord();
    virtual void SaveRecord();
    virtual void DeleteRecord();
    virtual void StartTransaction();
    virtual void Commit();
    virtual void Rollback();
    virtual void AttachDetails();
    virtual void RefreshDetails();
    virtual void PostDetails();
    virtual void CheckDetailsBrowse();
    virtual void CancelDetails();
    virtual void AppendDetail(TDataSet& dataset);
    virtual void EditDetail(TDataSet& dataset);
    virtual void DeleteDetail(TDataSet& dataset);
    virtual void PostDetail(TDataSet& dataset);
    virtual void DatabaseInsert();
    virtual void DatabaseUpdate();
    virtual void DatabaseDelete();
    virtual void AfterDatabaseInsert() {}
    virtual ActionStates UpdateActions() const;

    // The toolbar's actions. Each may end in SilentAbort (errors listed).
    void acNew();
    void acEdit() { EditRecord(); }
    void acSave();
    void acCancel();
    void acDelete();
    void acIgnorarError();
    // True when the form may close (questions answered).
    bool CanClose();

    // The before-insert, before-edit and before-delete handler of detail
    // datasets a descendant binds itself: the master goes into edit.
    void EditMaster(TDataSet&) { EditRecord(); }

    // Text helpers of the forms' file and key fields; a longer text is cut
    // to its first characters.
    static QString ZeroPadInt(qint64 value, int width);
    static QString ZeroPadText(const QString& text, int width);
    static QString PadLeftChar(const QString& text, int width, QChar fill);
    static QString CutText(const QString& text, int n) { return text.left(n); }
    static QString YearMonthText(const QDate& date);

    // Stamps the detail row: DT_UPDATE now and ID_USUARIO the current user.
    void StampDetail(TDataSet& dataset);
    // A detail's change written through its update object or, for an
    // insert, through the procedure with the row's new values.
    void ApplyDetailUpdate(TDetailQuery& dataset, TSysStoredProc& proc, const TDetailQuery::Pending& change);

    // 1350 recomputes the actions, 1351 re-opens the datasets tagged 90
    // that were open; false for any other code.
    bool ApplyRefreshCode(int code);
    // Posts 1351 to the main window and applies it to every open form.
    static void BroadcastRefresh();
    static const std::vector<DataEntryForm*>& openForms();

    bool changedByOther() const { return changedByOther_; }
    bool locateShown = false;
    // The save's retry rounds and the pause between them.
    int maxRounds = 101;
    int retryPauseMs = 500;
    std::function<void(int ms)> pause;
    // Told of every round that failed on a lock or update conflict.
    std::function<void()> onConflict;

    // Told when the error list, the record or the action states changed.
    std::function<void()> onErrorsChanged;
    std::function<void()> onRecordChanged;
    std::function<void()> onActionsChanged;

    // "<Inativo>", "<Consulta>", "<Edição>", "<Inclusão>".
    QString StateCaption() const;
    // The last-change label and its hint (the user's name).
    QString LastChangeCaption() const;
    QString LastChangeHint() const;
    QString UserName(const db::Value& id) const;

protected:
    // The post of the record inside the save's transaction.
    virtual void PostRecord();
    void refuseChangedRecord();
    virtual void defTableBeforePost() { wasNew_ = defTable.state() == DataSetState::Insert; }

    FormContext context_;
    int rights_ = 0;
    std::vector<TDataSet*> components_;
    std::vector<TDetailQuery*> details_;
    bool changedByOther_ = false;
    bool wasNew_ = false;
    bool detailsAttached_ = false;
    QString lastSaveError_;
    QString lastDeleteError_;
};

}  // namespace fiscal::core
