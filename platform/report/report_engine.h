#pragma once
// Lays a template out over the form's data sets.

#include "report/report_data.h"
#include "report/report_document.h"
#include "report/report_format.h"

#include <QDateTime>
#include <QHash>
#include <functional>

namespace fiscal::report {

// What a variable or band event sees while the report is laid out.
struct LayoutContext {
    int page = 1;          // the report's page number
    int masterRow = -1;    // row of the master data set, -1 outside it
    int detailRow = -1;    // row of the walked data set, -1 outside it
    bool visible = true;   // a band event may hide its band
};

struct Bindings {
    QHash<QString, const DataSet*> dataSets;  // by pipeline name, case-insensitive keys upper-cased
    QHash<QString, std::function<QVariant(LayoutContext&)>> variables;
    QHash<QString, std::function<void(LayoutContext&)>> bandEvents;
    // Run when the master data set moves to a row, before its bands.
    std::function<void(int row)> masterRecordChanged;
    NumberSeparators separators;
    QDateTime printTime;   // of system date, time and datetime
};

// Throws ReportError for a missing data set or an unknown variable/event.
Document layoutReport(const Template& t, const Bindings& b);

}  // namespace fiscal::report
