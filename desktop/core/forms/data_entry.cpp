/*
 * Takes a record through reading, editing, saving and deleting. Rows are read into defQuery,
 * copied to defTable, edited there and written back by stored procedure or generated SQL.
 * SaveRecord drives a save: it starts the transaction, has PostRecord check, validate and write
 * the master and then its details, commits, and repeats the round on lock and update conflicts.
 * Refusals travel as SilentAbort once their message is among defTable's errors. Initialize must
 * run before details take part, since it attaches them. The open forms share one registry, through
 * which a successful save refreshes them.
 */
#include "forms/data_entry.h"

#include "dialogs/message_boxes.h"
#include "settings/sys_control.h"
#include "table/referential_message.h"
#include "utils/sys_format.h"
#include "utils/finally.h"
#include "utils/sys_utils.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace fiscal::core {

namespace {
// Holds plain pointers and owns no form, so each form adds itself in its constructor and must
// remove itself in its destructor.
std::vector<DataEntryForm*>& registry()
{
    static std::vector<DataEntryForm*> forms;
    return forms;
}

const QString kChangedByOther = QStringLiteral("Os dados deste registro acabaram de ser modificados pelo usuário [%1]");
}  // namespace

FormContext::FormContext(db::Connection* database, const TsysControl* control, FormAuditLog* audit,
                         QString settingsFolder)
    : FormContext(database, control, audit, std::move(settingsFolder),
                  control ? CurrentChoice(*control) : WorkingContext())
{
}

FormContext::FormContext(db::Connection* database, const TsysControl* control, FormAuditLog* audit,
                         QString settingsFolder, WorkingContext working)
    : database(database), control(control), audit(audit), settingsFolder(std::move(settingsFolder)),
      working(std::move(working))
{
}

// Without rights present, rights_ is 0 whatever was passed, and UpdateActions then offers no new,
// edit or delete.
DataEntryForm::DataEntryForm(FormContext context, bool rightsPresent, int rights)
    : defQuery(context.database, QStringLiteral("defQuery")),
      defQueryLocate(context.database, QStringLiteral("defQueryLocate")),
      defStoredProc_Insert(context.database),
      defStoredProc_Update(context.database),
      context_(std::move(context)),
      rights_(rightsPresent ? rights : 0)
{
    defTable.setRightsItem(rightsPresent, rights);
    defTable.query = &defQuery;
    defTable.loadFromFile = true;
    defTable.settingsFolder = context_.settingsFolder;
    defTable.companyBranch = context_.working.companyBranch();
    // These hooks tie defTable to the database: edit() rereads the row, which EditRecord relies
    // on, and deleteRecord() deletes it from the table while its key values are still at hand.
    defTable.beforeEdit = [this](TDataSet&) { CheckChangedByOther(); };
    defTable.beforeDelete = [this](TDataSet&) { DatabaseDelete(); };
    defTable.onStateChange = [this](TDataSet&) {
        if (onActionsChanged) onActionsChanged();
        if (onErrorsChanged) onErrorsChanged();
    };
    pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    components_ = {&defTable, &defQuery, &defQueryLocate};
    registry().push_back(this);
}

DataEntryForm::~DataEntryForm()
{
    // The form leaves the registry first, so that a later BroadcastRefresh cannot reach a
    // destroyed form. Storing the settings may fail, and an exception must not escape a
    // destructor, hence the empty catch.
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    try {
        defTable.SaveDuplicates();
        if (defTable.active() && !defTable.tableName.isEmpty()) defTable.SaveDisplays();
    } catch (...) {
    }
}

const std::vector<DataEntryForm*>& DataEntryForm::openForms() { return registry(); }

// Only the pointer is kept, so the dataset must live as long as the form uses it. Add detail
// queries before Initialize, because AttachDetails scans the components just once.
void DataEntryForm::addComponent(TDataSet* dataset)
{
    components_.push_back(dataset);
    if (auto* q = dynamic_cast<TSysQuery*>(dataset); q && !q->connection) q->connection = context_.database;
}

