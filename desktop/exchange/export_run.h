#pragma once
// The export file for the accounting system, without any window: the
// header, one branch record per chosen branch, then for each branch its
// purchases, sales, services provided and taken and the assessment of
// every month of the period. Everything is read in one read-only snapshot
// so that the lines agree with one another while others post, and the file
// replaces the previous one only when the whole run succeeded: a stopped,
// cancelled or failed run leaves the old file as it was.

#include "exchange/exchange_format.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::exchange {

struct ExportChoices {
    QDate first;
    QDate last;
    // The checked branches in the order of the company tree.
    std::vector<BranchRecord> branches;
    bool comprasVendas = true;    // "Exportar Compras e Vendas"
    bool servicos = true;         // "Exportar Serviços"
    bool servicosTomados = true;  // "Exportar Serviços Tomados"
    bool apuracao = true;         // "Exportar Apuração"
    // The month whose first day decides each branch's regime.
    QDate workingMonth;
    QString module = QStringLiteral("Fiscal");
    QDate written = QDate::currentDate();
};

// Whether the tax's period closes in the month: "D", "M" and "Q" every
// month, "T" only in March, June, September and December for its
// sub-periods "1" to "4".
bool PeriodoVenceNoMes(const QString& periodKind, const QString& subPeriod, int month);

// "O mês MM deve estar apurado !"
QString mesNaoApuradoText(int month);

class ExportRun {
public:
    explicit ExportRun(core::TsysDataModules_Fiscal& fiscal);

    // Called after each row read; false stops the run quietly (the user
    // cancelled), and nothing is written.
    std::function<bool(int lines)> onRow;

    // Writes the file; false when stopped by onRow. A month not assessed
    // raises db::Error with mesNaoApuradoText, an unwritable file
    // declarations::DeclarationFileError; in every such case the target
    // stays as it was.
    bool Executa(const QString& target, const ExportChoices& choices);

    // The lines the run writes, in order (header and branch records first).
    // Empty when stopped.
    QStringList Linhas(const ExportChoices& choices);

    // Where the lines go (the file or a list).
    class Sink;

private:
    bool produce(const ExportChoices& choices, Sink& out);

    core::TsysDataModules_Fiscal& fiscal_;
};

}  // namespace fiscal::exchange
