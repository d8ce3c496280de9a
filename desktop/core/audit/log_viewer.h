#pragma once
// The audit-log viewer "LOG": period, user, table and order filters over
// LOG_RECORD, and a grid of the records found.

#include "audit/log_query.h"

#include <QWidget>

class QButtonGroup;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace fiscal::core {

class TsysDlgLOG : public QWidget {
public:
    explicit TsysDlgLOG(db::Connection& database, QWidget* parent = nullptr,
                        const QDateTime& now = QDateTime::currentDateTime());

    QDateTimeEdit* datInicial() const { return from_; }
    QDateTimeEdit* datFinal() const { return to_; }
    QComboBox* cboUser() const { return user_; }
    QLineEdit* edtTabela() const { return table_; }
    QPushButton* btnPesquisar() const { return search_; }
    QTableWidget* grid() const { return grid_; }
    void setOrder(LogOrder order);

    // The filter as the boxes show it.
    LogFilter filter() const;
    // Runs the search into the grid; a database error is shown.
    void Search();

private:
    db::Connection& db_;
    QDateTimeEdit* from_;
    QDateTimeEdit* to_;
    QComboBox* user_;
    QLineEdit* table_;
    QButtonGroup* order_;
    QPushButton* search_;
    QTableWidget* grid_;
};

// The viewer as a window of its own (the main window docks it); freed on close.
TsysDlgLOG* ShowLogViewer(db::Connection& database, QWidget* mainWindow);

}  // namespace fiscal::core
