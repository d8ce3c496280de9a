#pragma once
// The EFD-Reinf staging rows of the service invoices. Services taken: the
// period's R-2010 rows imported from the invoices with a withheld
// social-security line, and one R-4010 (individual) or R-4020 (legal
// entity) row per invoice with its income nature; services provided: the
// period's R-2020 rows. They live on the second
// connection and each statement is committed on its own, apart from the
// invoice's save; the withholding-events screen sends the rows left with
// TIPO_ENVIO 'P'.

#include "db/database.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <stdexcept>
#include <vector>

namespace fiscal::movements {

// A refusal told to the user before anything is written.
class ReinfInputError : public std::runtime_error {
public:
    explicit ReinfInputError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// "yyyy-mm" of a date.
QString reinfPeriod(const QDate& date);
// The person's document: RE_CGC when longer than 10 characters, else
// RE_CPF when longer than 8, else empty.
QString DocumentoRepresentante(const QString& cgc, const QString& cpf);
// Fewer than 12 digits: an individual (R-4010); else a legal entity (R-4020).
bool isIndividualDocument(const QString& document);

// One row of the "Registro [ R2010 ]" page.
struct R2010Listed {
    int id = 0;
    QString prestador, documento, recibo, periodo;
    int nota = 0;
    QDate emissao;
    QString tipoEnvio;
};

// The invoice's R-4010 or R-4020 row.
struct R4000Row {
    int id = 0;  // 0: none stored
    bool individual = false;
    int natRend = 0;
    QDate dtfg;
    QString perapur;
    QString observ;
    QString receipt;  // IDE_EVENTO_NRRECIBO, shown only
    QString table() const { return individual ? QStringLiteral("R4010") : QStringLiteral("R4020"); }
};

struct NatureCode {
    int code = 0;
    QString text;
};

class ServiceTakenReinf {
public:
    explicit ServiceTakenReinf(db::Connection* tarvel = nullptr) : tarvel_(tarvel) {}
    void setConnection(db::Connection* tarvel) { tarvel_ = tarvel; }
    bool available() const { return tarvel_ && tarvel_->isOpen(); }

    // REGIME_CONTABIL of the branch's R1000 row: 0 "Caixa", 1 "Competência";
    // 0 when the branch has none.
    int RegimeContabilReinf(int company, int branch);

    // "Importar Notas para Reinf [ R2010 ]": one row per invoice of the
    // branch dated in the range that has a withheld social-security line,
    // each in the period of its own date. An invoice already staged for the
    // same provider, number and period is left out. A branch tax number of
    // neither 11 nor 14 digits is refused before the statement runs.
    // Returns the rows inserted.
    int ImportR2010(int company, int branch, const QString& branchTaxNumber, const QDate& start, const QDate& end);
    // The period's rows, by invoice number, with the provider of the
    // invoice that has the row's number, provider and period.
    std::vector<R2010Listed> ListR2010(int company, int branch, const QString& period);
    void DeleteR2010(int id);
    // Services provided, the same way: "Importar Notas para Reinf [ R2020 ]"
    // from the invoices with a withheld social-security line, each in the
    // period of its own date; an invoice already staged for the same taker,
    // series, number and period is left out.
    int ImportR2020(int company, int branch, const QString& branchTaxNumber, const QDate& start, const QDate& end);
    // The period's rows with the taker (the listed row's "prestador").
    std::vector<R2010Listed> ListR2020(int company, int branch, const QString& period);
    void DeleteR2020(int id);

    // The invoice's row in the table its person's document calls for.
    R4000Row LoadR4000(int company, int branch, int invoice, const QString& personDocument);
    // Inserts or updates the row (its id is set on insert).
    struct R4000Values {
        QString branchTaxNumber;
        QString personDocument;
        Currency valorContabil;
    };
    void SaveR4000(int company, int branch, int invoice, R4000Row& row, const R4000Values& values);
    void DeleteR4000(const R4000Row& row);

    // The income natures ordered by code; a filter of 1 or more gives that
    // code only.
    std::vector<NatureCode> Natures(int filter = 0);

private:
    db::Connection& connection();
    db::Connection* tarvel_;
};

}  // namespace fiscal::movements
