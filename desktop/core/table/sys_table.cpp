/*
 * Guards the records of a dataset through a list of commands, each tying a field to options such
 * as key, required, unique or carried over. Opening the table derives the key fields from those
 * commands. Starting an insert first copies values from the current record and then fills them, or
 * generated codes, into the new one; posting validates the record and aborts while unignored
 * messages remain. Messages are collected in errors_, and warnings the user accepted in ignored_,
 * until the state changes. Displayed columns and carried-over values are kept in a settings file
 * per table name.
 */
#include "table/sys_table.h"

#include "ini/ini_file.h"
#include "utils/duplications.h"
#include "utils/message_presenter.h"

#include <QDir>
#include <QFile>

namespace fiscal::core {

namespace {
bool holds(const QStringList& list, const QString& name) { return list.contains(name, Qt::CaseInsensitive); }
// Section names of the settings file. Renaming one makes the entries already stored under it
// unreachable.
const QString kDisplay = QStringLiteral("Display");
const QString kOrderBy = QStringLiteral("OrderBy");
const QString kDuplicates = QStringLiteral("Duplicates");

// The stored text of a carried-over value, by the field's type.
QString valueText(const TField& f, const db::Value& v)
{
    const FieldType t = f.dataType();
    if (t == FieldType::Boolean) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    // Null numbers are stored as 0, so after reading them back they can no longer be told apart
    // from a real zero.
    if (isIntegerType(t)) return QString::number(v.isNull() ? 0 : v.toInt64());
    if (isNumericType(t)) return v.isNull() ? QStringLiteral("0") : v.toString();
    if (t == FieldType::Date) return v.toDate().toString(Qt::ISODate);
    if (t == FieldType::Time) return v.toTime().toString(Qt::ISODate);
    if (t == FieldType::DateTime) return v.toDateTime().toString(Qt::ISODate);
    return v.toString();
}

// A text converted to the field's type; unreadable dates become today or now.
db::Value valueFromText(const TField& f, const QString& text)
{
    const FieldType t = f.dataType();
    bool ok = false;
    // Accepts what valueText writes, 1 or 0, as well as the word true in either case. Other texts
    // become false.
    if (t == FieldType::Boolean) return db::Value(text.trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0 || text.trimmed() == QStringLiteral("1"));
    if (isIntegerType(t)) {
        const qlonglong n = text.trimmed().toLongLong(&ok);
        return ok ? db::Value(n) : db::Value(0);
    }
    if (isNumericType(t)) {
        if (auto c = Currency::parse(text.trimmed())) return db::Value(*c);
        return db::Value(0);
    }
    if (t == FieldType::Date) {
        // The ISO form is what the settings file holds; the second form covers a date typed with
        // the day first. 31/12/2024 fails the first attempt and is read by the second, and an
        // empty text ends up as today.
        QDate d = QDate::fromString(text.trimmed(), Qt::ISODate);
        if (!d.isValid()) d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
        return db::Value(d.isValid() ? d : QDate::currentDate());
    }
    if (t == FieldType::Time) {
        QTime tm = QTime::fromString(text.trimmed(), Qt::ISODate);
        return db::Value(tm.isValid() ? tm : QTime::currentTime());
    }
    if (t == FieldType::DateTime) {
        QDateTime dt = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        return db::Value(dt.isValid() ? dt : QDateTime::currentDateTime());
    }
    return db::Value(text);
}

// The stored value suits the field's type (else the field is cleared).
bool suits(const TField& f, const db::Value& v)
{
    using T = db::Value::Type;
    const FieldType t = f.dataType();
    // Null suits every type, so a carried-over null reaches the field as null. Numeric fields also
    // take integers, and the date types accept one another's values.
    if (v.isNull()) return true;
    if (isTextType(t)) return v.type() == T::Text;
    if (isIntegerType(t)) return v.type() == T::Integer;
    if (t == FieldType::Boolean) return v.type() == T::Boolean;
    if (isNumericType(t)) return v.type() == T::Decimal || v.type() == T::Double || v.type() == T::Integer;
    if (isDateType(t)) return v.type() == T::Date || v.type() == T::Timestamp || v.type() == T::Time;
    return true;
}
}  // namespace

// ---- Commands ---------------------------------------------------------------

void TValidCommand::setValidOptions(ValidOptions o)
{
    // Completes options that depend on each other. A key can be entered only on insert and is
    // checked for duplicates unless voCanIgnore is given; required replaces the mere advice to
    // fill in; a branch brings the company along, as the select builder demands. Key plus
    // voMultiFilial thus also gains voOnlyInsert, voCheckDuplic and voMultiEmpresa.
    if (o & voKey) {
        o |= voOnlyInsert;
        if (!(o & voCanIgnore)) o |= voCheckDuplic;
    }
    if (o & voNotEmpty) o &= ~static_cast<unsigned>(voAlertEmpty);
    if (o & voMultiFilial) o |= voMultiEmpresa;
    options_ = o;
    if (table_) table_->UpdateControls();
}

TField* TValidCommand::field() const
{
    // The field is looked up by name at each call, so the command survives a rebuild of the field
    // list. A command without its own dataset refers to its table.
    TDataSet* ds = dataSet ? dataSet : table_;
    return ds ? ds->findField(fieldName) : nullptr;
}

// ---- Table ------------------------------------------------------------------

TSysTable::TSysTable(QString name) : TDataSet(std::move(name)), ownQuery_(std::make_unique<TSysQuery>()) {}
TSysTable::~TSysTable() = default;

QString TSysTable::settingsFile() const
{
    // An empty result means that there is nowhere to store settings, and the save functions check
    // for it before writing.
    if (settingsFolder.isEmpty() || tableName.isEmpty()) return {};
    return QDir(settingsFolder).filePath(tableName + QStringLiteral(".def"));
}

TValidCommand& TSysTable::addCommand(const QString& fieldName, ValidOptions options)
{
    // The list owns commands through pointers, so the returned reference stays valid when more are
    // added. The table is set before the options because setValidOptions refreshes the controls
    // through it.
    auto c = std::make_unique<TValidCommand>();
    c->table_ = this;
    c->name = fieldName;
    c->fieldName = fieldName;
    c->setValidOptions(options);
    commands_.push_back(std::move(c));
    return *commands_.back();
}

// Matches by field name alone, without looking at the command's dataset; the first command with
// that name wins.
TValidCommand* TSysTable::commandFor(const QString& fieldName) const
{
    for (const auto& c : commands_)
        if (c->fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c.get();
    return nullptr;
}

TDataSet& TSysTable::datasetOf(const TValidCommand& c) { return c.dataSet ? *c.dataSet : *this; }

QString TSysTable::label(const TValidCommand& c)
{
    TField* f = c.field();
    return f ? f->displayLabel() : c.fieldName;
}

void TSysTable::requireRight(int right) const
{
    // Rights are bits in one number, and until rights have been given the operation is refused.
    if (!hasRights_ || (rights_ & right) == 0) throw EsysDatabaseError(QStringLiteral("Acesso negado !"));
}

// Collects key fields in the order the commands were added. A key with a group index also pulls in
// the commands of that group that come after it: B as key in group 1, C in group 1 and D in group
// 2 give B and C. It runs on opening, so a key command added later takes effect at the next open.
void TSysTable::BuildKeyFields()
{
    keyFields_.clear();
    int group = 0;
    for (const auto& c : commands_) {
        if (c->has(voKey)) {
            keyFields_ << c->fieldName;
            if (c->groupIndex > 0) group = c->groupIndex;
        } else if (group > 0 && c->groupIndex == group) {
            keyFields_ << c->fieldName;
        }
    }
}

// Returns one value per key field in the same order, with null for a field the table lacks. That
// keeps the two lists equal in length, as DeleteSQL requires.
ValueArray TSysTable::GetKeyValues() const
{
    ValueArray out;
    for (const auto& k : keyFields_) {
        const TField* f = findField(k);
        out.push_back(f ? f->value() : db::Value());
    }
    return out;
}

void TSysTable::FillEmpresaFilial()
{
    TField* e = findField(QStringLiteral("ID_EMPRESA"));
    // A negative tag on the company field switches off the branch as well, since the branch is
    // filled only after the company.
    if (!e || e->tag < 0) return;
    e->setValue(companyBranch.company);
    if (TField* f = findField(QStringLiteral("ID_FILIAL"))) f->setValue(companyBranch.branch);
}

void TSysTable::KeepDuplicateValues()
{
    // This has to run before the insert begins, while the current record is still the one to copy
    // from. Fixed defaults are skipped so that the record does not overwrite them.
    if (state() != DataSetState::Browse) return;
    for (auto& c : commands_) {
        if (!c->checked || !c->has(voDuplicate) || c->useDefault) continue;
        TField* f = c->field();
        c->defaultValue = f ? f->value() : db::Value();
    }
}

void TSysTable::ApplyDuplicateValues()
{
    if (state() != DataSetState::Insert) return;
    for (auto& c : commands_) {
        // Carrying over takes precedence over numbering: a checked duplicate field gets its kept
        // value, and a code is generated only for a command that is not carried over.
        TField* f = c->field();
        if (c->checked && c->has(voDuplicate)) {
            if (!f || !datasetOf(*c).isEditing()) continue;
            // The field type may have changed since the value was stored, so a value of the wrong
            // kind clears the field instead of being forced into it.
            if (suits(*f, c->defaultValue))
                f->setValue(c->defaultValue);
            else
                f->clear();
        } else if (c->has(voAutoIncrement) && f) {
            GenerateCode(*c);
        }
    }
}

void TSysTable::LoadDisplays()
{
    // The lists are built from the field list, which for a query is filled on opening.
    if (!active()) throw EsysDatabaseError(QStringLiteral("LoadDisplays: base de dados deve estar aberta !"));
    IniFile ini(settingsFile());  // no folder: nothing stored, every field shown
    // With nothing stored yet, all visible fields are shown. Once the section holds a key, a field
    // without an entry counts as hidden.
    const bool none = ini.keys(kDisplay).isEmpty();
    displayList_.clear();
    orderList_.clear();
    for (const auto& f : fields()) {
        if (!f->visible || f->calculated) continue;
        if (ini.readBool(kDisplay, f->fieldName().toLower(), none)) displayList_ << f->fieldName().toLower();
    }
    for (const auto& f : fields()) {
        if (!f->visible || f->calculated) continue;
        const QString n = f->fieldName().toLower();
        // Ordering is limited to displayed columns, so an order entry left over for a hidden
        // column has no effect.
        if (ini.readBool(kOrderBy, n, false) && displayList_.contains(n)) orderList_ << n;
    }
}

void TSysTable::SaveDisplays()
{
    if (settingsFile().isEmpty()) return;
    IniFile ini(settingsFile());
    // Both sections are emptied first, because a column taken off a list would otherwise keep its
    // old entry. Saving an empty display list makes the next load show all visible fields again.
    ini.eraseSection(kDisplay);
    ini.eraseSection(kOrderBy);
    for (const auto& n : displayList_) ini.writeString(kDisplay, n.toLower(), QStringLiteral("1"));
    for (const auto& n : orderList_) ini.writeString(kOrderBy, n.toLower(), QStringLiteral("1"));
    if (!ini.save() && showMessage)
        showMessage(QStringLiteral("Não foi possível salvar o arquivo de configurações [") + settingsFile() +
                    QStringLiteral("] !\n Verifique se o disco não está protegido ou se é FAT16."));
}

void TSysTable::LoadDuplicates(const std::function<TDataSet*(const QString&)>& componentByName)
{
    if (!loadFromFile || settingsFile().isEmpty()) return;
    IniFile ini(settingsFile());
    for (const auto& key : ini.keys(kDuplicates)) {
        const QString lower = key.toLower();
        // Each carried field has a main key plus companions ending in _Default and _Checked. The
        // companions are read together with the main key further down, so the loop passes over
        // them.
        if (lower.contains(QStringLiteral("default")) || lower.contains(QStringLiteral("checked"))) continue;
        // The split is at the first underscore, so Clientes_ID_CIDADE gives the dataset Clientes
        // and the field ID_CIDADE. A dataset name therefore must not contain an underscore itself.
        const int cut = key.indexOf(QLatin1Char('_'));
        if (cut <= 0) continue;
        const QString component = key.left(cut);
        const QString fieldName = key.mid(cut + 1);
        // The table's own name needs no lookup. Other names go through componentByName, and
        // entries whose dataset or field cannot be found are passed over.
        TDataSet* ds = component.compare(name(), Qt::CaseInsensitive) == 0 ? this
                       : componentByName                               ? componentByName(component)
                                                                       : nullptr;
        if (!ds) continue;
        TField* f = ds->findField(fieldName);
        if (!f) continue;
        const db::Value v = valueFromText(*f, ini.readString(kDuplicates, key));
        TValidCommand* c = commandFor(f->fieldName());
        const bool added = !c;
        if (added) c = &addCommand(f->fieldName());
        c->dataSet = ds == this ? nullptr : ds;
        // An existing reserved command keeps its options as they are, while others gain
        // voDuplicate. Clearing reserved below makes the command show in the dialog and be written
        // by SaveDuplicates.
        if (added || !c->reserved) c->setValidOptions(c->validOptions() | voDuplicate);
        c->useDefault = ini.readBool(kDuplicates, key + QStringLiteral("_Default"), false);
        c->defaultValue = v;
        c->reserved = false;
        c->checked = ini.readBool(kDuplicates, key + QStringLiteral("_Checked"), true);
    }
    // Values just read from the file are no change by the user, so they must not trigger a save.
    changed_ = false;
}

void TSysTable::SaveDuplicates()
{
    if (!loadFromFile || !changed_ || settingsFile().isEmpty()) return;
    const QString path = settingsFile();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (showMessage)
            showMessage(QStringLiteral("Não foi possível salvar o arquivo de configurações [") + path +
                        QStringLiteral("] !\n Verifique se o disco não está protegido ou se é FAT16."));
        // Leaves changed_ set, so a later call tries to write again.
        return;
    }
    file.close();
    IniFile ini(path);
    for (const auto& c : commands_) {
        if (c->reserved) continue;
        TField* f = c->field();
        if (!f) continue;
        const QString key = datasetOf(*c).name() + QStringLiteral("_") + c->fieldName;
        // Only a fixed default is worth storing. A carried-over value is taken afresh from the
        // current record at the next insert, so its entry is written from a null.
        db::Value v = c->useDefault ? c->defaultValue : db::Value();
        if (isDateType(f->dataType()) && !suits(*f, v)) v = db::Value();
        ini.writeString(kDuplicates, key, valueText(*f, v));
        ini.writeBool(kDuplicates, key + QStringLiteral("_Default"), c->useDefault);
        ini.writeBool(kDuplicates, key + QStringLiteral("_Checked"), c->checked);
    }
    ini.save();
    changed_ = false;
}

void TSysTable::FillDuplicatesModel(DuplicationsModel& model)
{
    std::vector<DuplicateLine> lines;
    for (const auto& f : fields()) {
        if (!(f->visible || f->tag == 9999) || f->calculated) continue;
        const FieldType t = f->dataType();
        if (!(isTextType(t) || isIntegerType(t) || isNumericType(t) || t == FieldType::Boolean || isDateType(t)))
            continue;
        // A field without a command gets one, unchecked, so the user can switch carrying over on
        // for it. Until then it has no effect on inserts.
        TValidCommand* c = commandFor(f->fieldName());
        if (!c) {
            c = &addCommand(f->fieldName(), voDuplicate);
            c->reserved = false;
            c->checked = false;
        }
        // Reserved commands belong to the program and are kept out of the user's list. In the
        // other lines a blank value column means that the value comes from the previous record.
        if (c->reserved) continue;
        lines.push_back({f->fieldName(), f->displayLabel(), c->useDefault ? valueText(*f, c->defaultValue) : QString(),
                         c->checked});
    }
    model.setLines(std::move(lines));
}

void TSysTable::ApplyDuplicatesModel(const DuplicationsModel& model)
{
    for (const auto& line : model.lines()) {
        TValidCommand* c = commandFor(line.field);
        TField* f = c ? c->field() : nullptr;
        if (!c || !f) continue;
        if (c->checked != line.checked) changed_ = true;
        c->checked = line.checked;
        // Typed text makes the value a fixed default; clearing it returns the field to taking its
        // value from the current record.
        const bool use = !IsBlankText(line.value);
        if (use != c->useDefault) changed_ = true;
        c->useDefault = use;
        if (use) c->defaultValue = valueFromText(*f, line.value);
    }
}

bool TSysTable::EditDuplicates()
{
    // The model is filled once and then reused, so it keeps its lines between calls. When the
    // dialog is cancelled, nothing is copied back to the commands.
    if (!duplicates_) {
        duplicates_ = std::make_unique<DuplicationsModel>();
        FillDuplicatesModel(*duplicates_);
    }
    if (!messagePresenter().editDuplicates(*duplicates_)) return false;
    ApplyDuplicatesModel(*duplicates_);
    return true;
}

// Values are compared as text because a query guesses its column types from the data and may hold
// the same key under another type. A key field missing on either side, or a table without key
// fields, means the record is not the same.
bool TSysTable::IsSameRecord(const TSysQuery& found) const
{
    for (const auto& k : keyFields_) {
        const TField* mine = findField(k);
        const TField* theirs = found.findField(k);
        if (!mine || !theirs) return false;
        if (mine->value().toString() != theirs->value().toString()) return false;
    }
    return !keyFields_.isEmpty();
}

QString TSysTable::DuplicateMessage(const TValidCommand& c) const
{
    QString list;
    // Group 0 means the command stands alone. Otherwise the labels of the whole group are joined,
    // so fields labelled Série and Número read "Série,Número" followed by a space in place of the
    // last comma.
    if (c.groupIndex == 0) {
        TField* f = c.field();
        list = f ? f->displayLabel() : c.fieldName;
    } else {
        for (const auto& o : commands_)
            if (o->groupIndex == c.groupIndex) {
                TField* f = o->field();
                list += (f ? f->displayLabel() : o->fieldName) + QStringLiteral(",");
            }
        if (list.endsWith(QLatin1Char(','))) list[list.size() - 1] = QLatin1Char(' ');
    }
    return QStringLiteral("Já existe um registro com o(s) mesmo(s) valor(es) do(s) campo(s) [%1]").arg(list);
}

// Gives onGenerate the first chance to supply a number; a result below 1 means it did not, and the
// number then comes from the last row of validTable. If the highest code is 41 the new one is 42,
// and an empty table starts at 1.
void TSysTable::GenerateCode(TValidCommand& c)
{
    TField* f = c.field();
    try {
        TSysQuery& q = query ? *query : *ownQuery_;
        q.close();
        q.clearSql();
        int next = 0;
        if (onGenerate) onGenerate(c, next);
        if (next < 1) {
            if (showMessage)
                showMessage(QStringLiteral("Código para o campo [") + c.fieldName + QStringLiteral("] da tabela [") +
                            c.validTable + QStringLiteral("] não gerado pela StoredProc no servidor !") +
                            QStringLiteral("\nSerá gerado pela aplicação."));
            QStringList fields;
            if (c.groupIndex > 0) {
                for (const auto& o : commands_)
                    if (o->groupIndex == c.groupIndex) fields << o->fieldName;
            } else {
                fields << c.fieldName;
            }
            q.connection = q.connection ? q.connection : (query ? query->connection : nullptr);
            long long last = 0;
            if (CreateSQLLast(q, companyBranch, c.validTable, c.has(voMultiEmpresa), fields, c.has(voMultiFilial))) {
                // A last code that cannot be read as a number counts as 0, so numbering starts at
                // 1 instead of failing.
                try {
                    last = q.fieldByName(c.fieldName).value().toInt64();
                } catch (...) {
                    last = 0;
                }
            }
            next = static_cast<int>(last + 1);
        }
        if (!f) throw SysError(c.fieldName);
        f->setValue(next);
    } catch (...) {
        // Whatever went wrong, including a missing field, reaches the caller as one database error
        // that names the field.
        throw EsysDatabaseError(QStringLiteral("Impossível gerar código automaticamente. Campo [%1]").arg(c.fieldName));
    }
}

// Runs the checks of each command and collects messages instead of stopping at the first. The
// ignored list survives the clearing, so a warning already accepted does not come back when the
// user posts again.
void TSysTable::ValidateRecord()
{
    ClearErrors();
    TSysQuery& q = query ? *query : *ownQuery_;
    for (auto& cp : commands_) {
        TValidCommand& c = *cp;
        TField* f = c.field();
        if (!f) continue;
        if (onValidate) {
            bool accept = true;
            onValidate(c, accept, 0);
            // A refusal skips the remaining checks of this command and adds no message itself. A
            // handler that wants to block the post has to add its own error.
            if (!accept) continue;
        }
        const FieldType t = f->dataType();
        // Equal limits mean that no range is set. With limits 1 and 10, a 0 is reported as too
        // small and an 11 as too large, while both limits themselves pass.
        if ((t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::Word) && c.minValue != c.maxValue &&
            !f->isNull()) {
            const long long v = f->value().toInt64();
            if (v < c.minValue)
                AddError(QStringLiteral("O contéudo no campo [%1] deve ser maior ou igual a [%2]")
                             .arg(f->displayLabel())
                             .arg(c.minValue),
                         c.control, ekBelowMin, false);
            else if (v > c.maxValue)
                AddError(QStringLiteral("O contéudo no campo [%1] deve ser menor ou igual a [%2]")
                             .arg(f->displayLabel())
                             .arg(c.maxValue),
                         c.control, ekAboveMax, false);
        }
        const bool empty = FieldIsEmpty(*f);
        if (empty) {
            // Required blocks the post; advised gives a warning that can be ignored. FieldIsEmpty
            // treats 0 and false as empty, so a required number has to differ from zero.
            if (c.has(voNotEmpty))
                AddError(QStringLiteral("É obrigatório o preenchimento do campo [%1]").arg(f->displayLabel()), c.control,
                         ekEmpty, false);
            else if (c.has(voAlertEmpty))
                AddError(QStringLiteral("É aconselhável que o campo [%1] seja preenchido").arg(f->displayLabel()),
                         c.control, ekEmpty, true);
        }
        if (query) {
            query->close();
            query->clearSql();
        }
        if (empty || !(c.has(voCheckDuplic) || c.has(voForeign))) continue;
        // Skipping the check would let a duplicate or a missing foreign value
        // through in silence: a table with such checks needs its connection.
        if (!q.connection)
            throw SysError(QStringLiteral("Tabela [%1] sem conexão: impossível validar o campo [%2]")
                               .arg(tableName, c.fieldName));

        SelectRequest r;
        r.tableName = c.validTable;
        r.multiEmpresa = c.has(voMultiEmpresa);
        r.multiFilial = c.has(voMultiFilial);
        // The key identifies the record's own row; another table has no such columns.
        const bool ownTable = c.validTable.compare(tableName, Qt::CaseInsensitive) == 0;
        // In its own table the key is selected as well, because IsSameRecord needs it to recognize
        // the record being edited.
        QStringList select = ownTable ? keyFields_ : QStringList();
        if (c.groupIndex == 0) {
            r.andFields = QStringList{c.fieldName};
            r.andValues = ValueArray{f->value()};
            if (!holds(select, c.fieldName)) select << c.fieldName;
        } else {
            QStringList af;
            ValueArray av;
            // The filled fields of the group are checked together, so only the combination has to
            // be unique or to exist. The list is not empty here, as this command's own field is
            // part of the group and has a value.
            for (const auto& o : commands_) {
                if (o->groupIndex != c.groupIndex) continue;
                TField* of = o->field();
                if (!of || FieldIsEmpty(*of)) continue;
                af << o->fieldName;
                av.push_back(of->value());
            }
            r.andFields = af;
            r.andValues = av;
            if (select.isEmpty()) select = af;
        }
        r.selectFields = select;
        const bool found = CreateSQLSelect(q, companyBranch, r);
        if (!found && c.has(voForeign))
            AddError(QStringLiteral("O valor digitado no campo [%1] não existe no cadastro correspondente")
                         .arg(f->displayLabel()),
                     c.control, ekForeign, false);
        if (found && c.has(voCheckDuplic)) {
            // When editing, the row found may be the record itself as stored, which is no
            // duplicate.
            if (state() == DataSetState::Edit && IsSameRecord(q)) continue;
            // Another record took the generated code in the meantime. The code is replaced instead
            // of reported as an error, and the old value is read first because GenerateCode
            // overwrites the field.
            if (state() == DataSetState::Insert && c.has(voAutoIncrement)) {
                const QString before = f->value().toString();
                GenerateCode(c);
                if (c.has(voDisplayAuto))
                    AddError(QStringLiteral("O valor no campo [%1] estava duplicado e foi alterado de [%2] para [%3]")
                                 .arg(f->displayLabel(), before, f->value().toString()),
                             c.control, ekGenerated, true);
            } else {
                // A repeated key is a hard error even with voCanIgnore; other fields can lower it
                // to a warning.
                AddError(DuplicateMessage(c), c.control, ekDuplicate, c.has(voCanIgnore) && !c.has(voKey));
            }
        }
    }
}

// Looks in each referencing table for rows holding this field's value, so that table must have a
// column of the same name. Messages are added to those already present, since this does not clear
// the list.
void TSysTable::ValidateDelete()
{
    for (auto& cp : commands_) {
        TValidCommand& c = *cp;
        for (auto& ri : c.referentialIntegrity) {
            if (!ri.referentialQuery)
                throw EsysDatabaseError(
                    QStringLiteral("Query referencial para o campo [%1] não setada.").arg(c.fieldName));
            TField* f = c.field();
            if (!f || FieldIsEmpty(*f)) continue;
            SelectRequest r;
            r.tableName = ri.referentialTable;
            r.multiEmpresa = c.has(voMultiEmpresa);
            r.multiFilial = c.has(voMultiFilial);
            r.andFields = QStringList{c.fieldName};
            r.andValues = ValueArray{f->value()};
            r.selectFields = QStringList{c.fieldName};
            if (CreateSQLSelect(*ri.referentialQuery, companyBranch, r))
                AddError(QStringLiteral("Existem registros referenciados ao campo [%1] na tabela [%2]")
                             .arg(f->displayLabel(), ri.referentialTable),
                         c.control, ekReferenced, false);
        }
    }
}

void TSysTable::AddError(const QString& message, QObject* focus, int kind, bool warning)
{
    if (IsBlankText(message)) return;
    // Messages are identified by their text. Several commands of one group produce the same
    // duplicate message, which is thus listed once, and a warning the user accepted is not listed
    // again.
    for (const auto& e : errors_)
        if (e.message == message) return;
    for (const auto& e : ignored_)
        if (e.message == message) return;
    errors_.push_back({focus, message, warning, kind});
}

bool TSysTable::isIgnored(const TRecordError& e) const
{
    for (const auto& i : ignored_)
        if (i.message == e.message) return true;
    return false;
}

// Warnings count as well until they are ignored, so they too hold back a post.
int TSysTable::ErrorCount() const
{
    int n = 0;
    for (const auto& e : errors_)
        if (!isIgnored(e)) ++n;
    return n;
}

void TSysTable::IgnoreWarnings()
{
    // Moves nothing out of errors_; it only marks warnings as accepted. Errors that are not
    // warnings stay in force.
    for (const auto& e : errors_)
        if (e.warning && !isIgnored(e)) ignored_.push_back(e);
}

void TSysTable::ClearErrors()
{
    errors_.clear();
}

void TSysTable::SetStamp(const QDateTime& now, int user)
{
    if (!isEditing()) return;
    if (TField* d = findField(stampDateField)) d->setValue(now);
    if (TField* u = findField(stampUserField)) u->setValue(user);
}

// Remembers the stamp as it was when the insert or edit began, so that RestoreStamp can put it
// back after SetStamp has changed it.
void TSysTable::KeepStamp()
{
    TField* d = findField(stampDateField);
    TField* u = findField(stampUserField);
    keptDtUpdate_ = d ? d->value() : db::Value();
    keptUser_ = u ? u->value() : db::Value();
}

void TSysTable::RestoreStamp()
{
    if (!isEditing()) return;
    // Putting the stamp back sets fields, which can raise the modified mark; saving the mark keeps
    // the record from looking changed by this alone.
    const bool was = modified_;
    if (TField* d = findField(stampDateField)) d->setValue(keptDtUpdate_);
    if (TField* u = findField(stampUserField)) u->setValue(keptUser_);
    modified_ = was;
}

void TSysTable::UpdateControls()
{
    if (!controlEnabler) return;
    for (const auto& c : commands_) {
        if (!c->control || !c->field()) continue;
        // A control marked voOnlyInsert, such as one for a key, is usable only during an insert,
        // so it is locked while editing and browsing.
        controlEnabler(c->control, !(c->has(voOnlyInsert) && state() != DataSetState::Insert));
    }
}

void TSysTable::doBeforeInsert()
{
    if (!muted) {
        requireRight(rightInsert);
        KeepDuplicateValues();
    }
}

void TSysTable::doAfterInsert()
{
    KeepStamp();
    FillEmpresaFilial();
    if (!muted) ApplyDuplicateValues();
    // Reset last, because the company, the carried-over values and the generated codes are not
    // input of the user.
    modified_ = false;
}

void TSysTable::doBeforeEdit() { requireRight(rightEdit); }

void TSysTable::doAfterEdit()
{
    modified_ = false;
    KeepStamp();
}

void TSysTable::doBeforePost()
{
    if (muted || posting) return;
    ValidateRecord();
    // The reasons already stand in errors_, so the abort itself carries no message. While muted or
    // posting is set, the record goes through without these checks.
    if (ErrorCount() > 0) throw SilentAbort();
}

void TSysTable::doAfterCancel() { modified_ = false; }
void TSysTable::doBeforeDelete() { requireRight(rightDelete); }
void TSysTable::doAfterOpen() { BuildKeyFields(); }

void TSysTable::doFieldChanged(TField&)
{
    // With settingKeys on, the program can fill key fields without marking the record as modified.
    if (!settingKeys) modified_ = true;
}

void TSysTable::doStateChanged()
{
    modified_ = false;
    const DataSetState mode = state();
    // A repeated notice of the same editing state keeps the messages and the accepted warnings; a
    // return to Browse, even from Browse, clears them. Acceptance therefore lasts for one insert
    // or edit.
    if (mode != lastMode_ || mode == DataSetState::Browse) {
        lastMode_ = mode;
        UpdateControls();
        errors_.clear();
        ignored_.clear();
    }
}

}  // namespace fiscal::core