void DataEntryForm::Initialize()
{
    // defTable opens first, as the details opened by AttachDetails have it as their master. The
    // lookup given to LoadDuplicates ignores case and returns null for an unknown name.
    defTable.open();
    defTable.LoadDuplicates([this](const QString& name) -> TDataSet* {
        for (auto* c : components_)
            if (c->name().compare(name, Qt::CaseInsensitive) == 0) return c;
        return nullptr;
    });
    AttachDetails();
    for (auto* p : {&defStoredProc_Insert, &defStoredProc_Update})
        if (p->hasProcedure()) p->prepare();
}

// ---- Reading ----------------------------------------------------------------

void DataEntryForm::SelectRecord(const TDataSet& keys)
{
    // An edit in progress is dropped without a question; a caller that wants the user asked must
    // go through CanClose or acCancel first.
    if (defTable.isEditing()) defTable.cancel();
    if (defTable.state() != DataSetState::Browse || defTable.keyFields().isEmpty()) return;
    ValueArray values;
    for (const auto& k : defTable.keyFields()) {
        const TField* f = keys.findField(k);
        // A key missing from the given row becomes a null value instead of being skipped, so that
        // values and keyFields stay in step.
        values.push_back(f ? f->value() : db::Value());
    }
    LoadRecord(defTable.keyFields(), values);
    CopyQueryToTable(true, true);
}

// Leaves the row in defQuery and does not touch defTable; CopyQueryToTable is the second half of a
// load. Throws when no row is found.
void DataEntryForm::LoadRecord(const QStringList& keyFields, const ValueArray& keyValues)
{
    if (!CreateSQLSelect(defQuery, defTable.companyBranch, defTable.tableName, defTable.multiEmpresa, {}, {}, {}, {},
                         keyValues, keyFields, {}, defTable.multiFilial))
        throw EsysDatabaseError(QStringLiteral("Registro não encontrado !"));
}

// With append, defTable is emptied and ends up holding just the row read, posted. Without it, the
// values overwrite the current row and the edit state stays, which is what EditRecord and
// refuseChangedRecord need. Fields with no column of the same name in defQuery keep their values.
void DataEntryForm::CopyQueryToTable(bool append, bool mute)
{
    defTable.disableControls = true;
    auto fieldChange = defTable.onFieldChange;
    auto stateChange = defTable.onStateChange;
    if (mute) defTable.onFieldChange = nullptr;
    defTable.onStateChange = nullptr;
    const bool wasMuted = defTable.muted;
    defTable.muted = true;
    // Puts the handlers back even when copying a value throws; otherwise the form would stop
    // reacting to changes.
    Finally restore{[&] {
        defTable.onFieldChange = fieldChange;
        defTable.onStateChange = stateChange;
        defTable.muted = wasMuted;
        defTable.disableControls = false;
    }};
    if (append) {
        defTable.emptyTable();
        defTable.append();
    }
    for (const auto& f : defTable.fields())
        if (const TField* q = defQuery.findField(f->fieldName())) f->setValue(q->value());
    if (append) defTable.post();
    // Loaded values are not the user's changes; without this, acCancel and CanClose would ask
    // about a record nobody has touched.
    defTable.setModified(false);
    // Called through the saved copy, since defTable's own handler stays cleared until the function
    // ends. Listeners thus hear of one change, after the whole row is in place.
    if (stateChange) stateChange(defTable);
    if (onRecordChanged) onRecordChanged();
    RefreshDetails();
}

// Rereads the row into defQuery, where a following CopyQueryToTable finds it, and compares the
// date stamps. If either side lacks the stamp field, the record counts as unchanged. A row deleted
// meanwhile makes LoadRecord throw.
void DataEntryForm::CheckChangedByOther()
{
    if (defTable.isEmpty()) {
        changedByOther_ = true;
        return;
    }
    LoadRecord(defTable.keyFields(), defTable.GetKeyValues());
    const TField* read = defQuery.findField(defTable.stampDateField);
    const TField* mine = defTable.findField(defTable.stampDateField);
    changedByOther_ =
        read && mine && !SameDateTimeToSecond(read->value().toDateTime(), mine->value().toDateTime());
}

