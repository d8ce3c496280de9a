#include "forms/form_audit.h"

#include "sys_control.h"

#include <QDateTime>

namespace fiscal::core {

QString recordChangeText(RecordChange kind)
{
    switch (kind) {
    case RecordChange::Insert: return QStringLiteral("Inclusão");
    case RecordChange::Delete: return QStringLiteral("Exclusão");
    case RecordChange::Update: return QStringLiteral("Alteração");
    }
    return {};
}

QString RecordAuditText(RecordChange kind, const TDataSet& record)
{
    QStringList entries;
    for (const auto& f : record.fields()) {
        if (!f->visible || f->isNull()) continue;
        const QString& n = f->fieldName();
        if (n.contains(QLatin1String("SENHA"), Qt::CaseInsensitive) ||
            n.contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive))
            continue;
        entries << f->displayLabel() + QStringLiteral(":=") + f->value().toString();
    }
    const QString head = recordChangeText(kind) + QStringLiteral(": [");
    const int room = 255 - static_cast<int>(head.size()) - 1;
    return head + entries.join(QStringLiteral("; ")).left(std::max(0, room)) + QLatin1Char(']');
}

void DatabaseAuditLog::write(const QString& tableName, RecordChange kind, const TDataSet& record)
{
    connection_.executeProcedure(QStringLiteral("SP_INSERT_LOG_RECORD"),
                                 {{QStringLiteral("PID_USUARIO"), control_.user},
                                  {QStringLiteral("PID_EMPRESA"), control_.company},
                                  {QStringLiteral("PID_FILIAL"), control_.branch},
                                  {QStringLiteral("PLG_TABELA"), tableName},
                                  {QStringLiteral("PLG_DATA_MAQ"), QDateTime::currentDateTime()},
                                  {QStringLiteral("PLG_HISTORICO"), RecordAuditText(kind, record)}});
}

TarvelNotifier& TarvelNotifier::instance()
{
    static TarvelNotifier notifier;
    return notifier;
}

}  // namespace fiscal::core
