#pragma once
// The data-entry forms' audit writer over the login module's audit rules:
// the same text as WriteAuditLog (secret fields left out, 255 characters)
// written with InsertLogRecord in the form's transaction.

#include "forms/form_audit.h"
#include "audit/audit_log.h"

namespace fiscal::core {

class TsysDataModules;

class LoginAuditLog : public FormAuditLog {
public:
    explicit LoginAuditLog(TsysDataModules& data) : data_(data) {}
    void write(const QString& tableName, RecordChange kind, const TDataSet& record) override
    {
        WriteAuditLog(data_, tableName, static_cast<AuditKind>(static_cast<int>(kind)), QString(), &record);
    }

private:
    TsysDataModules& data_;
};

}  // namespace fiscal::core