// ---- Editing ----------------------------------------------------------------

void DataEntryForm::EditRecord()
{
    // A record already in edit is left alone, so the detail methods can call this each time.
    if (defTable.state() != DataSetState::Browse) return;
    defTable.edit();
    // The beforeEdit hook has just reread the row, so defQuery holds the other user's version.
    // Editing starts from those values, and KeepStamp comes after the copy so that it works on the
    // reloaded stamp.
    if (changedByOther_ && defTable.state() == DataSetState::Edit) {
        CopyQueryToTable(false, true);
        defTable.KeepStamp();
    }
}

void DataEntryForm::acNew()
{
    defTable.append();
    RefreshDetails();
    if (onRecordChanged) onRecordChanged();
}

void DataEntryForm::acSave()
{
    // Cleared before the save and tested after it. A failed save throws past the test, so no new
    // record is begun over one that was not stored.
    wasNew_ = false;
    SaveRecord();
    if (onRecordChanged) onRecordChanged();
    if (wasNew_) acNew();
}

void DataEntryForm::acCancel()
{
    if (defTable.Modified() &&
        !ConfirmYesNo(QStringLiteral("Confirma cancelamento das alterações efetuadas neste registro ?")))
        return;
    // Details drop their pending rows before the master is cancelled; RefreshDetails then reopens
    // them against the restored master row.
    CancelDetails();
    defTable.cancel();
    RefreshDetails();
    if (onRecordChanged) onRecordChanged();
}

void DataEntryForm::acIgnorarError()
{
    // The save starts again from the top, so the check for other users' changes and the validation
    // both run once more.
    defTable.IgnoreWarnings();
    if (onErrorsChanged) onErrorsChanged();
    acSave();
}

bool DataEntryForm::CanClose()
{
    if (!defTable.isEditing() || !defTable.Modified()) return true;
    const ConfirmResult r = ConfirmYesNoCancel(QStringLiteral("Os dados deste registro foram modificados.\n\n"
                                                              "Deseja salvar as modificações ?"));
    if (r == ConfirmResult::Cancel) return false;
    try {
        if (r == ConfirmResult::Yes)
            acSave();
        else
            acCancel();
    } catch (...) {
        return false;
    }
    // Answering No leads to acCancel, which asks its own question. If the user declines there, the
    // record is still in edit and the form must stay open.
    return !defTable.isEditing();
}

// ---- Saving -----------------------------------------------------------------

void DataEntryForm::StartTransaction()
{
    SqlWaitCursor cursor;
    context_.database->startTransactionIfNone();
}

// Commit and Rollback end whatever transaction is active, including one a caller had open before
// StartTransaction.
void DataEntryForm::Commit() { context_.database->commitIfActive(); }
void DataEntryForm::Rollback() { context_.database->rollbackIfActive(); }

// Expects the freshly read row in defQuery. The copy overwrites the user's edits and must come
// before the user field is read, so that the message names the person who made the other change.
void DataEntryForm::refuseChangedRecord()
{
    CopyQueryToTable(false, true);
    defTable.KeepStamp();
    const TField* user = defTable.findField(defTable.stampUserField);
    defTable.AddError(kChangedByOther.arg(UserName(user ? user->value() : db::Value())), nullptr, ekChangedByOther,
                      false);
    throw SilentAbort();
}

void DataEntryForm::PostRecord()
{
    if (!defTable.isEditing()) return;
    const bool editing = defTable.state() == DataSetState::Edit;
    if (editing) {
        CheckChangedByOther();
        // Saving over another user's change would lose it: reload instead.
        if (changedByOther_) refuseChangedRecord();
    }
    // Detail rows still being edited are posted now, so that PostDetails finds them among the
    // pending updates.
    CheckDetailsBrowse();
    // Stamped before validation and writing, so that the new date and user go out with the row.
    // SaveRecord takes the stamp back if the round fails.
    defTable.SetStamp(QDateTime::currentDateTime(), context_.working.user);
    defTable.ValidateRecord();
    defTableBeforePost();
    if (defTable.ErrorCount() > 0) throw SilentAbort();
    if (editing) {
        DatabaseUpdate();
    } else {
        DatabaseInsert();
        AfterDatabaseInsert();
    }
    // Runs after the master is written, when a generated key is known, and before defTable.post(),
    // because PostDetails tests whether the master is still in Insert.
    PostDetails();
    defTable.posting = true;
    Finally off{[&] { defTable.posting = false; }};
    defTable.post();
}

