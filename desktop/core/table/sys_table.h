#pragma once
// The in-memory table a data-entry form keeps its current record in: the
// user's rights on the form's command, the validation commands run before
// a record is stored (with the error list the form shows), the per-table
// ".def" settings file and the carried-over values of a new record.

#include "table/sys_sql.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace fiscal::core {

class DuplicationsModel;

enum CommandOption : unsigned {
    voKey = 1u << 0,
    voCheckDuplic = 1u << 1,
    voForeign = 1u << 2,
    voNotEmpty = 1u << 3,
    voOnlyInsert = 1u << 4,
    voAutoIncrement = 1u << 5,
    voDisplayAuto = 1u << 6,
    voAlertEmpty = 1u << 7,
    voDuplicate = 1u << 8,
    voMultiEmpresa = 1u << 9,
    voMultiFilial = 1u << 10,
    voCanIgnore = 1u << 11,
};
using ValidOptions = unsigned;

// Rights bits of a command's menu item.
enum Right : int { rightPartial = 1, rightBrowse = 2, rightInsert = 4, rightEdit = 8, rightDelete = 16 };

// Kinds of listed errors; they choose the icon of the error window.
enum ErrorKind : int {
    ekSystem = 0, ekEmpty = 1, ekGenerated = 2, ekForeign = 3, ekDuplicate = 4,
    ekChangedByOther = 5, ekReferenced = 6, ekBelowMin = 7, ekAboveMax = 8
};

struct TRecordError {
    QObject* focusControl = nullptr;
    QString message;
    bool warning = false;
    int kind = ekSystem;
};

class TSysTable;

struct TReferentialIntegrity {
    QString referentialField;  // kept, not read by the check
    TSysQuery* referentialQuery = nullptr;
    QString referentialTable;
};

class TValidCommand {
public:
    QString name;
    QString fieldName;
    QObject* control = nullptr;
    TDataSet* dataSet = nullptr;  // the table itself when null
    bool useDefault = false;
    db::Value defaultValue;
    bool reserved = true;
    QString validTable;
    int maxValue = 0;
    int minValue = 0;
    int groupIndex = 0;
    std::vector<TReferentialIntegrity> referentialIntegrity;
    bool checked = true;

    ValidOptions validOptions() const { return options_; }
    // Normalised: a key is insert-only and checked for duplicates (unless
    // ignorable); required drops the advice; a branch lookup implies the company.
    void setValidOptions(ValidOptions options);
    bool has(CommandOption o) const { return (options_ & o) != 0; }

    TField* field() const;

private:
    friend class TSysTable;
    TSysTable* table_ = nullptr;
    ValidOptions options_ = 0;
};

class TSysTable : public TDataSet {
public:
    explicit TSysTable(QString name = QStringLiteral("defTable"));
    ~TSysTable() override;

    QString tableName;
    TSysQuery* query = nullptr;
    bool multiEmpresa = false;
    bool multiFilial = false;
    // The company and branch of the form's working context: the company and
    // branch conditions of its checks and generated codes, and the values
    // a new record takes.
    CompanyBranch companyBranch;
    bool loadFromFile = false;
    // Folder the ".def" files live in (a writable folder of the installation);
    // without one nothing is read or written.
    QString settingsFolder;
    QString settingsFile() const;

    // Rights of the form's command; without a rights item every change is refused.
    void setRightsItem(bool present, int options) { hasRights_ = present; rights_ = present ? options : 0; }
    int Rights() const { return rights_; }

    TValidCommand& addCommand(const QString& fieldName, ValidOptions options = 0);
    std::vector<std::unique_ptr<TValidCommand>>& commands() { return commands_; }
    TValidCommand* commandFor(const QString& fieldName) const;

    std::function<void(TValidCommand&, bool& accept, int event)> onValidate;
    std::function<void(TValidCommand&, int& nextCode)> onGenerate;
    // Enables or disables a command's control (the form's binder).
    std::function<void(QObject*, bool)> controlEnabler;
    // Messages the table shows itself (code generation, settings file).
    std::function<void(const QString&)> showMessage;

    // Key fields.
    virtual void BuildKeyFields();
    const QStringList& keyFields() const { return keyFields_; }
    ValueArray GetKeyValues() const;

    virtual void FillEmpresaFilial();
    virtual void KeepDuplicateValues();
    virtual void ApplyDuplicateValues();
    virtual void LoadDisplays();
    virtual void SaveDisplays();
    virtual void LoadDuplicates(const std::function<TDataSet*(const QString&)>& componentByName = {});
    virtual void SaveDuplicates();
    // Fills the duplications model (the first time) and applies it after OK.
    void FillDuplicatesModel(DuplicationsModel& model);
    void ApplyDuplicatesModel(const DuplicationsModel& model);
    virtual bool EditDuplicates();
    virtual void ValidateRecord();
    virtual void ValidateDelete();

    // Error list.
    void AddError(const QString& message, QObject* focus, int kind, bool warning);
    int ErrorCount() const;
    void IgnoreWarnings();
    void ClearErrors();
    const std::vector<TRecordError>& errors() const { return errors_; }
    bool isIgnored(const TRecordError& e) const;

    // Stamps.
    void SetStamp(const QDateTime& now, int user);
    void KeepStamp();
    void RestoreStamp();
    const db::Value& keptUpdateStamp() const { return keptDtUpdate_; }
    const db::Value& keptUserStamp() const { return keptUser_; }
    QString stampUserField = QStringLiteral("ID_USUARIO");
    QString stampDateField = QStringLiteral("DT_UPDATE");

    bool Modified() const { return modified_; }
    void setModified(bool m) { modified_ = m; }
    bool muted = false;
    bool posting = false;
    bool duplicatesChanged() const { return changed_; }

    const QStringList& displayFields() const { return displayList_; }
    const QStringList& orderFields() const { return orderList_; }
    void setDisplayFields(const QStringList& l) { displayList_ = l; }
    void setOrderFields(const QStringList& l) { orderList_ = l; }

    // Runs after a state change: controls and error list.
    void UpdateControls();

protected:
    void doBeforeInsert() override;
    void doAfterInsert() override;
    void doBeforeEdit() override;
    void doAfterEdit() override;
    void doBeforePost() override;
    void doAfterCancel() override;
    void doBeforeDelete() override;
    void doAfterOpen() override;
    void doFieldChanged(TField&) override;
    void doStateChanged() override;

private:
    void requireRight(int right) const;
    TDataSet& datasetOf(const TValidCommand& c);
    bool IsSameRecord(const TSysQuery& found) const;
    QString DuplicateMessage(const TValidCommand& c) const;
    void GenerateCode(TValidCommand& c);
    QString label(const TValidCommand& c);

    std::vector<std::unique_ptr<TValidCommand>> commands_;
    QStringList keyFields_;
    std::vector<TRecordError> errors_, ignored_;
    QStringList displayList_, orderList_;
    db::Value keptDtUpdate_, keptUser_;
    bool hasRights_ = false;
    int rights_ = 0;
    bool modified_ = false;
    bool changed_ = false;
    bool duplicatesFilled_ = false;
    std::unique_ptr<DuplicationsModel> duplicates_;
    std::unique_ptr<TSysQuery> ownQuery_;
    DataSetState lastMode_ = DataSetState::Inactive;
};

}  // namespace fiscal::core
