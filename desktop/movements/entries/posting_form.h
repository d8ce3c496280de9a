#pragma once
// What the posting forms of entries, exits and service invoices do alike,
// written once and driven by a description of each kind: the working
// company and branch, the imported mark and the caption, the range of
// document numbers, the header checks of the save with the month's
// assessment reset, the PIS/COFINS detail rows with their product lookup,
// the stored tax lines replaced in the save, and the delete. Each form keeps
// on top only what is its own.

#include "entries/posting_fields.h"

#include "forms/data_entry.h"

#include <initializer_list>
#include <optional>
#include <utility>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::movements {

// What tells one kind of posting from another in what they share.
struct PostingKind {
    QString formName;      // in the messages of a form used without its dialogs
    QString caption;       // "Manutenção das Entradas"
    QString header;        // the posting table
    QString taxLines;      // its tax lines
    QString headerProcedure;  // the procedure that inserts a header
    const char* dateField = "LA_SAIDA";  // the date that places the posting in a month
    // The person's name the header shows (as RE_DESCRICAO) and the joins it
    // needs over L (the posting) and R (its person).
    QString personName = QStringLiteral("R.RE_RAZAO_SOCIAL as RE_DESCRICAO");
    QString personJoins;
    QString personTypes;   // RE_TIPO of the persons offered
    QString personOrder = QStringLiteral("ID_EMPRESA, RE_RAZAO_SOCIAL");
    // LA_NOTA_FISCAL_INICIAL and LA_NOTA_FISCAL_FINAL, the auto-increment.
    bool numberRange = false;
};

class PostingForm : public core::DataEntryForm {
public:
    ~PostingForm() override;

    const PostingKind& kind() const { return kind_; }
    core::TsysDataModules_Fiscal& fiscal() const { return fiscal_; }
    int company() const;
    int branch() const;

    core::TDetailQuery qryItem;        // the lines as stored; the engine keeps them while editing
    core::TSysQuery qryRepresentante;  // persons of the kind's types
    core::TSysQuery qryCentroCusto;    // the company's cost centres
    core::TSysQuery qryProduto;        // the company's products

    const QString& parDiferencaContabil() const { return parDiferencaContabil_; }
    bool IsImported() const;
    QString RecordCaption() const;

    // Autoincrement of the document number on new headers.
    bool autoIncrement = false;
    int LastFinalNumber() const { return lastFinal_; }
    // The id given to the last posting inserted, 0 before any.
    int LastInsertedId() const { return lastInsertedId_; }
    // The controls the save's warnings focus.
    QObject* dateControl = nullptr;
    QObject* finalNumberControl = nullptr;

    // Each puts the header into edit first.
    void DeleteLine(int index);
    void RecalcTotais();

    // The product's rates, tax situations and origin into the current
    // PIS/COFINS row; false when the product is not found.
    virtual bool LocalizaProduto(int product) = 0;

    void LoadRecord(const QStringList& keyFields, const core::ValueArray& keyValues) override;
    void DatabaseDelete() override;
    void AfterDatabaseInsert() override;

protected:
    PostingForm(const PostingKind& kind, core::FormContext context, bool rightsPresent, int rights,
                core::TsysDataModules_Fiscal& fiscal);

    // The header checks shared by every kind, the kind's own between them,
    // then, when none failed, the month's reset inside the save's
    // transaction and what the kind does after it.
    void defTableBeforePost() override;
    virtual int lineCount() const = 0;
    // The kind's line engine: a line gone, the totals again, the totals
    // into the header.
    virtual void removeLine(int index) = 0;
    virtual void recalcLines() = 0;
    virtual void showTotals() = 0;
    virtual void ownChecks() {}
    virtual void checksPassed() {}

    template <class Asker>
    Asker& required(Asker* asker) const
    {
        if (!asker) throw core::SysError(kind_.formName + QStringLiteral(": nenhum diálogo para as perguntas do lançamento"));
        return *asker;
    }

    // The table's name, the posting's key and date and its species, the
    // insert procedure and the key's check.
    void describeKeyFields(const char* dateLabel);
    QDate postingDate() const;
    bool outOfMonth() const;
    // The month of the date and the later months of the year are no longer assessed.
    void resetMonth(int branch, const QDate& day) const;
    // A branch parameter, "N" when not set.
    QString branchParameter(const char* name) const;
    // The persons, cost centres and products of the company.
    void openCompanyLookups();
    void copyHeaderKeys(core::TDataSet& detail) const;
    // A new header: not imported, paid at sight unless carried, and with
    // the auto-increment the next document number.
    void markNewHeader();
    // The final number follows the initial one typed; true when f was it.
    bool numberTyped(const core::TField& f);
    // The accounting value typed in the header, into edit first; nullopt
    // when the text is not a number (the value is cleared then).
    std::optional<Currency> takeTypedValue(const QString& typedText);
    // Fields of the header set without their change rules.
    void setQuietly(std::initializer_list<std::pair<const char*, db::Value>> values);
    // A changed posting's stored tax lines go before its lines are written
    // again: lines may repeat the tax, rate and CFOP, so no old values
    // address one line alone.
    void dropStoredLines(db::Connection& db) const;

    // The PIS/COFINS rows of a posting in their table: the row's own columns
    // first; the base and tax follow the value and the rates. With
    // rateRecomputes a product or rate typed computes the taxes again.
    void describePisCofinsRows(core::TDetailQuery& d, const QString& table,
                               std::initializer_list<posting::FieldSpec> own, bool rateRecomputes);
    // The product's rates of the suffix ("_E", "_S"), tax situations and
    // origin into the current row (and its unit value when asked); false
    // when the product is not found.
    bool takeProduct(core::TDetailQuery& d, int product, const QString& suffix, bool unitValue) const;

    const PostingKind& kind_;
    core::TsysDataModules_Fiscal& fiscal_;
    QString parDiferencaContabil_ = QStringLiteral("N");
    bool loading_ = false;
    int lastInsertedId_ = 0;
    int lastFinal_ = 0;

private:
    void pisCofinsChanged(core::TDetailQuery& d, core::TField& f, bool rateRecomputes);
};

}  // namespace fiscal::movements