void DataEntryForm::SaveRecord()
{
    SqlWaitCursor cursor;
    lastSaveError_.clear();
    // The save's own transaction waits a few seconds for a row that another
    // user's save holds, instead of failing at once; the transactions after
    // it keep their options. A caller's open transaction keeps its own.
    db::Transaction& transaction = context_.database->transaction();
    const db::TransactionOptions options = transaction.options();
    Finally restore{[&] { transaction.setOptions(options); }};
    int lockWait = options.lockTimeoutSeconds;
    if (!transaction.isActive()) {
        lockWait = context_.control ? context_.control->lockTimeoutSeconds : 0;
        db::TransactionOptions waiting = options;
        waiting.lockTimeoutSeconds = lockWait;
        transaction.setOptions(waiting);
    }
    // A refusal by the referential rules is told in the user's words; the
    // record stays in edit, so it can be saved again once mended.
    bool refused = false;
    {
        // Runs on each way out of the loop. A SilentAbort leaves lastSaveError_ empty, because the
        // round cleared it, so the refusal already listed is not joined by a second message.
        Finally end{[&] {
            if (!lastSaveError_.isEmpty())
                defTable.AddError(refused ? lastSaveError_ : QStringLiteral("Error crítico no sistema :") + lastSaveError_,
                                  nullptr, ekSystem, false);
            if (onErrorsChanged) onErrorsChanged();
            defQueryLocate.close();
        }};
        QElapsedTimer roundClock;
        for (int round = 1; round <= maxRounds; ++round) {
            roundClock.start();
            StartTransaction();
            // Cleared in each round, so that a conflict overcome by a later round is neither
            // listed nor thrown at the end.
            lastSaveError_.clear();
            try {
                PostRecord();
                Commit();
                // The details give up their pending changes only after the commit; a round that is
                // rolled back may still need them.
                for (auto* d : details_) d->commitUpdates();
                BroadcastRefresh();
                break;
            } catch (const db::Error& e) {
                const QString rule = referentialMessage(e);
                refused = !rule.isEmpty();
                lastSaveError_ = refused ? rule : e.message();
                Rollback();
                // The failed round has already stamped the record. With that stamp left in place,
                // the next CheckChangedByOther would see a difference from the stored row and
                // blame another user.
                defTable.RestoreStamp();
                // A rule the row breaks will break it again: only lock and
                // update conflicts are worth another round.
                if (e.isTransient() && onConflict) onConflict();
                if (!e.isTransient() || round == maxRounds) break;
                // A conflict met before the lock wait ran out means the
                // other save has ended: the next round goes at once. A round
                // that could not wait, or waited it out (the engine counts
                // it in whole seconds), still conflicts and pauses first.
                const bool stillConflicts = lockWait <= 0 || roundClock.elapsed() >= (lockWait - 1) * 1000;
                if (pause && stillConflicts) pause(retryPauseMs);
            } catch (...) {
                Rollback();
                defTable.RestoreStamp();
                throw;
            }
        }
    }
    // The message was added to defTable's errors when the block above ended, so the exception
    // needs no text.
    if (!lastSaveError_.isEmpty()) throw SilentAbort();
}

void DataEntryForm::DatabaseInsert()
{
    if (defStoredProc_Insert.hasProcedure()) {
        FillProcParamsAndExec(defStoredProc_Insert, defTable, true);
        // The procedure can hand back the keys it assigned. They go into defTable before the audit
        // entry is written and before PostDetails runs.
        for (const auto& k : defTable.keyFields()) {
            TField& f = defTable.fieldByName(k);
            f.setValue(ReadResultParam(defStoredProc_Insert, k, f.value()));
        }
    } else {
        InsertSQL(defQuery, defTable.tableName, defTable);
    }
    if (context_.audit) context_.audit->write(defTable.tableName, RecordChange::Insert, defTable);
}

