#pragma once
// The municipal monthly services declaration (DMS) of a branch as lines of
// text: the opening record IN, the services provided (L01), taken (L02) and
// received through cash registers (L03), each group under its header H01,
// H02, H03 with its count, and the closing record F with the number of lines
// before it. The record layouts are tables of fields; every line is built
// field by field against its table, and a value that needs more room than
// its field is refused with the posting and the field named, so a record
// never comes out longer or shorter than its layout.

#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

namespace fiscal::dms {

// A refusal of the run, in the words shown to the user.
class DmsError : public std::runtime_error {
public:
    explicit DmsError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

struct DmsField {
    const char* name;  // as the refusal names it
    int first;         // column, from 1
    int width;
};

struct DmsRecord {
    const char* code;  // "IN", "H01", "L01", ... "F"
    int length;
    std::span<const DmsField> fields;  // the code itself is the first field
};

const DmsRecord& dmsRecordIN();
const DmsRecord& dmsRecordHeader();  // H01, H02 and H03 share it
const DmsRecord& dmsRecordL01();
const DmsRecord& dmsRecordL02();
const DmsRecord& dmsRecordL03();
const DmsRecord& dmsRecordF();

// The posting's tax line of the one tax its group reads; a posting without
// it reads zeros and an empty remark.
struct DmsTaxLine {
    Currency base, rate, tax, exempt;
    QString remark;  // IT_OBSERVACAO
};

struct DmsPosting {
    int id = 0;                 // ID_LANCAMENTO
    std::int64_t number = 0;    // LA_NOTA_FISCAL_INICIAL
    std::int64_t lastNumber = 0;  // LA_NOTA_FISCAL_FINAL
    QDate date;                 // LA_SAIDA
    QString series;             // LA_SERIE, without trailing blanks
    QString noteKind;           // LA_TIPO_NOTA; empty when null
    QString situation;          // LA_SITUACAO; empty when null
    QString cancelMotive;       // LA_MOTIVO_CANC
    std::optional<std::int64_t> occurrence;  // LA_NUM_OCORRENCIA
    QDate publication;          // LA_DATA_PUBLICACAO
    QDate withheldOn;           // LA_DATA_RETENCAO (services taken)
    Currency accounting;        // LA_VALOR_CONTABIL
    int person = 0;             // ID_REPRESENTANTE
    QString personCnpj, personCpf;
    bool personInSalvador = false;
    QString cashRegister;       // ECF_NUMERO of the posting's register
    DmsTaxLine line;
};

// Everything one file is made of.
struct DmsDeclaration {
    int month = 0, year = 0;
    QString cnpj;                             // the branch's, as stored
    QString cgaNumber, cgaOrder, cgaDigits;   // the branch's municipal registration
    QString kind;                             // "SG", "AD", "ED", "NP", "SU"
    std::int64_t activity = 0;                // the municipal activity code
    bool fixedRate = false;                   // ISS at a fixed rate
    std::vector<DmsPosting> provided, taken, cash;
};

// The five kinds of the service provided, as the dialog lists them; the
// code is the first two characters.
const QStringList& dmsServiceKinds();

// "12345600109_032009_SG.DFI": the registration number, order and check
// digits, month and year, kind. Registration parts that are not digits are
// refused, for they become part of a file name.
QString dmsFileName(const DmsDeclaration& d);

// ---- Field rules ----------------------------------------------------------

// L01's situation letter: the stored one, else derived from the tax line.
QString dmsSituation(const DmsPosting& p, bool fixedRate);
// L01's cancellation motive, nine characters.
QString dmsCancelMotive(const DmsPosting& p);
// "0" and a 14-character CNPJ, or a CPF's first nine characters, "0000" and
// its tenth and eleventh; a person with neither is refused.
QString dmsPersonDocument(const DmsPosting& p);

// ---- Records --------------------------------------------------------------

QString dmsOpening(const DmsDeclaration& d);
QString dmsGroupHeader(int group, int count);  // group 1, 2 or 3
QString dmsProvided(const DmsDeclaration& d, const DmsPosting& p);
QString dmsTaken(const DmsPosting& p);
QString dmsCash(const DmsPosting& p);
QString dmsClosing(int linesBefore);

// The whole file, line by line, without line ends.
QStringList composeDms(const DmsDeclaration& d);

}  // namespace fiscal::dms
