#pragma once
// The rows a report reads. A form fills its data sets (the pipelines of the
// templates) by name and keeps them; the report only reads them, so a form
// may refill one while the report walks another (a book re-opens its month
// listing at each month row).

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace fiscal::report {

class DataSet {
public:
    DataSet() = default;
    explicit DataSet(QStringList columns) : columns_(std::move(columns)) {}

    const QStringList& columns() const { return columns_; }
    void setColumns(QStringList columns) { columns_ = std::move(columns); rows_.clear(); }
    void clear() { rows_.clear(); }
    // Values in column order; missing trailing values are NULL.
    void append(QVariantList values) { rows_.push_back(std::move(values)); }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // Column names compare without case, as the database's do. An unknown
    // column or row gives an invalid (NULL) value.
    int columnIndex(const QString& name) const;
    QVariant value(int row, const QString& column) const;

private:
    QStringList columns_;
    QVector<QVariantList> rows_;
};

}  // namespace fiscal::report
