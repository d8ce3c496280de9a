/*
 * Looks up report cells by row number and column name; when names repeat, the first matching
 * column wins.
 */
#include "report/report_data.h"

namespace fiscal::report {

int DataSet::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant DataSet::value(int row, const QString& column) const
{
    const int c = columnIndex(column);
    if (c < 0 || row < 0 || row >= rows_.size()) return {};
    const QVariantList& values = rows_[row];
    // A row appended with fewer values than columns ends in NULLs.
    return c < values.size() ? values[c] : QVariant();
}

}  // namespace fiscal::report