void DataEntryForm::DatabaseUpdate()
{
    if (defStoredProc_Update.hasProcedure()) {
        FillProcParamsAndExec(defStoredProc_Update, defTable, true);
    } else {
        // The kept stamp goes into the update as a further condition, which covers the time
        // between the check in PostRecord and this statement. Zero rows then means the row was
        // changed or removed; without a kept stamp, zero rows is accepted. The stored procedure
        // branch has no such test.
        const db::Value old = defTable.keptUpdateStamp();
        const long rows = UpdateSQL(defQuery, defTable.companyBranch, defTable.tableName, defTable.multiEmpresa,
                                    defTable.keyFields(), defTable, defTable.multiFilial,
                                    old.isNull() ? nullptr : &old);
        if (rows == 0 && !old.isNull()) {
            // Changed (or deleted) since it was read.
            LoadRecord(defTable.keyFields(), defTable.GetKeyValues());
            refuseChangedRecord();
        }
    }
    if (context_.audit) context_.audit->write(defTable.tableName, RecordChange::Update, defTable);
}

void DataEntryForm::DatabaseDelete()
{
    DeleteSQL(defQuery, defTable.companyBranch, defTable.tableName, defTable.multiEmpresa, defTable.GetKeyValues(),
              defTable.keyFields(), defTable.multiFilial);
    if (context_.audit) context_.audit->write(defTable.tableName, RecordChange::Delete, defTable);
}

void DataEntryForm::BroadcastRefresh()
{
    TarvelNotifier::instance().post(kRefreshDatasets);
    // Loops over a copy, because a form created by a handler would add itself to the registry and
    // could invalidate the iteration. This form is in the list too, so its own components are
    // refreshed as well.
    const auto forms = registry();
    for (auto* f : forms) f->ApplyRefreshCode(kRefreshDatasets);
}

// Returns whether the code was one it handles. For a dataset refresh, just the components tagged
// 90 are reread, and those that were closed stay closed.
bool DataEntryForm::ApplyRefreshCode(int code)
{
    if (code == kRefreshActions) {
        if (onActionsChanged) onActionsChanged();
        return true;
    }
    if (code != kRefreshDatasets) return false;
    for (auto* c : components_) {
        if (c->tag != 90) continue;
        const bool wasOpen = c->active();
        c->close();
        if (wasOpen) c->open();
    }
    if (onRecordChanged) onRecordChanged();
    return true;
}

// ---- Deleting ---------------------------------------------------------------

QString DataEntryForm::GetDeleteMessage() const { return QStringLiteral("Confirma exclusão deste registro ?"); }

void DataEntryForm::acDelete()
{
    if (!ConfirmYesNo(GetDeleteMessage())) return;
    DeleteRecord();
    RefreshDetails();
    if (onRecordChanged) onRecordChanged();
}

