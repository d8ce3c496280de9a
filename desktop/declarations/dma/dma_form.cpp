/*
 * Decides which months can be declared, moves the typed figures between memory and the database,
 * and assembles the output file branch by branch. create finds the taxes and marks the months, and
 * select then stores the figures of the month left and loads those of the new one. Stored figures
 * depend on selected_, through firstDay, and on pending_, which tells whether there is something
 * to write. run saves first, composes a block for each branch of the walk and writes the target
 * once at the end.
 */
#include "dma/dma_form.h"

#include "common/declaration_file.h"
#include "common/sel_many_emp.h"
#include "db/database.h"
#include "fiscal/dm_fiscal.h"

namespace fiscal::dma {

using db::Value;

namespace {

int image(const QString& state)
{
    // Any text other than "2" or "1", the empty one included, shows as not assessed.
    return state == QLatin1String("2") ? 2 : state == QLatin1String("1") ? 1 : 0;
}

// The DMA reads four taxes of the branch's regime, even without movement;
// the refusal says where each one is given.
DmaError missingFromRegime(const char* name, const char* kind)
{
    // The first argument names the tax that is missing, the second the type its line in the regime
    // must have.
    return DmaError(QStringLiteral("%1 não encontrado no Regime da Empresa !\n"
                                   "A DMA lê do regime da filial o ICMS, a SUBST., o DIF. ALIQ. e a COFINS, mesmo "
                                   "sem movimento: inclua no regime uma linha do imposto do tipo \"%2\" em "
                                   "Cadastro → \"Regime Tributário\" (Insert na grade); o imposto, se faltar, "
                                   "se cadastra em Cadastro → \"Impostos\".")
                        .arg(QString::fromUtf8(name), QString::fromUtf8(kind)));
}

}  // namespace

void markDeclarableMonths(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int icms,
                          int subst, std::array<DmaMonth, 12>& months)
{
    for (DmaMonth& m : months) {
        // For February 2024 this gives the 1st and the 29th; going through the next month copes
        // with months of different length.
        const QDate first(year, m.month, 1);
        const QDate last = first.addMonths(1).addDays(-1);
        // A month without an opening date is passed over without an error and is not marked.
        if (fiscal.GetValueFilial(company, branch, true, Value(), QStringLiteral("FL_EXERCICIO_ABERTURA"), first).isNull())
            continue;
        // The regime is looked up for each month, so a change during the year is followed. The
        // branch data is asked as of the first day, the tax's period as of the last.
        const int regime =
            fiscal.GetValueFilial(company, branch, false, Value(0), QStringLiteral("ID_REGIME"), first).toInt();
        const QString period = fiscal.GetValueImpostoRegime(regime, icms, true, Value(QStringLiteral("X")),
                                                            QStringLiteral("IR_PERIODO"), last)
                                   .toString()
                                   .trimmed();
        // A blank or unknown period is refused just like one that is not monthly.
        if (period != QLatin1String("M")) throw DmaError(QStringLiteral("ICMS deve ter apuração MENSAL !"));
        if (subst > 0) {
            const QString substPeriod = fiscal.GetValueImpostoRegime(regime, subst, true, Value(QStringLiteral("X")),
                                                                     QStringLiteral("IR_PERIODO"), last)
                                            .toString()
                                            .trimmed();
            // Comparing first letters is enough, as the ICMS period is known to be "M" by now.
            if (substPeriod.left(1) != period.left(1))
                throw DmaError(QStringLiteral("SUBST deve ter o período de apuração igual ao ICMS !"));
        }
        // Reached when both checks passed. The function sets the mark but does not clear it, so
        // the array should come in unmarked.
        m.declarable = true;
    }
}

void readMonthStates(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year, int icms,
                     std::array<DmaMonth, 12>& months)
{
    for (DmaMonth& m : months) {
        const QDate first(year, m.month, 1);
        m.state = image(fiscal.GetSituacaoApuracao(company, branch, first));
        // The tax's state is asked for declarable months alone, so markDeclarableMonths has to run
        // before this.
        m.taxState = m.declarable && icms > 0
                         ? image(fiscal.GetSituacaoImposto(company, branch, icms, QStringLiteral("1"), first))
                         : 0;
    }
}

int monthsRootState(const std::array<DmaMonth, 12>& months)
{
    // Eleven months at 2 and one at 0 give 1, since a single month short of 2 rules out the full
    // image.
    bool all = true, any = false;
    for (const DmaMonth& m : months) {
        all = all && m.state == 2;
        any = any || m.state >= 1;
    }
    return all ? 2 : any ? 1 : 0;
}

DmaForm::DmaForm(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year)
    : fiscal_(fiscal), company_(company), branch_(branch), year_(year)
{
    for (int m = 0; m < 12; ++m) months_[m].month = m + 1;
}

void DmaForm::create()
{
    // The destructor runs on each way out of create, whether by return or by exception, and so
    // after the months are marked. It must swallow its own errors: an exception leaving a
    // destructor during unwinding would end the program.
    struct Refresh {
        DmaForm& f;
        ~Refresh()
        {
            try {
                f.refreshStates();
            } catch (...) {
                // the images stay unread; the refusal that ended the creation is what the user sees
            }
        }
    } refresh{*this};
    taxes_ = dmaTaxesOfRegime(fiscal_);
    // Without an ICMS tax no month is marked and no error is raised; select then yields 0 and run
    // refuses.
    if (taxes_.icms <= 0) return;
    if (taxes_.subst <= 0) throw missingFromRegime("SUBST.", "00 - ICMS SUBST.");
    if (taxes_.difAliquota <= 0) throw missingFromRegime("DIF. ALIQ.", "01 - DIF. ALÍQUOTA");
    if (taxes_.tax04 <= 0) throw missingFromRegime("COFINS", "04 - COFINS");
    markDeclarableMonths(fiscal_, company_, branch_, year_, taxes_.icms, taxes_.subst, months_);
}

int DmaForm::rootState() const
{
    return monthsRootState(months_);
}

void DmaForm::refreshStates()
{
    readMonthStates(fiscal_, company_, branch_, year_, taxes_.icms, months_);
}

QDate DmaForm::firstDay() const
{
    return selected_ > 0 ? QDate(year_, selected_, 1) : QDate();
}

QDate DmaForm::lastDay() const
{
    return selected_ > 0 ? firstDay().addMonths(1).addDays(-1) : QDate();
}

void DmaForm::select(int month)
{
    // The save must come before selected_ changes, because it takes the month to write from
    // selected_. Otherwise the old figures would land in the new month.
    save();
    // A month out of range or not declarable counts as no month, which also empties the figures.
    selected_ = month >= 1 && month <= 12 && months_[month - 1].declarable ? month : 0;
    load();
}

void DmaForm::load()
{
    // Loading replaces the figures, so an earlier mark would no longer describe them.
    pending_ = false;
    figures = selected_ > 0 ? readDmaStored(fiscal_.database(), company_, branch_, firstDay()) : DmaStored();
}

void DmaForm::save()
{
    if (!pending_ || selected_ == 0) return;
    // If the write throws, the mark stays set and a later save tries again.
    writeDmaStored(fiscal_.database(), company_, branch_, firstDay(), QStringLiteral("1"), figures);
    figures.exists = true;
    pending_ = false;
}

std::vector<DmaAccountantRow> DmaForm::accountants(db::Connection& db)
{
    std::vector<DmaAccountantRow> list;
    // The id settles the order of equal names, which keeps the list stable between reads.
    for (const db::Row& r : db.selectAll(QStringLiteral(
             "select ID_CONTADOR, CO_NOME, CO_CRC, CO_CPF from CONTADOR order by CO_NOME, ID_CONTADOR")))
        list.push_back({r.at(0).toInt(), r.at(1).toString().trimmed(), r.at(2).isNull() ? QString() : r.at(2).toString().trimmed(),
                        r.at(3).isNull() ? QString() : r.at(3).toString().trimmed()});
    return list;
}

int DmaForm::run(const QString& target, const declarations::SelManyEmpModel* selection)
{
    struct Reload {
        DmaForm& f;
        // Whatever the run's end, the window shows the current branch's
        // figures of the chosen month again.
        ~Reload()
        {
            try {
                f.load();
            } catch (...) {
                // A destructor may not throw, so a failed load falls back to the default figures.
                f.figures = DmaStored();
            }
        }
    } reload{*this};
    // The run reads the typed figures from the database and not from memory, so pending edits have
    // to be stored first.
    save();
    if (selected_ == 0) throw DmaError(QStringLiteral("Selecione o período \"Mensal\" de um mês."));
    QStringList lines;
    int blocks = 0;
    declarations::EmpresaCursor cursor;
    while (declarations::ProximaEmpresa(selection, cursor, company_, branch_)) {
        const int company = cursor.empresa, branch = cursor.filial;
        // One branch that is not fully assessed stops the whole run. The company's name is read
        // just for the message.
        if (fiscal_.GetSituacaoApuracao(company, branch, firstDay()) != QLatin1String("2")) {
            const db::Row e = fiscal_.database().selectOne(
                QStringLiteral("select EM_NOMERAZAO from EMPRESA where ID_EMPRESA = :E"), {{"E", company}});
            throw DmaError(QStringLiteral("A Empresa [ (%1,%2) - %3 ] não está com o mês apurado !")
                               .arg(company)
                               .arg(branch)
                               .arg(e.isEmpty() ? QString() : e.at(0).toString().trimmed()));
        }
        DmaRequest request;
        request.company = company;
        request.branch = branch;
        request.month = firstDay();
        // The tax ids found by create are used for each branch of the walk.
        request.taxes = taxes_;
        lines << composeDmaBlock(loadDmaContext(fiscal_, request));
        ++blocks;
    }
    lines << dmaTrailer(blocks);
    // Nothing touches the target until all blocks and the trailer are composed, so an error in a
    // late branch costs no file.
    declarations::writeDeclarationFile(target, lines);
    return blocks;
}

}  // namespace fiscal::dma
