#pragma once
// Small readers of the posting forms' datasets and lookups, shared by the
// entry, exit and services-taken forms.

#include "entries/entry_lines.h"

#include "db/database.h"
#include "table/sys_sql.h"

#include <initializer_list>
#include <vector>

namespace fiscal::movements::posting {

inline Currency money(const core::TDataSet& ds, const char* field)
{
    const core::TField* f = ds.findField(QLatin1String(field));
    return f && !f->isNull() ? f->value().toCurrency() : Currency();
}

inline int integer(const core::TDataSet& ds, const char* field)
{
    const core::TField* f = ds.findField(QLatin1String(field));
    return f && !f->isNull() ? f->value().toInt() : 0;
}

inline QString text(const core::TDataSet& ds, const char* field)
{
    const core::TField* f = ds.findField(QLatin1String(field));
    return f ? f->asString().trimmed() : QString();
}

inline QDate date(const core::TDataSet& ds, const char* field)
{
    const core::TField* f = ds.findField(QLatin1String(field));
    return f ? f->value().toDate() : QDate();
}

inline QDate monthOf(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

// A lookup's one row, read in the connection's read-only transaction when
// no save is running.
inline db::Row readOne(db::Connection& db, const QString& sql, const db::Params& params = {})
{
    db::Query q(db, sql);
    q.setReadOnly(true);
    q.bind(params);
    return q.first();
}

inline void openQuery(core::TSysQuery& q, const QString& sql, db::Params params = {})
{
    q.close();
    q.sql.lines = QStringList{sql};
    q.sql.params = std::move(params);
    q.open();
}

struct FieldSpec {
    const char* name;
    core::FieldType type;
    const char* label;
    int size = 0;
};

inline void addFields(core::TDataSet& ds, std::initializer_list<FieldSpec> specs)
{
    for (const FieldSpec& s : specs)
        ds.addField(QLatin1String(s.name), s.type, QString::fromUtf8(s.label)).size = s.size;
}

// The PIS/COFINS columns of a posting's detail rows (of products or of
// services), after the row's own columns, and the posting's key.
inline void addPisCofinsDetailFields(core::TDataSet& ds)
{
    using core::FieldType;
    addFields(ds, {{"IT_BASE_PIS", FieldType::BCD, "Base PIS"},
                   {"IT_ALIQ_PIS", FieldType::BCD, "Aliq. PIS"},
                   {"IT_VALOR_PIS", FieldType::BCD, "Valor PIS"},
                   {"IT_BASE_COFINS", FieldType::BCD, "Base COFINS"},
                   {"IT_ALIQ_COFINS", FieldType::BCD, "Aliq. COFINS"},
                   {"IT_VALOR_COFINS", FieldType::BCD, "Valor COFINS"},
                   {"IT_SITUACAO_TRIB_PIS", FieldType::String, "CST PIS", 2},
                   {"IT_SITUACAO_TRIB_COFINS", FieldType::String, "CST COFINS", 2},
                   {"IT_IND_ORIGEM_CREDITO", FieldType::String, "Origem do Crédito", 1},
                   {"IT_NAT_BASE_CREDITO", FieldType::String, "Natureza da Base", 2},
                   {"ID_EMPRESA", FieldType::Integer, "Empresa"},
                   {"ID_FILIAL", FieldType::Integer, "Filial"},
                   {"ID_LANCAMENTO", FieldType::Integer, "Lançamento"}});
}

// The value of one key field among those a browser hands to a form's
// LoadRecord (null when the field is not among them).
inline db::Value keyValueOf(const QStringList& keyFields, const core::ValueArray& keyValues, const char* field)
{
    for (int i = 0; i < keyFields.size() && i < static_cast<int>(keyValues.size()); ++i)
        if (keyFields[i].compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return keyValues[i];
    return db::Value();
}

// Opens one posting's header of the company and branch; a posting gone
// meanwhile is told as a database error.
inline void openPostingHeader(core::TSysQuery& q, const QString& sql, int company, int branch,
                              const db::Value& id)
{
    openQuery(q, sql, {{QStringLiteral("E"), company}, {QStringLiteral("F"), branch}, {QStringLiteral("L"), id}});
    if (q.isEmpty()) throw core::EsysDatabaseError(QStringLiteral("Registro não encontrado !"));
}

// A stored tax line of either side (the exit's flags when present).
inline TaxLine lineOf(const core::TDataSet& q)
{
    TaxLine l;
    l.cfop = text(q, "ID_CODIGO_FISCAL");
    l.taxId = integer(q, "ID_IMPOSTO");
    l.base = money(q, "IT_VALOR_BASE");
    l.rate = money(q, "IT_ALIQUOTA");
    l.tax = money(q, "IT_VALOR_IMPOSTO");
    l.exempt = money(q, "IT_VALOR_ISENTAS");
    l.other = money(q, "IT_VALOR_OUTRAS");
    const core::TField* note = q.findField(QStringLiteral("IT_OBSERVACAO"));
    l.note = note ? note->asString() : QString();
    l.costCentre = integer(q, "ID_CUSTO");
    l.accountingConfig = integer(q, "ID_CONFIGURACAO_CONTABIL");
    l.accountingValue = money(q, "IT_VALOR_CONTABIL");
    l.margin = money(q, "IT_TVA");
    l.ownIcms = money(q, "IT_VALOR_ICMS");
    l.fiscalDetail = integer(q, "ID_DETALHE_FISCAL");
    if (q.findField(QStringLiteral("IT_SUB_COFINS"))) {
        l.subCofins = text(q, "IT_SUB_COFINS");
        l.subPis = text(q, "IT_SUB_PIS");
        l.subIpi = text(q, "IT_SUB_IPI");
    }
    return l;
}

// The tax lines stored for the open posting (none while the lines' query is
// closed).
inline std::vector<TaxLine> storedLines(core::TDataSet& q)
{
    std::vector<TaxLine> stored;
    if (q.active()) {
        q.first();
        for (int i = 0; i < q.recordCount(); ++i, q.next()) stored.push_back(lineOf(q));
    }
    return stored;
}

}  // namespace fiscal::movements::posting