void DataEntryForm::DeleteRecord()
{
    if (defTable.isEmpty()) return;
    SqlWaitCursor cursor;
    // Listeners are called before lastDeleteError_ is cleared, so they can still read it; by the
    // time an exception reaches the caller it is empty.
    Finally end{[&] {
        if (onErrorsChanged) onErrorsChanged();
        defQueryLocate.close();
        lastDeleteError_.clear();
    }};
    StartTransaction();
    try {
        if (changedByOther_) {
            const TField* user = defTable.findField(defTable.stampUserField);
            defTable.AddError(kChangedByOther.arg(UserName(user ? user->value() : db::Value())), nullptr,
                              ekChangedByOther, false);
            throw SilentAbort();
        }
        defTable.ValidateDelete();
        if (defTable.ErrorCount() > 0) throw SilentAbort();
        // Reaches DatabaseDelete through the beforeDelete hook, so the SQL runs inside this
        // transaction and its errors arrive in the handlers below.
        defTable.deleteRecord();
        Commit();
    } catch (const SilentAbort&) {
        // A refusal has already listed its error, so it is only rolled back and passed on.
        Rollback();
        throw;
    } catch (const std::exception& e) {
        Rollback();
        const db::Error* dbe = dynamic_cast<const db::Error*>(&e);
        const EsysDatabaseError* se = dynamic_cast<const EsysDatabaseError*>(&e);
        const QString rule = dbe ? referentialMessage(*dbe) : QString();
        // Takes the most specific text there is: the referential rule, the database message, the
        // EsysDatabaseError message, then what(). The original exception is rethrown, whereas
        // SaveRecord turns a database error into SilentAbort.
        lastDeleteError_ = !rule.isEmpty() ? rule : dbe ? dbe->message() : se ? se->message() : QString::fromUtf8(e.what());
        defTable.AddError(lastDeleteError_, nullptr, ekSystem, false);
        throw;
    }
}

// ---- Details ----------------------------------------------------------------

void DataEntryForm::AttachDetails()
{
    if (detailsAttached_) return;
    detailsAttached_ = true;
    for (auto* c : components_) {
        auto* d = dynamic_cast<TDetailQuery*>(c);
        // Only queries whose master is defTable count as details. Those tagged 999 are opened and
        // refreshed like the others, but get no cached updates here and are skipped by
        // PostDetails.
        if (!d || d->masterSource != &defTable) continue;
        details_.push_back(d);
        d->close();
        if (d->tag != 999) {
            d->cachedUpdates = true;
            // Deleting a detail row marks the master as modified, so that closing or cancelling
            // asks first. A handler the query already has is kept instead.
            if (!d->afterDelete) d->afterDelete = [this](TDataSet&) { defTable.setModified(true); };
        }
        d->open();
    }
}

void DataEntryForm::RefreshDetails()
{
    for (auto* d : details_) {
        d->close();
        // A detail that has been given another master since it was attached is left closed.
        if (d->masterSource == &defTable) d->open();
    }
}

void DataEntryForm::PostDetails()
{
    for (auto* d : details_) {
        if (d->tag == 999) continue;
        // Under a new master each detail row is edited and posted again, now that the master's key
        // is known, and stamped unless the tag is 9990. Under an existing master the pending
        // changes are applied as they are.
        if (defTable.state() == DataSetState::Insert) {
            d->disableControls = true;
            Finally on{[&] { d->disableControls = false; }};
            d->first();
            for (int i = 0; i < d->recordCount(); ++i) {
                d->edit();
                if (d->tag != 9990) StampDetail(*d);
                d->post();
                d->next();
            }
        }
        d->applyUpdates();
    }
}

void DataEntryForm::CheckDetailsBrowse()
{
    for (auto* d : details_)
        if (d->isEditing()) d->post();
}

void DataEntryForm::CancelDetails()
{
    for (auto* d : details_)
        if (d->updatesPending() || d->isEditing()) d->cancelUpdates();
}

void DataEntryForm::AppendDetail(TDataSet& ds)
{
    // The master must be in edit before a detail changes: PostRecord returns at once for a record
    // not being edited, and the detail's changes would never be written.
    EditRecord();
    ds.append();
}

void DataEntryForm::EditDetail(TDataSet& ds)
{
    EditRecord();
    ds.edit();
}

void DataEntryForm::DeleteDetail(TDataSet& ds)
{
    EditRecord();
    ds.deleteRecord();
    // Set here as well, because a detail with its own afterDelete handler did not get the one from
    // AttachDetails.
    defTable.setModified(true);
}

void DataEntryForm::PostDetail(TDataSet& ds) { ds.post(); }

void DataEntryForm::StampDetail(TDataSet& ds)
{
    if (TField* d = ds.findField(defTable.stampDateField)) d->setValue(QDateTime::currentDateTime());
    if (TField* u = ds.findField(defTable.stampUserField)) u->setValue(context_.working.user);
}

