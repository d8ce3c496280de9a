/*
 * Builds the audit log window and carries its searches. The constructor creates the boxes, fills
 * them from DefaultLogFilter and LogUsers and wires the buttons. From then on the widgets hold the
 * state: filter() reads them into a LogFilter, Search passes that to SearchLog, and the rows
 * returned fill the grid. Construction runs no search, so the grid starts without records. The
 * connection is kept by reference and used again at each search, so it has to outlive the window.
 */
#include "audit/log_viewer.h"

#include "dialogs/message_boxes.h"
#include "utils/sys_format.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace fiscal::core {

TsysDlgLOG::TsysDlgLOG(db::Connection& database, QWidget* parent, const QDateTime& now)
    : QWidget(parent), db_(database), from_(new QDateTimeEdit), to_(new QDateTimeEdit), user_(new QComboBox),
      table_(new QLineEdit), order_(new QButtonGroup(this)), search_(new QPushButton(QStringLiteral("Pesquisar"))),
      grid_(new QTableWidget)
{
    setObjectName(QStringLiteral("TsysDlgLOG"));
    setWindowTitle(QStringLiteral("LOG"));
    const LogFilter initial = DefaultLogFilter(now);
    for (QDateTimeEdit* e : {from_, to_}) e->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    from_->setDateTime(initial.from);
    to_->setDateTime(initial.to);
    // The blank first entry carries an invalid QVariant, which filter() reads as no user chosen;
    // the other entries carry the user's id.
    user_->addItem(QString(), QVariant());
    for (const LogUser& u : LogUsers(db_))
        user_->addItem(QStringLiteral("%1 - %2 (%3)").arg(u.login, u.name).arg(u.id), u.id);

    auto* filters = new QFormLayout;
    filters->addRow(QStringLiteral("Data/Hora Inicial"), from_);
    filters->addRow(QStringLiteral("Data/Hora Final"), to_);
    filters->addRow(QStringLiteral("Usuário"), user_);
    filters->addRow(QStringLiteral("Tabela"), table_);
    auto* orderBox = new QGroupBox(QStringLiteral("Ordem"));
    auto* orderRow = new QHBoxLayout(orderBox);
    const char* captions[] = {"Inclusão", "Data/Hora", "Usuário"};
    // The button ids are the LogOrder values (0 Insertion, 1 DateTime, 2 User). setOrder and
    // filter() cast between the two, so the captions must keep the order of the enum.
    for (int i = 0; i < 3; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(captions[i]));
        order_->addButton(b, i);
        orderRow->addWidget(b);
    }
    order_->button(0)->setChecked(true);
    auto* close = new QPushButton(QStringLiteral("&Fechar"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(orderBox, 1);
    buttons->addWidget(search_);
    buttons->addWidget(close);

    grid_->setColumnCount(6);
    grid_->setHorizontalHeaderLabels({QStringLiteral("Usuário"), QStringLiteral("Data Maq."), QStringLiteral("Tabela"),
                                      QStringLiteral("Histórico"), QStringLiteral("Empresa"), QStringLiteral("Filial")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setStretchLastSection(false);
    // Column 3, the history, takes the spare width; that is why stretching of the last column is
    // turned off.
    grid_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addLayout(buttons);
    layout->addWidget(grid_, 1);
    connect(search_, &QPushButton::clicked, this, [this] { Search(); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void TsysDlgLOG::setOrder(LogOrder order) { order_->button(int(order))->setChecked(true); }

LogFilter TsysDlgLOG::filter() const
{
    LogFilter f;
    f.from = from_->dateTime();
    f.to = to_->dateTime();
    const QVariant user = user_->currentData();
    if (user.isValid()) f.user = user.toInt();
    f.table = table_->text();
    // checkedId() is -1 when no button is checked; the max turns that into 0, Insertion.
    f.order = LogOrder(std::max(0, order_->checkedId()));
    return f;
}

void TsysDlgLOG::Search()
{
    std::vector<LogEntry> rows;
    try {
        rows = SearchLog(db_, filter());
    } catch (const db::Error& e) {
        ShowErrorMessage(e.message());
        // The grid has not been touched yet, so the result of the previous search stays on view.
        return;
    }
    grid_->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const LogEntry& e = rows[size_t(i)];
        const QString cells[] = {e.user.toString(),
                                 FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), e.machineTime),
                                 e.table,
                                 e.history,
                                 e.company.toString(),
                                 e.branch.toString()};
        // The grid owns its items: setItem deletes the one it replaces, and setRowCount has
        // already dropped surplus rows. The six cells must match the header order.
        for (int c = 0; c < 6; ++c) grid_->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
}

TsysDlgLOG* ShowLogViewer(db::Connection& database, QWidget* mainWindow)
{
    auto* viewer = new TsysDlgLOG(database, mainWindow);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    // A widget with a parent would be drawn inside it; the flag makes it a separate window that
    // the parent still owns. The returned pointer is dead once the window has been closed.
    if (mainWindow) viewer->setWindowFlag(Qt::Window);
    viewer->show();
    return viewer;
}

}  // namespace fiscal::core
