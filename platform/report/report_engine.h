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
    int page = 1;          // the report's page number; for an after-event the page the band ended on
    int masterRow = -1;    // row of the master data set, -1 outside it
    int detailRow = -1;    // row of the walked data set, -1 outside it
    QString section;       // the section being printed, empty outside one
    int sectionRow = -1;   // row of the section's data set, -1 outside it or when it is empty
    bool visible = true;   // a band event may hide its band
    QString text;          // a variable's own text in the template, empty for events
};

struct Bindings {
    QHash<QString, const DataSet*> dataSets;  // by pipeline name, case-insensitive keys upper-cased
    QHash<QString, std::function<QVariant(LayoutContext&)>> variables;
    // The band events and after-events, by the names the template gives.
    QHash<QString, std::function<void(LayoutContext&)>> bandEvents;
    // Run when the master data set moves to a row, before its bands.
    std::function<void(int row)> masterRecordChanged;
    NumberSeparators separators;
    QDateTime printTime;   // of system date, time and datetime
};

// Throws ReportError for a data set (of the report or of a section),
// variable or band event the template names and the form did not bind,
// before any page is laid out or any of the form's handlers runs.
Document layoutReport(const Template& t, const Bindings& b);

}  // namespace fiscal::report
