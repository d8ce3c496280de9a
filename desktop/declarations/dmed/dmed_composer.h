#pragma once
// The lines of the annual DMED file of a health-service provider, composed
// from what was read: the header, the accountant responsible, the declaring
// company, the payers with dependants and their dependants, the payers with
// their amounts and the closing record. Each line is its fields joined by
// "|" and ended by one more "|".

#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fiscal::dmed {

// A run that cannot go on; its message is shown to the user.
class DmedError : public std::runtime_error {
public:
    explicit DmedError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The layout identifier of a calendar year; nothing for a year the program
// has no layout of. An empty identifier is a year whose layout carries none.
std::optional<QString> layoutIdentifier(const QString& calendarYear);
// The calendar years the layout table knows, in order.
QStringList layoutYears();
// The latest of them not after the working year (the first one when every
// year of the table is later).
QString latestLayoutYear(int workingYear);

// The choices of the dialog.
struct DmedChoices {
    QString calendarYear;         // the year of the layout, as typed
    QString movementYear;         // the year of the postings, as typed
    bool rectifying = false;      // "Retificadora"
    QString receipt;              // the receipt of the declaration it rectifies
    QString declarantType = QStringLiteral("1");
    bool specialSituation = false;
    QDate workingMonth;           // its first day dates a rectifying declaration
};

struct DmedAccountant {
    QString cpf, nome, telefone;
};

struct DmedDeclarant {
    QString cnpj, nome;
};

struct DmedPayer {
    QString cpf, nome;
    Currency amount;
};

struct DmedDependant {
    QString cpf;
    QDate birth;
    QString nome;
};

// A payer that has dependants, with them in CPF and birth-date order.
struct DmedHolder {
    DmedPayer payer;
    std::vector<DmedDependant> dependants;
};

struct DmedSource {
    DmedAccountant accountant;
    DmedDeclarant declarant;
    std::vector<DmedPayer> payers;
    std::vector<DmedHolder> holders;
};

// The amount field: the value rounded to cents as bare digits, every one of
// them (0 gives "000").
QString dmedAmount(Currency value);
// The accountant's phone split into the area code (its first two digits)
// and the number (the other digits).
struct DmedPhone {
    QString area, number;
};
DmedPhone dmedPhone(const QString& phone);

// Every line of the file; DmedError when the calendar year has no layout.
QStringList composeDmed(const DmedChoices& choices, const DmedSource& source);

}  // namespace fiscal::dmed
