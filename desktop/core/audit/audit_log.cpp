/*
 * Turns the save of a record into one short line of text and stores it through a stored procedure.
 * A dataset is first flattened into AuditFields, BuildAuditText filters and cuts them to the
 * length limit, and InsertLogRecord adds the user, company and branch taken from the settings.
 */
#include "audit/audit_log.h"

#include "settings/sys_control.h"
#include "settings/sys_data_modules.h"
#include "table/sys_dataset.h"

#include <QDateTime>

namespace fiscal::core {

QString auditKindText(AuditKind kind)
{
    switch (kind) {
    case AuditKind::Insert: return QStringLiteral("Inclusão");
    case AuditKind::Delete: return QStringLiteral("Exclusão");
    case AuditKind::Update: return QStringLiteral("Alteração");
    }
    return {};
}

// Matches the words anywhere in the name and in any case, so "us_senha" and "SENHA_ANTIGA" both
// count.
bool isSecretFieldName(const QString& name)
{
    return name.contains(QLatin1String("SENHA"), Qt::CaseInsensitive) ||
           name.contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive);
}

QString BuildAuditText(AuditKind kind, const QString& detail, const AuditFields* fields)
{
    // The kind is never cut; the detail takes space next and the field list gets what remains.
    const QString kindText = auditKindText(kind);
    QString wrapped;
    if (!detail.isEmpty()) {
        // A detail too long for the text is cut so that the brackets still fit.
        const int room = kMaxAuditText - int(kindText.size()) - int(QStringLiteral("{}: []").size());
        wrapped = u'{' + detail.left(std::max(0, room)) + u'}';
    }
    QStringList entries;
    if (fields) {
        for (const AuditField& f : *fields) {
            // auditFieldsOf always sets secret to false, so for datasets the test on the name is
            // what keeps passwords out.
            if (!f.visible || f.null || f.secret || isSecretFieldName(f.name)) continue;
            entries << f.label + QStringLiteral(":=") + f.value;
        }
    }
    // The 4 stands for ": [" and "]". "Alteração" (9) with "{Nota 123}" (10) leaves 255 - 19 - 4 =
    // 232 characters for the list, whose last entry may be cut midway. A detail that fills its own
    // room leaves 0, and the brackets stay empty.
    const int room = kMaxAuditText - int(kindText.size() + wrapped.size()) - 4;
    const QString list = entries.join(QStringLiteral("; ")).left(std::max(0, room));
    return kindText + wrapped + QStringLiteral(": [") + list + u']';
}

void WriteAuditLog(TsysDataModules& data, const QString& tableName, AuditKind kind, const QString& detail,
                   const AuditFields* fields)
{
    InsertLogRecord(data, tableName, BuildAuditText(kind, detail, fields));
}

AuditFields auditFieldsOf(const TDataSet& table)
{
    AuditFields fields;
    // A closed table has no current row, so the log text gets empty brackets instead of values.
    if (!table.active()) return fields;
    for (const auto& f : table.fields())
        fields.push_back({f->fieldName(), f->displayLabel(), f->isNull() ? QString() : f->asString(), f->visible,
                          f->isNull(), false});
    return fields;
}

void WriteAuditLog(TsysDataModules& data, const QString& tableName, AuditKind kind, const QString& detail,
                   const TDataSet* table)
{
    if (!table) {
        // The cast picks the AuditFields overload; a bare nullptr would fit both overloads and not
        // compile.
        WriteAuditLog(data, tableName, kind, detail, static_cast<const AuditFields*>(nullptr));
        return;
    }
    const AuditFields fields = auditFieldsOf(*table);
    WriteAuditLog(data, tableName, kind, detail, &fields);
}

void InsertLogRecord(TsysDataModules& data, const QString& tableName, const QString& text)
{
    const TsysControl& control = data.control();
    // Errors are not caught here, so a failed insert reaches the caller, who owns the transaction.
    data.database().executeProcedure(QStringLiteral("SP_INSERT_LOG_RECORD"),
                                     {{QStringLiteral("PID_USUARIO"), control.user},
                                      {QStringLiteral("PID_EMPRESA"), control.company},
                                      {QStringLiteral("PID_FILIAL"), control.branch},
                                      {QStringLiteral("PLG_TABELA"), tableName},
                                      {QStringLiteral("PLG_DATA_MAQ"), QDateTime::currentDateTime()},
                                      {QStringLiteral("PLG_HISTORICO"), text}});
}

}  // namespace fiscal::core
