/*
 * Turns a record's fields into audit text or an audit log entry, and holds the one notifier shared
 * by the whole process.
 */
#include "forms/form_audit.h"

#include "audit/audit_log.h"
#include "settings/sys_control.h"

#include <QDateTime>

namespace fiscal::core {

// The cast carries only the number, so RecordChange and AuditKind must agree on values: Delete is
// passed on as 1.
QString recordChangeText(RecordChange kind) { return auditKindText(static_cast<AuditKind>(kind)); }

QString RecordAuditText(RecordChange kind, const TDataSet& record)
{
    AuditFields fields;
    for (const auto& f : record.fields())
        fields.push_back({f->fieldName(), f->displayLabel(), f->value().toString(), f->visible, f->isNull(), false});
    return BuildAuditText(static_cast<AuditKind>(kind), QString(), &fields);
}

void DataModuleAuditLog::write(const QString& tableName, RecordChange kind, const TDataSet& record)
{
    AuditFields fields;
    for (const auto& f : record.fields())
        fields.push_back({f->fieldName(), f->displayLabel(), f->value().toString(), f->visible, f->isNull(), false});
    WriteAuditLog(data_, tableName, static_cast<AuditKind>(kind), QString(), &fields);
}

TarvelNotifier& TarvelNotifier::instance()
{
    // Built on the first call; later calls return the same object.
    static TarvelNotifier notifier;
    return notifier;
}

}  // namespace fiscal::core
