#pragma once
// The audit trail: one LOG_RECORD row per save of a data-entry form, with
// who, where and when, and a text naming the kind of change and the
// record's visible fields. Secret fields (passwords) never reach the text.

#include <QString>
#include <vector>

namespace fiscal::core {

class TsysDataModules;
class TDataSet;

enum class AuditKind { Insert = 0, Delete = 1, Update = 2 };

// "Inclusão", "Exclusão", "Alteração".
QString auditKindText(AuditKind kind);

// One field of the saved record as the form shows it.
struct AuditField {
    QString name;     // the column, such as "US_SENHA"
    QString label;    // the display label, such as "Código"
    QString value;    // the value as text
    bool visible = true;
    bool null = false;
    bool secret = false;  // left out whatever its name
};
using AuditFields = std::vector<AuditField>;

// The audit text holds at most this many characters.
inline constexpr int kMaxAuditText = 255;

// True for columns that hold a password (US_SENHA and every name with
// SENHA or PASSWORD in it): they are left out of audit texts.
bool isSecretFieldName(const QString& name);

// kind + "{detail}" (when detail is not empty) + ": [" + the visible,
// non-null, non-secret fields as "label:=value" joined by "; " + "]",
// with the field list cut so that the whole stays within 255 characters,
// e.g. "Alteração{Nota 123}: [Código:=15; Nome:=ABC]".
QString BuildAuditText(AuditKind kind, const QString& detail, const AuditFields* fields);

// The fields of the dataset's current row, in field order.
AuditFields auditFieldsOf(const TDataSet& table);

// Builds the text and writes it with InsertLogRecord.
void WriteAuditLog(TsysDataModules& data, const QString& tableName, AuditKind kind, const QString& detail,
                   const AuditFields* fields);
// The same over an in-memory table (or none).
void WriteAuditLog(TsysDataModules& data, const QString& tableName, AuditKind kind, const QString& detail,
                   const TDataSet* table);

// SP_INSERT_LOG_RECORD for the logged user, the chosen company and branch
// and the machine's clock. Runs in the caller's transaction (when one is
// active) and never commits it.
void InsertLogRecord(TsysDataModules& data, const QString& tableName, const QString& text);

}  // namespace fiscal::core
