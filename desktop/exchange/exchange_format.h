#pragma once
// The exchange files, field by field: the export file the accounting system
// reads and the import file Brovik (or any other system) writes. Both are
// fixed-width lines, Windows-1252 with CR LF; the writers make one line of
// a record from a plain struct, the readers cut one line into a struct whose
// failed checks stay in its `errors` for the import run to register.

#include "text/record_layout.h"
#include "text/currency.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace fiscal::exchange {

// ---- Export file ---------------------------------------------------------

const text::RecordLayout& exportHeaderLayout();
const text::RecordLayout& exportBranchLayout();
// "01" purchases, "02" sales (461), "03" services provided, "15" services
// taken (478, with the withholding block).
const text::RecordLayout& exportPostingLayout(const QString& type);
const text::RecordLayout& exportAssessmentLayout();     // "04"
const text::RecordLayout& exportOtherRevenueLayout();   // "05"

struct ExportHeader {
    QDate written;
    QString module;  // "Fiscal"
    QDate first;
    QDate last;
};
QString exportHeaderLine(const ExportHeader& header);

struct BranchRecord {
    std::int64_t company = 0;
    std::int64_t branch = 0;
    QString companyName;
    // The company tree's caption ("00002 - LOJA CENTRO"); the record takes
    // what follows its first "-". The reader fills the name as it stands.
    QString branchCaption;
};
QString exportBranchLine(const BranchRecord& branch);

// The withholding block of a service line.
struct Withholding {
    Currency amount;
    QString situation;
    QChar flag = QChar('N');  // or 'S'
};
// `serviceTaxSum` is the sum of the posting's service-line taxes;
// `totalIrpf` and `totalOther` the posting's LA_TOT_IRPF and LA_TOT_OUTRO.
Withholding serviceWithholding(const QString& taxKind, const QString& situation, Currency serviceTaxSum,
                               Currency totalIrpf, Currency totalOther);

struct PostingLine {
    QString type;          // "01", "02", "03", "15"
    bool byDay = false;    // sums per day instead of one line per tax line
    std::int64_t company = 0;
    std::int64_t branch = 0;
    QString participantName;
    QString state;         // blank when the municipality has none
    QString species;
    QString series;
    QDate issued;
    QDate entered;
    QDate left;
    QString postingKind;
    std::int64_t firstNumber = 0;
    std::int64_t lastNumber = 0;
    QString taxKind;
    QString taxTitle;
    Currency base;
    Currency rate;
    Currency tax;
    Currency exempt;
    Currency other;
    QString remark;
    std::int64_t fiscalDetail = 0;
    QString fiscalDetailText;
    std::int64_t participant = 0;
    QString cfop;          // "1.102"; blank for the service queries
    Withholding withholding;  // services only
    std::optional<QString> cpf;  // none when the query has no cpf column
    QString cnpj;
    QString noteType;      // services only
};
QString exportPostingLine(const PostingLine& line);

// The withheld amounts of one month's other-revenue record.
struct MonthWithholding {
    Currency irrf;
    Currency cofins;
    Currency socialContribution;
    Currency pis;
    Currency iss;
};
// The amount that belongs to the tax kind ("08" IRRF, "04" COFINS, "09"
// social contribution, "12" PIS, "06" ISS), zero for any other kind.
Currency withheldOfKind(const QString& taxKind, const MonthWithholding& month);
// The months (1-12) whose amounts an assessment line of `periodKind` in
// `month` sums: for "T" the quarter's months from its first up to `month`,
// for every other kind the month alone.
QList<int> withholdingMonths(const QString& periodKind, int month);

struct AssessmentLine {
    std::int64_t company = 0;
    std::int64_t branch = 0;
    QDate lastDay;
    QString taxKind;
    QString periodKind;
    QString taxTitle;
    QString subPeriod;
    Currency previousBalance;
    Currency value;
    Currency balance;
    Currency debitReversals;
    Currency otherCredits;
    Currency otherDebits;
    Currency creditReversals;
    Currency entries[4];   // base, tax, exempt, other
    Currency exits[4];
    Currency services[4];
    std::int64_t taxId = 0;  // two digits; above 99 is refused naming the tax
    Currency withheld;
};
QString exportAssessmentLine(const AssessmentLine& line);

struct OtherRevenueLine {
    std::int64_t company = 0;
    std::int64_t branch = 0;
    QDate firstDay;
    // Goods, fuel, services 1, services 2, other revenues, IRRF, presumed
    // profit, financial revenue, sales returns, purchase returns.
    Currency amounts[10];
};
QString exportOtherRevenueLine(const OtherRevenueLine& line);

