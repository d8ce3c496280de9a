#pragma once
// A detail dataset of a data-entry form: the lines of the master record,
// read by a statement whose parameters name master fields, changed in
// memory (cached updates) and written inside the master's save.

#include "table/sys_sql.h"

#include <functional>
#include <map>
#include <vector>

namespace fiscal::core {

enum class UpdateKind { Modify, Insert, Delete };

class TDetailQuery : public TSysQuery {
public:
    explicit TDetailQuery(db::Connection* connection = nullptr, QString name = {});

    // The select text; its :NAME parameters take the master's fields of the
    // same name when the details are refreshed.
    QString selectText;
    // Parameters of the select that no field of the master gives.
    std::map<QString, std::function<db::Value()>> extraParams;
    bool cachedUpdates = true;

    // The update object: statements whose :NAME parameters take the row's
    // new values, :OLD_NAME its values before the change, and a name the
    // row lacks (or a link to the master left empty) the master's field.
    QString insertSql, modifySql, deleteSql;

    struct Pending {
        UpdateKind kind;
        std::vector<db::Value> newValues;
        std::vector<db::Value> oldValues;
        long rowId = 0;
    };
    const std::vector<Pending>& pending() const { return pending_; }
    bool updatesPending() const { return !pending_.empty(); }

    // Writes one change; the default runs the update object's statement.
    std::function<void(TDetailQuery&, const Pending&)> onUpdateRecord;
    void applyUpdate(const Pending& p);  // through the update object

    void applyUpdates();   // every pending change, in order
    void commitUpdates();  // forgets them once written
    void cancelUpdates();  // drops them and puts the rows back as read
    // The row of a change as a dataset of its own (for procedure parameters).
    std::unique_ptr<TDataSet> rowOf(const Pending& p, bool newValues = true) const;

    void open() override;

protected:
    void doBeforePost() override;
    void doAfterPost() override;
    void doBeforeDelete() override;
    void doAfterDelete() override;

private:
    db::Params paramsFor(const QString& sql, const Pending& p) const;
    bool masterHasNoKey() const;

    std::vector<Pending> pending_;
    std::vector<long> rowIds_;
    std::vector<std::vector<db::Value>> readRows_;
    long nextId_ = 1;
    Pending posting_{};
    int deleting_ = -1;
    std::vector<db::Value> deletedValues_;
};

}  // namespace fiscal::core
