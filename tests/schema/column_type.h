#pragma once
// A column's type as the engine's catalogue holds it, for the tests that
// check the columns a caller names against what it writes into them.

#include "db/database.h"

#include <QString>
#include <QStringList>

namespace fiscal::test {

// Firebird's codes of RDB$FIELDS.RDB$FIELD_TYPE.
namespace field_types {
inline constexpr int kSmallint = 7, kInteger = 8, kBigint = 16, kDate = 12, kTimestamp = 35, kChar = 14,
                     kVarchar = 37, kBlob = 261;
}

struct ColumnType {
    bool found = false;
    int type = 0;
    int subType = 0;
    int scale = 0;
    int precision = 0;
    int length = 0;
    bool nullable = true;
};

// One line of a test's table: the columns of a table that take one kind of
// value (the test's own enumeration).
template <class Kind>
struct ColumnsOf {
    const char* table;
    Kind kind;
    int length;
    const char* names;  // separated by blanks
};

// A procedure a caller runs: its inputs in order and the outputs it reads.
struct ProcedureNames {
    const char* name;
    const char* inputs;   // all of them, in order, separated by blanks
    const char* outputs;  // the ones the callers read, separated by blanks
};

// The names of a blank-separated list of a test's table.
inline QStringList words(const char* text) { return QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts); }

// A whole number of any width: codes, keys and counts.
inline bool isWholeNumber(const ColumnType& t)
{
    using namespace field_types;
    return (t.type == kInteger || t.type == kBigint || t.type == kSmallint) && t.scale == 0;
}

// A text column of at least `length` characters.
inline bool isTextOf(const ColumnType& t, int length)
{
    using namespace field_types;
    return (t.type == kChar || t.type == kVarchar) && t.length >= length;
}

inline ColumnType columnType(db::Connection& conn, const QString& table, const QString& column)
{
    const db::Row r = conn.selectOne(
        "select F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_SCALE, F.RDB$FIELD_PRECISION,"
        " F.RDB$CHARACTER_LENGTH, RF.RDB$NULL_FLAG"
        " from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"
        " where RF.RDB$RELATION_NAME = :T and RF.RDB$FIELD_NAME = :C",
        {{"T", table}, {"C", column}});
    ColumnType t;
    if (r.isEmpty()) return t;
    t.found = true;
    t.type = r.at(0).toInt();
    t.subType = r.at(1).isNull() ? 0 : r.at(1).toInt();
    t.scale = r.at(2).isNull() ? 0 : r.at(2).toInt();
    t.precision = r.at(3).isNull() ? 0 : r.at(3).toInt();
    t.length = r.at(4).isNull() ? 0 : r.at(4).toInt();
    t.nullable = r.at(5).isNull() || r.at(5).toInt() == 0;
    return t;
}

}  // namespace fiscal::test
