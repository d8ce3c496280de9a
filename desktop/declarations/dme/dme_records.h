#pragma once
// The block of one branch in the state's economic-movement declaration of a
// small company (DME): header 00, identification 01, revenues 02, entries
// and exits 03, class figures and cash-book balances 04, the fixed record
// 05 and, for a transport company, the accounting value by municipality of
// entries (30) and exits (31); the file ends with the trailer 99.
//
// The writers are pure functions of the branch's context. They fill the
// figure table (16 rows of three amounts) that the report shows after the
// run: column 1 holds the figures, column 2 stays zero, column 0 is their
// sum. Each record type's layout is a table of fields, as the DMA's; a value
// that does not fit its field stops the composition with the branch, the
// record and the field named. The company's password is written in the
// clear in record 01, as the state asks, and never enters a refusal.

#include "common/fixed_record.h"
#include "text/currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace fiscal::dme {

using declarations::FixedField;
using declarations::FixedRecord;
using declarations::RecordError;

// The layout of a record type; nullptr for an unknown type.
const FixedRecord* dmeRecord(const QString& code);
// Every layout, in block order.
std::span<const FixedRecord* const> dmeRecords();

// ---- Context of one branch -----------------------------------------------

struct DmeBranch {
    int company = 0, branch = 0;
    QString name;          // EM_NOMERAZAO
    int municipality = 0;  // ID_MUNICIPIO
    QString registration;  // FL_INSCRICAOESTADUAL
    QString activity;      // PAR_ATIVIDADE_ESTADUAL
};

struct DmeAccountant {
    QString cpf, name, phone;  // CO_CPF, CO_NOME, CO_TELEFONE
};

// The figures the books do not hold, typed in the DME form (table DME).
struct DmeTyped {
    int layout = 0;  // DME_LAYOUT
    QDate balance;   // DME_BALANCO
    QString rectifying, closing, change;          // DME_REFITICADORA, DME_BAIXA, DME_MUDANCA
    QString transport, auxiliaryUnit, productiveUnit;  // DME_TRANSPORTE, DME_UNIDADE_AUXILIAR, DME_UNIDADE_PRODUTIVA
    Currency openingStock, closingStock;          // DME_ESTOQUE_INICIAL, DME_ESTOQUE_FINAL
    Currency openingCash, closingCash;            // DME_SALDO_INICIAL, DME_SALDO_FINAL
    QString password;                             // DME_SENHA
    bool operator==(const DmeTyped&) const = default;
};

// The other revenues of the year up to the month (the cumulative sums of
// the branch's other-revenue records).
struct DmeRevenues {
    Currency perServico2, mercadoria, combustivel, materiaPrima, servico1, irrf;
};

// One question to the class accumulators: entries (0) or exits (1), a
// string of two-character classes and a region set (1 in-state, 2 other
// states, 4 abroad, 3 in-state and other states).
struct DmeAcfKey {
    int movement = 0;
    QString classes;
    unsigned regions = 0;
    bool operator<(const DmeAcfKey& o) const
    {
        if (movement != o.movement) return movement < o.movement;
        if (classes != o.classes) return classes < o.classes;
        return regions < o.regions;
    }
};

// Every question the writers ask of the accumulators, for the loader.
std::vector<DmeAcfKey> dmeAcfKeys();

// A document of the year up to the month's last day that has a line of the
// ICMS, with its person's municipality and state; the loader gives each
// document once, whatever the number of its lines.
struct DmeDocument {
    int municipality = 0;
    QString uf;
    Currency value;  // LA_VALOR_CONTABIL
};

struct DmeFigures {
    std::map<DmeAcfKey, Currency> acf;  // accounting values; a question not answered reads zero
    DmeRevenues revenues;
    Currency accumulatedTax;  // of the SIMBAHIA when the month has it, else of the ICMS
    std::vector<DmeDocument> entries, exits;

    Currency acfOf(int movement, const char* classes, unsigned regions) const;
};

struct DmeContext {
    QDate month;  // the first day
    DmeBranch branch;
    DmeTyped typed;
    DmeAccountant accountant;
    DmeFigures figures;
    bool withService = true;  // "Enviar com serviço"
    // The state's own code of each municipality id met (the branch, the
    // persons of 30 and 31); an id without one stops the composition.
    QHash<int, QString> stateCodes;
};

// Records 30 and 31 count only the persons of the home state.
inline constexpr char kHomeState[] = "BA";

// The figure table: 16 rows of columns 0 (1 + 2), 1 (the figures) and 2
// (written, never filled).
using DmeTable = std::array<std::array<Currency, 3>, 16>;

// ---- Records -------------------------------------------------------------

QString dmeHeader(const DmeContext& c);                          // 00
QString dmeIdentification(const DmeContext& c);                  // 01
QString dmeRevenuesRecord(const DmeContext& c, DmeTable& t);     // 02, filling rows 0 to 6
QString dmeMovementsRecord(const DmeContext& c, DmeTable& t);    // 03, filling rows 5 to 11
QString dmeClassesRecord(const DmeContext& c, DmeTable& t);      // 04, filling rows 12 and 13
QString dmeFixedRecord(const DmeContext& c);                     // 05
QStringList dmeByMunicipality(const DmeContext& c);              // 30 then 31, when a transport company
QString dmeTrailer(int blocks);                                  // 99

// The whole block of the branch, in the file's order; `t` gets columns 1
// and 2 cleared and is left as the report reads it.
QStringList composeDmeBlock(const DmeContext& c, DmeTable& t);

// The last day of the month of `month`.
QDate dmeMonthEnd(const QDate& month);

}  // namespace fiscal::dme
