#pragma once
// The data of the assessment listings, read before payment documents are
// printed: the stored results of a range of months with the branch's
// accumulated purchases, sales and Simples balances, the other revenues
// with the month's purchases, the year's results month by month, the
// year's ICMS summary of the P9 book and one tax's other debits, credits
// and reversals of a month. Plain code over the fiscal data module; the
// forms only bind these rows to their templates.

#include "db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::books {

// "fevereiro/2024": the long month name of the program's "mmmm" format.
QString MesApuracao(const QDate& exercicio);
// "Fevereiro/2024": the month as the forms' month lists name it.
QString MesOutrasReceitas(const QDate& exercicio);

// The columns of TableApuracao, in order.
const QStringList& ColunasApuracao();
// One row per stored result (every sub-period) of the company and branch
// from the first to the last date, in order of month, with the month's
// branch balances of kinds "01", "02" and "05".
std::vector<db::Row> TableApuracao(core::TsysDataModules_Fiscal& fiscal, int empresa, int filial,
                                   const QDate& inicio, const QDate& fim);

// The columns of TableOutrasReceitas, in order.
const QStringList& ColunasOutrasReceitas();
// One row per month with other revenues, with the year's profit to the
// month and the month's purchases of the regime's ICMS tax. Without a
// loaded ICMS tax (kind "02") throws RegistroError "ICMS NORMAL não
// encontrado !" at the first month with other revenues.
std::vector<db::Row> TableOutrasReceitas(core::TsysDataModules_Fiscal& fiscal, int empresa, int filial,
                                         const QDate& inicio, const QDate& fim);

// Every column of parametro_geral.
std::vector<db::Row> ParametrosGerais(db::Connection& c);

// The branch's regime in force on 1 December of the year (0 when none).
int RegimeDezembro(core::TsysDataModules_Fiscal& fiscal, int empresa, int filial, int ano);
// One row per tax of the regime with its results of the twelve months of
// the year and their total.
std::vector<db::Row> ApuracaoAnual(db::Connection& c, int empresa, int filial, int regime, int ano);

// The year's ICMS of the P9 book, one row with the twelve months' figures.
std::vector<db::Row> MensalApuracaoICMS(db::Connection& c, int empresa, int filial, int ano);
// The branch heading at 1 December of the year.
db::Row FilialDezembro(db::Connection& c, int empresa, int filial, int ano);

// The other debits, credits and reversals of the tax in the month (its
// first day), every sub-period, with the tax's description and title.
std::vector<db::Row> Estornos(db::Connection& c, int empresa, int filial, int imposto, const QDate& mes);
// Every tax, for the lookup "Imposto": ID_IMPOSTO and IM_DESCRICAO.
std::vector<db::Row> ImpostosEstorno(db::Connection& c);

// The years of a year list: from the first through the later of 2030 and
// the year after the current one, so the list never ends before today.
QStringList AnosListagem(int primeiro, int anoAtual);

}  // namespace fiscal::books
