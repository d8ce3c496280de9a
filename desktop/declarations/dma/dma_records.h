#pragma once
// The block of one branch in the state's monthly ICMS declaration (DMA):
// header 00, identification 01, entries and exits by state (08, 09 and
// their "ZZ" lines), by fiscal-class group and region (10, 11 and their
// "999" totals), stocks (12), the assessment and the other figures (13 to
// 20), the accountant (21, 22), values by municipality (30, 31) and class 11
// by region (40 to 88); the file ends with the trailer 99 after every block.
//
// Every writer is a pure function of the branch's context, filled by the
// loader. Each record type's layout is a table of fields; a line is built
// field by field against its table, so every line of a type has the length
// of its layout, and a value that does not fit its field (a negative amount,
// an amount or number wider than the field, a municipality without the
// state's code) stops the composition with the branch, the record and the
// field named.

#include "common/fixed_record.h"
#include "fiscal/dm_fiscal.h"
#include "text/currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace fiscal::dma {

using DmaError = declarations::RecordError;
using DmaField = declarations::FixedField;
using DmaRecord = declarations::FixedRecord;

// The layout of a record type ("10" and "11" share the group and total
// lines; "40" to "88" share one layout); nullptr for an unknown type.
const DmaRecord* dmaRecord(const QString& code);
// Every layout, in block order.
std::span<const DmaRecord* const> dmaRecords();

// ---- Context of one branch -----------------------------------------------

struct DmaBranch {
    int company = 0, branch = 0;
    QString name;          // EM_NOMERAZAO
    int municipality = 0;  // ID_MUNICIPIO
    int infaz = 0;         // ID_INFAZ
    QString registration;  // FL_INSCRICAOESTADUAL
    QString activity;      // PAR_ATIVIDADE_ESTADUAL
};

struct DmaAccountant {
    QString cpf, name, crc, address, district, number, phone, cep;
    int municipality = 0;      // ID_MUNICIPIO
    QString uf, municipalityName;  // of the accountant's municipality
};

// The figures the books do not hold, typed in the DMA form (table DMA).
struct DmaTyped {
    int layout = 2000;  // DM_LAYOUT
    QDate balance;      // DMA_BALANCO
    QString rectifying, closing, singleRegistration, change;  // the four flags of record 01
    Currency sdAntExportacao, exportaDireta, exportaIndireta, pagIcmsExporta, exportaTransFilial,
        exportaImportExterior, exportaAutuaFiscal, exportaTransTerceiro, exportaDenuncEsp;
    Currency sdAntOutros, deferimentoOutros, isencaoOutros, reduzBaseOutros, outrosOutros, importExteriorOutros,
        pagIcmsOutros, denunEspotOutros, autuaFiscalOutros, transferidoOutros;
    Currency diferimento;
    std::int64_t employees = 0, kwh = 0;  // DMA_EMPREGADOS, DMA_KWH_MES
    bool operator==(const DmaTyped&) const = default;
};

// A stock of table DMA_ESTOQUE: the taxed, exempt and other amounts of the
// seven kinds (goods, consumables, raw materials, secondary materials,
// packing, work in progress, finished goods).
struct DmaStock {
    std::array<std::array<Currency, 3>, 7> amounts{};
    bool operator==(const DmaStock&) const = default;
};

// A row of the month's accumulators by state (entries or exits).
struct DmaStateRow {
    QString uf;
    Currency contabilContrib, contabilNContrib, baseContrib, baseNContrib, outrasContrib, outrasNContrib;
    Currency substEnergia, substOutros;
};

// An ICMS line of the month's entries or exits with its person's
// municipality (0 when the person has none) and state.
struct DmaMunicipalRow {
    int municipality = 0;
    QString uf;
    Currency base, exempt, other;
};

// One question to the class accumulators: entries (0) or exits (1), a
// string of two-character classes and a region set.
struct DmaAcfKey {
    int movement = 0;
    QString classes;
    unsigned regions = 0;
    bool operator<(const DmaAcfKey& o) const
    {
        if (movement != o.movement) return movement < o.movement;
        if (classes != o.classes) return classes < o.classes;
        return regions < o.regions;
    }
};

// Every question the writers ask of the accumulators, for the loader.
std::vector<DmaAcfKey> dmaAcfKeys();

struct DmaFigures {
    std::map<DmaAcfKey, core::MovementTotals> acf;  // a question not answered reads zeros
    Currency icmsExits, icmsEntries;                // tax sums of the ICMS assessment
    Currency substEntries, substExits;              // of the substitution tax
    core::SaldoImpostoResult icms, difAliquota, tax04;
    core::OutroDebCreTotals outros;                 // of the ICMS
    std::vector<DmaStateRow> entriesByState, exitsByState;
    std::vector<DmaMunicipalRow> entriesByMunicipality, exitsByMunicipality;

    core::MovementTotals acfOf(int movement, const char* classes, unsigned regions) const;
};

struct DmaContext {
    QDate month;  // the first day
    DmaBranch branch;
    DmaTyped typed;
    DmaStock opening, closing;
    DmaAccountant accountant;
    DmaFigures figures;
    // The state's own code of each municipality id met (branch, accountant,
    // the persons of 30 and 31); an id without one stops the composition.
    QHash<int, QString> stateCodes;
};

// The home state: in 30 and 31 a person of any other state counts for the
// branch's own municipality, and it has no line of its own in 08 and 09.
inline constexpr char kHomeState[] = "BA";

// ---- Records -------------------------------------------------------------

QString dmaHeader(const DmaContext& c);          // 00
QString dmaIdentification(const DmaContext& c);  // 01
QStringList dmaEntriesByState(const DmaContext& c);  // 08 and their ZZ line
QStringList dmaExitsByState(const DmaContext& c);    // 09 and their ZZ line
QStringList dmaEntriesByGroup(const DmaContext& c);  // 10 and the 999 line
QStringList dmaExitsByGroup(const DmaContext& c);    // 11 and the 999 line
QStringList dmaStocks(const DmaContext& c);          // 12, opening then closing
QStringList dmaRecord13(const DmaContext& c);        // "E" and "S"
QString dmaRecord14(const DmaContext& c);
QString dmaRecord15(const DmaContext& c);
QString dmaRecord16(const DmaContext& c);
QString dmaRecord17(const DmaContext& c);
QString dmaRecord18(const DmaContext& c);
QString dmaRecord19(const DmaContext& c);
QString dmaRecord20(const DmaContext& c);
QString dmaRecord21(const DmaContext& c);
QString dmaRecord22(const DmaContext& c);
// Whether the state activity gives records 30 and 31.
bool dmaHasMunicipalRecords(const QString& activity);
QStringList dmaByMunicipality(const DmaContext& c);  // 30 then 31
QStringList dmaClass11(const DmaContext& c);         // 40, 50, 60, 66, 77, 88
QString dmaTrailer(int blocks);                      // 99

// The whole block of the branch, in the file's order.
QStringList composeDmaBlock(const DmaContext& c);

}  // namespace fiscal::dma
