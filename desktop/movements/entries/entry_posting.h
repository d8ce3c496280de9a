#pragma once
// One entry document as the entry form keeps it before it is saved: the
// header, its tax lines, the PIS/COFINS rows by product and the fixed-asset
// instalments; the checks of the save and the save itself in one
// transaction. Answers the user must give are asked by prepare(), before
// any transaction starts.

#include "entries/entry_lines.h"

#include "db/database.h"

#include <functional>
#include <optional>

namespace fiscal::core {
class TsysDataModules_Fiscal;
class FormAuditLog;
}

namespace fiscal::movements {

struct EntryHeader {
    int company = 0, branch = 0;
    int id = 0;  // ID_LANCAMENTO; 0 lets the generator give one
    QDate entrada, emissao;
    QString especie, serie;
    int notaFiscal = 0;
    int person = 0;  // ID_REPRESENTANTE
    Currency valorContabil;
    QString tipo = QStringLiteral("0");
    int filialOrigem = 0;  // LA_FILIAL, 0 none
    QString importacao = QStringLiteral("N");
    int remetente = 0;  // ID_REMETENTE_DESTINATARIO, 0 none
    QDate dataEmissaoCarga;
    QString modeloCarga, serieCarga;
    int notaCarga = 0;
    Currency valorCarga;
    HeaderTotals totals;
};

// PIS/COFINS detail of one product.
struct ProductRow {
    int product = 0;
    QString cfop;
    Currency valor, desconto;
    Currency basePis, aliqPis, valorPis;
    Currency baseCofins, aliqCofins, valorCofins;
    QString cstPis, cstCofins, origem, natBase;

    // The value typed: both bases follow it, and with them the taxes.
    void setValor(Currency value);
    void setBasePis(Currency base);
    void setBaseCofins(Currency base);
};

struct EntryCheck {
    QString message;
    bool ignorable = false;
    QString field;  // the control to focus, empty for none
};

class EntryPostingAsker : public EntryLinesAsker {
public:
    // "Existe parcelamento do imobilizado, deseja refazer?": true redoes.
    virtual bool redoInstalments() = 0;
    // A message shown to the user (the save goes on).
    virtual void message(const QString& text) = 0;
};

// What the lines need of the regime, the CFOPs, the branch at the first day
// of the working month and the person.
EntryContext loadEntryContext(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int person,
                              const QDate& monthFirst, const QDate& entrada);

// The header's audit row through the form's writer (table "lancamento_entrada").
void writeEntryAudit(core::FormAuditLog& audit, const EntryHeader& header, bool inserted);

class EntryPosting {
public:
    EntryPosting(EntryHeader header, EntryContext context, EntryRunState& run = EntryRunState::shared());

    EntryHeader header;
    EntryLines lines;
    std::vector<ProductRow> products;
    std::vector<Instalment> instalments;
    bool isNew = true;
    // Noted when the edit began (a new posting starts with none).
    QDate entradaAtStart;
    Currency valorAtStart;

    // The save's checks for a working month; ignoreWarnings drops the
    // ignorable ones (the user's "I&gnorar Erros").
    std::vector<EntryCheck> check(const QDate& monthFirst, const QDate& monthLast, bool ignoreWarnings) const;
    // Another posting of the company and branch with the same person,
    // species, series and number: a warning that can be ignored.
    std::optional<EntryCheck> duplicate(db::Connection& db) const;

    // Everything that needs the user, before the transaction: the header
    // totals and, for a fixed-asset credit, the instalments (asking whether
    // to redo existing ones). False when a check blocks the save.
    bool prepare(db::Connection& db, EntryPostingAsker& asker, const QDate& monthFirst, const QDate& monthLast,
                 bool ignoreWarnings, std::vector<EntryCheck>* errors = nullptr);

    // Writes the posting in one transaction: the month's and the year's
    // later months' assessment state, the header, its lines, PIS/COFINS rows
    // and instalments, and the audit record. Returns ID_LANCAMENTO. Lock
    // conflicts are tried again (up to rounds, pauseMs apart); any other
    // failure rolls back and is thrown.
    int save(core::TsysDataModules_Fiscal& fiscal, int user,
             const std::function<void(db::Connection&, const EntryHeader&)>& audit = {}, int rounds = 101,
             int pauseMs = 500);

    // Deletes the saved posting with its lines, PIS/COFINS rows and
    // instalments in one transaction; its month and the later months of the
    // year become not assessed.
    void remove(core::TsysDataModules_Fiscal& fiscal,
                const std::function<void(db::Connection&, const EntryHeader&)>& audit = {});

private:
    void write(db::Connection& db, core::TsysDataModules_Fiscal& fiscal, int user);
};

}  // namespace fiscal::movements