void DataEntryForm::ApplyDetailUpdate(TDetailQuery& ds, TSysStoredProc& proc, const TDetailQuery::Pending& change)
{
    // Only inserted rows go through the given procedure; other changes use the query's own update.
    if (change.kind == UpdateKind::Insert) {
        auto row = ds.rowOf(change, true);
        FillProcParamsAndExec(proc, *row, true);
    } else {
        ds.applyUpdate(change);
    }
}

// Text that is too long keeps its left part. With width 4 and fill "0", "7" becomes "0007" and
// "123456" becomes "1234".
QString DataEntryForm::PadLeftChar(const QString& text, int width, QChar fill)
{
    return text.size() >= width ? text.left(width) : QString(width - text.size(), fill) + text;
}

// The value must fit the width and not be negative: 123456 at width 4 loses its last digits, and
// -5 becomes "00-5".
QString DataEntryForm::ZeroPadInt(qint64 value, int width)
{
    return PadLeftChar(QString::number(value), width, QLatin1Char('0'));
}

QString DataEntryForm::ZeroPadText(const QString& text, int width)
{
    return PadLeftChar(text.trimmed(), width, QLatin1Char('0'));
}

// 15 March 2024 gives "2024-03".
QString DataEntryForm::YearMonthText(const QDate& date)
{
    return QString::number(date.year()) + QLatin1Char('-') + QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
}

// ---- States and labels --------------------------------------------------------

ActionStates DataEntryForm::UpdateActions() const
{
    // New, edit and delete each need their right; save and cancel depend only on a record being
    // edited. While locateShown is set, locate is the one action that can be offered.
    ActionStates a;
    const bool browse = defTable.state() == DataSetState::Browse;
    a.newRecord = !locateShown && browse && (rights_ & rightInsert);
    a.edit = !locateShown && defTable.recordCount() > 0 && browse && (rights_ & rightEdit);
    a.save = !locateShown && defTable.isEditing();
    a.remove = !locateShown && defTable.recordCount() > 0 && !a.save && (rights_ & rightDelete);
    a.cancel = !locateShown && a.save;
    a.locate = browse;
    return a;
}

QString DataEntryForm::StateCaption() const
{
    switch (defTable.state()) {
    case DataSetState::Inactive: return QStringLiteral("<Inativo>");
    case DataSetState::Browse: return QStringLiteral("<Consulta>");
    case DataSetState::Edit: return QStringLiteral("<Edição>");
    case DataSetState::Insert: return QStringLiteral("<Inclusão>");
    }
    return {};
}

QString DataEntryForm::UserName(const db::Value& id) const
{
    // A null id, a missing connection, an unknown user and a database error all give an empty
    // name, so a failed lookup cannot stop the message it is meant for.
    if (id.isNull() || !context_.database) return {};
    try {
        const db::Row r = context_.database->selectOne(QStringLiteral("select Us_Nome from USUARIO where ID_USUARIO = :ID"),
                                                       {{QStringLiteral("ID"), id}});
        return r.isEmpty() ? QString() : r.at(0).toString();
    } catch (const db::Error&) {
        return {};
    }
}

QString DataEntryForm::LastChangeCaption() const
{
    const TField* d = defTable.findField(defTable.stampDateField);
    const TField* u = defTable.findField(defTable.stampUserField);
    if (!d || !u || d->isNull() || u->isNull() || defTable.state() == DataSetState::Inactive)
        return QStringLiteral(" Última alteração Inexistente");
    return u' ' + LongDateTimeText(d->value().toDateTime());
}

QString DataEntryForm::LastChangeHint() const
{
    const TField* d = defTable.findField(defTable.stampDateField);
    const TField* u = defTable.findField(defTable.stampUserField);
    QString name = QStringLiteral("Inexistente");
    // "Inexistente" remains only when a stamp is missing; a stamp whose user is not found gives an
    // empty name, and the text ends in "()".
    if (d && u && !d->isNull() && !u->isNull()) name = UserName(u->value());
    return QStringLiteral("Última modificação efetuada por (%1)").arg(name);
}

}  // namespace fiscal::core