// ---- Import file ---------------------------------------------------------

// A field that failed its check: the field's name and the message the
// import registers.
struct FieldError {
    QString field;
    QString message;
};
using FieldErrors = std::vector<FieldError>;

const text::RecordLayout& importHeaderLayout();
const text::RecordLayout& importParticipantLayout();           // "01"
const text::RecordLayout& importDocumentLayout(const QString& type);  // "02"-"06", "10"
const text::RecordLayout& importServiceLayout();                // "07"
const text::RecordLayout& importReductionLayout();              // "08"
const text::RecordLayout& importTotaliserLayout();              // "09"

struct ImportHeader {
    bool accepted = false;  // "FISCAL" at 13-72, trimmed and upper-cased
    std::optional<QDate> first;
    std::optional<QDate> last;
    QString sender;
};
ImportHeader readImportHeader(const QString& line);
BranchRecord readBranch(const QString& line);

struct Participant {
    std::int64_t company = 0;
    std::int64_t branch = 0;
    QString name;
    QString document;  // digits only
    QString stateRegistration;  // digits only
    QString street;
    QString number;
    QString district;
    QString postalCode;
    QString phone;
    QString kind;
    QString contributor;  // "S" when blank
    QString state;
    QString code;
    QString ibge;
    QString municipality;
};
Participant readParticipant(const QString& line);

// Positions 1-117, shared by the document and the service lines.
struct DocumentPart {
    std::int64_t company = 0;
    std::int64_t branch = 0;
    QString document;       // 13-26 as it stands
    std::optional<QDate> issued;
    std::optional<QDate> moved;
    QString series;
    QString shortNumber;    // 46-51 as it stands
    QString cfop;           // "1.102"
    QString situation;
    QString movement;
    Currency base;
    Currency tax;
    Currency rate;
    Currency exempt;
    Currency other;
    FieldErrors errors;
};

struct DocumentLine : DocumentPart {
    QString type;
    std::int64_t costCentre = 1;
    QString remark;
    QString participantCode;
    QString postingKind;    // "0" when blank
    QString species;        // "CTR" for "10"
    QString number;
    // "04"
    Currency margin;
    Currency withheldIcms;
    // "10"
    QString cargoDocument;
    QString cargoCode;
    QString cargoSeries;
    QString cargoNumber;
    std::optional<QDate> cargoIssued;
    Currency cargoValue;
};
DocumentLine readDocumentLine(const QString& line);

struct ServiceLine : DocumentPart {
    std::int64_t costCentre = 0;
    QString remark;
    QString participantCode;
    QString noteType;
    QString noteSituation;
    QString number;
};
ServiceLine readServiceLine(const QString& line);

struct Reduction {
    std::int64_t company = 0;
    std::int64_t branch = 0;
    std::optional<QDate> date;
    QString serial;
    std::int64_t printer = 0;
    std::int64_t firstCoupon = 0;
    std::int64_t lastCoupon = 0;
    std::int64_t counter = 0;
    Currency grandTotal;
    Currency grossSale;
    QString description;
    FieldErrors errors;
};
Reduction readReduction(const QString& line);

struct Totaliser {
    std::int64_t company = 0;
    std::int64_t branch = 0;
    std::optional<QDate> date;
    QString serial;
    QString totaliser;  // trimmed: "1700", "I", "N", "F", "CANC", "DESC", "ISS", "DEV"
    std::optional<Currency> rate;  // for a rate totaliser
    Currency base;
    Currency amount;
    FieldErrors errors;
};
Totaliser readTotaliser(const QString& line);

// What a line after the header is, by its record type. "00" after the
// branch records and every unknown type are skipped by the import.
enum class ImportRecord { Branch, Participant, Document, Service, Reduction, Totaliser, Other };
ImportRecord importRecordOf(const QString& line);

// One line of the import file with its number (the header is line 1).
struct NumberedLine {
    int number = 0;
    QString text;
};
// The lines of a Windows-1252 file with CR LF (or LF) endings, up to the
// first empty line.
std::vector<NumberedLine> importLines(const QByteArray& bytes);
// Writes the export file: Windows-1252, CR LF, the previous file replaced
// only by a whole new one (declarations::DeclarationFileError on failure).
void writeExportFile(const QString& target, const QStringList& lines);

}  // namespace fiscal::exchange
