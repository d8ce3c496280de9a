#pragma once
// The audit record a data-entry form writes with every insert, update and
// delete, behind a small interface (the program and the tests give the
// writer over the data modules), and the process-wide notice that a save happened (the main
// window routes it to the forms it keeps).

#include "table/sys_dataset.h"

#include <QObject>

namespace fiscal::core {

class TsysControl;
class TsysDataModules;

enum class RecordChange { Insert = 0, Delete = 1, Update = 2 };

// "Inclusão", "Exclusão", "Alteração".
QString recordChangeText(RecordChange kind);

// The audit text of the login module over the record's fields: kind,
// ": [", the visible non-null fields as "label:=value" joined by "; ", "]",
// within 255 characters; password columns never enter it.
QString RecordAuditText(RecordChange kind, const TDataSet& record);

class FormAuditLog {
public:
    virtual ~FormAuditLog() = default;
    virtual void write(const QString& tableName, RecordChange kind, const TDataSet& record) = 0;
};

// The login module's writer over the program's data modules.
class DataModuleAuditLog : public FormAuditLog {
public:
    explicit DataModuleAuditLog(TsysDataModules& data) : data_(data) {}
    void write(const QString& tableName, RecordChange kind, const TDataSet& record) override;

private:
    TsysDataModules& data_;
};

// The program's own window message and its codes.
inline constexpr int kWmTarvel = 1185;
inline constexpr int kRefreshActions = 1350;
inline constexpr int kRefreshDatasets = 1351;

// Posts the message to whoever listens (the main window).
class TarvelNotifier : public QObject {
    Q_OBJECT
public:
    static TarvelNotifier& instance();
    void post(int wParam) { emit message(kWmTarvel, wParam); }

signals:
    void message(int msg, int wParam);
};

}  // namespace fiscal::core
