#pragma once
// The company's EFD-Reinf staging rows (R1000, R2010, R2020, R2099, R9000)
// and the two property columns kept beside them (PR_COD_CONT, TIPO_REGIME).
// They live on the second connection and each statement is committed on its
// own, apart from the company's save: the withholding-events screen sends
// what is left here with TIPO_ENVIO 'P'.

#include "db/database.h"

#include <QString>
#include <QStringList>

#include <map>

namespace fiscal::movements {

class CompanyReinf {
public:
    enum Page { R1000 = 0, R2010, R2020, R2099, R9000 };

    // One staging row: its id (0: none yet) and the columns edited here.
    struct Record {
        int id = 0;
        std::map<QString, db::Value> values;
        QString text(const QString& column) const;
        void set(const QString& column, const db::Value& v) { values[column] = v; }
    };

    explicit CompanyReinf(db::Connection* tarvel) : tarvel_(tarvel) {}
    void setConnection(db::Connection* tarvel) { tarvel_ = tarvel; }
    bool available() const { return tarvel_ && tarvel_->isOpen(); }

    // The page shown decides which record a save writes.
    Page page = R1000;
    Record r1000, r2010, r2020, r2099, r9000;
    QString prCodCont;  // "" : none chosen
    db::Value tipoRegime;

    // The rows of the company and branch for the period ("yyyy-mm").
    void load(int company, int branch, const QString& period);
    // Writes the record of the shown page, then the two property columns.
    // taxNumber is the branch's CNPJ or CPF as typed.
    void save(int company, int branch, const QString& taxNumber, const QString& period);

    // What the R-1000 page lacks of what the official schema requires of
    // the taxpayer's registration, naming the field as the page shows it;
    // empty when it may be written, or when nothing of it was typed (a
    // company without R-1000 data saves as before).
    QString r1000Refusal() const;

    Record& record(Page p);
    static const char* table(Page p);
    // The "value=caption" lists of the columns of the pages.
    static const std::map<QString, QStringList>& valueLists();
    // "yyyy-mm" of a month.
    static QString period(int year, int month);
    // The guidance text of a label of the R-2010, R-2020 and R-2099 pages
    // (empty for any other label).
    static QString hint(Page p, const QString& label);

private:
    void write(Page p, Record& r, std::map<QString, db::Value> columns);
    db::Connection* tarvel_;
};

}  // namespace fiscal::movements

namespace fiscal::movements {

// Starts the company-import tool Dll/Corvane of the installation's root
// folder, detached and not waited for, with "Fiscal" and the client code of
// the hosted mode (empty: none) as its own arguments, no shell in between.
// Returns the message to show when it could not start, else empty.
QString StartCorvane(const QString& rootFolder, const QString& clientCode);

}  // namespace fiscal::movements
