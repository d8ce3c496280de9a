/*
 * Keeps the withholding percentages and writes or removes withholding tax lines on a branch's
 * service postings. The model takes the ISS lines of a period as the source of each base: IRRF is
 * added posting by posting, the other taxes once per person when the summed bases reach a
 * threshold. Launching first removes the ticked taxes, so both operations share the removal step,
 * the checks and the reset of the months. The window has three modes, plain editing, launching and
 * removal; it feeds the model ticks, rates and months, shows progress, and saves changed rates on
 * closing.
 */
#include "parameters/general_parameters.h"

#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "utils/sys_format.h"
#include "postings/posting_writer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>

namespace fiscal::movements {

namespace {

// Kinds of the taxes the run writes (IM_TIPO).
constexpr const char* kIrrf = "07";
constexpr const char* kCsll = "09";
constexpr const char* kPis = "12";
constexpr const char* kCofins = "04";
constexpr const char* kInss = "14";
// ISS lines are read and never written by the run: they supply the bases. That is why check
// demands this kind although it cannot be ticked.
constexpr const char* kIss = "06";

// Joins the tick, the tax kind, the rate and the error text of one tax, so that check, removeLines
// and launch loop over the same table and cannot disagree on which taxes exist.
struct CheckedTax {
    bool WithholdingTaxes::*checked;
    const char* kind;
    Currency WithholdingRates::*rate;
    const char* missing;
};

// In the order the checks report them; IRRF goes per posting, the others per person.
const CheckedTax kTaxes[] = {
    {&WithholdingTaxes::irrf, kIrrf, &WithholdingRates::irrf, "IRRF não configurado para serviço!"},
    {&WithholdingTaxes::csll, kCsll, &WithholdingRates::csll, "Contribuição Social não configurado para serviço!"},
    {&WithholdingTaxes::pis, kPis, &WithholdingRates::pis, "PIS não configurado para serviço!"},
    {&WithholdingTaxes::cofins, kCofins, &WithholdingRates::cofins, "COFINS não configurado para serviço!"},
    {&WithholdingTaxes::inss, kInss, &WithholdingRates::inss, "INSS não configurado para serviço!"},
};

// An empty callback means nobody is watching and the run goes on. A false answer becomes an
// exception, which leaves the caller's transaction before its commit.
void tell(const RunProgress& progress, int done, int total)
{
    if (progress && !progress(done, total)) throw OperationCancelled();
}

}  // namespace

GeneralParametersModel::GeneralParametersModel(core::TsysDataModules_Fiscal& fiscal, int company, int branch,
                                               int year)
    : fiscal_(fiscal), company_(company), branch_(branch), year_(year)
{
}

WithholdingRates GeneralParametersModel::load()
{
    WithholdingRates r;
    // Only the row with the lowest ID_PARAMETRO counts. The columns are read by position below, so
    // the order here and the indexes must change together; an empty table returns the default
    // rates.
    const std::vector<db::Row> rows = fiscal_.database().selectAll(
        QStringLiteral("select first 1 PAR_PERC_IRRF, PAR_PERC_CSLL, PAR_PERC_COFINS, PAR_PERC_PIS, PAR_PERC_INSS,"
                       " PAR_IMOBILIZADO from PARAMETRO_GERAL order by ID_PARAMETRO"));
    if (rows.empty()) return r;
    const db::Row& row = rows.front();
    r.irrf = row.at(0).toCurrency();
    r.csll = row.at(1).toCurrency();
    r.cofins = row.at(2).toCurrency();
    r.pis = row.at(3).toCurrency();
    r.inss = row.at(4).toCurrency();
    r.imobilizado = row.at(5).toInt();
    return r;
}

void GeneralParametersModel::saveRates(const WithholdingRates& r)
{
    db::Connection& db = fiscal_.database();
    db::ScopedTransaction tx(db);
    const db::Params params{{"IRRF", r.irrf}, {"CSLL", r.csll}, {"COFINS", r.cofins}, {"PIS", r.pis},
                            {"INSS", r.inss}, {"IMOB", r.imobilizado}};
    // The update has no where clause, so a count of zero means the table is empty, and the insert
    // below then creates the row.
    const long changed = db.execute(QStringLiteral("update PARAMETRO_GERAL set PAR_PERC_IRRF = :IRRF,"
                                                   " PAR_PERC_CSLL = :CSLL, PAR_PERC_COFINS = :COFINS,"
                                                   " PAR_PERC_PIS = :PIS, PAR_PERC_INSS = :INSS,"
                                                   " PAR_IMOBILIZADO = :IMOB, PAR_MATERIA_PRIMA = 0"),
                                    params);
    // A database without the row would lose the typed rates without a word.
    if (changed == 0)
        db.execute(QStringLiteral("insert into PARAMETRO_GERAL (ID_PARAMETRO, PAR_PERC_IRRF, PAR_PERC_CSLL,"
                                  " PAR_PERC_COFINS, PAR_PERC_PIS, PAR_PERC_INSS, PAR_IMOBILIZADO, PAR_MATERIA_PRIMA)"
                                  " values (1, :IRRF, :CSLL, :COFINS, :PIS, :INSS, :IMOB, 0)"),
                   params);
    tx.commit();
}

int GeneralParametersModel::serviceTax(const char* kind) const
{
    // Returns the first tax of the wanted kind, or 0 when none is configured, which check reports.
    // The stored kind is trimmed so that padding does not spoil the comparison.
    for (const db::Row& r : fiscal_.tbImposto_Servico())
        if (r.value(QStringLiteral("IM_TIPO")).toString().trimmed() == QLatin1String(kind))
            return r.value(QStringLiteral("ID_IMPOSTO")).toInt();
    return 0;
}

QString GeneralParametersModel::check(const WithholdingTaxes& taxes, int firstMonth, int lastMonth) const
{
    // The first failing test decides the message. Equal months are allowed, and since both belong
    // to the model's one year, a period cannot run across a year's end.
    if (!taxes.any()) return QStringLiteral("Selecione um imposto a lançar!");
    if (firstMonth > lastMonth) return QStringLiteral("Mês inicial maior que mês final!");
    for (const CheckedTax& t : kTaxes)
        if (taxes.*(t.checked) && serviceTax(t.kind) == 0) return QString::fromUtf8(t.missing);
    if (serviceTax(kIss) == 0) return QStringLiteral("ISS não configurado para serviço!");
    return {};
}

void GeneralParametersModel::removeLines(const WithholdingTaxes& taxes, const QDate& first, const QDate& last,
                                         const RunProgress& progress)
{
    // Expects an open transaction and at least one ticked tax, which launch and remove ensure
    // through check; without a tax the "in" list below would be empty and the SQL invalid.
    db::Connection& db = fiscal_.database();
    QString in;
    db::Params ids;
    for (const CheckedTax& t : kTaxes) {
        if (!(taxes.*(t.checked))) continue;
        // The size before the append numbers the names: with CSLL and INSS ticked the text becomes
        // ":T0, :T1".
        const QString name = QStringLiteral("T%1").arg(ids.size());
        in += (ids.empty() ? QStringLiteral(":") : QStringLiteral(", :")) + name;
        ids.emplace_back(name, serviceTax(t.kind));
    }
    // Only postings that have an ISS line are touched, and "distinct" gives a posting with several
    // of them one delete. ISS is not in the table of ticked taxes, so the source lines themselves
    // survive.
    const std::vector<db::Row> postings = db.selectAll(
        QStringLiteral("select distinct l.ID_LANCAMENTO from LANCAMENTO_SERVICO l"
                       " join ITEM_LANCAMENTO_SERVICO i on i.ID_EMPRESA = l.ID_EMPRESA and i.ID_FILIAL = l.ID_FILIAL"
                       " and i.ID_LANCAMENTO = l.ID_LANCAMENTO"
                       " where l.ID_EMPRESA = :E and l.ID_FILIAL = :F and l.LA_SAIDA between :A and :B"
                       " and i.ID_IMPOSTO = :ISS"),
        {{"E", company_}, {"F", branch_}, {"A", first}, {"B", last}, {"ISS", serviceTax(kIss)}});
    db::Query del(db, QStringLiteral("delete from ITEM_LANCAMENTO_SERVICO where ID_EMPRESA = :E and ID_FILIAL = :F"
                                     " and ID_LANCAMENTO = :L and ID_IMPOSTO in (%1)")
                          .arg(in));
    // These values hold for the whole loop; just the posting number is bound anew for each delete.
    del.bind(QStringLiteral("E"), company_).bind(QStringLiteral("F"), branch_).bind(ids);
    const int total = static_cast<int>(postings.size());
    for (int i = 0; i < total; ++i) {
        tell(progress, i, total);
        del.bind(QStringLiteral("L"), postings[static_cast<size_t>(i)].at(0));
        del.execute();
    }
}

// Launching and removal both end here before their commit, because either one changes the tax
// lines of these months.
void GeneralParametersModel::resetMonths(int firstMonth, int lastMonth)
{
    for (int m = firstMonth; m <= lastMonth; ++m)
        fiscal_.SetSituacaoApuracao(company_, branch_, QDate(year_, m, 1), QStringLiteral("0"));
}

void GeneralParametersModel::launch(const WithholdingTaxes& taxes, const WithholdingRates& rates, int firstMonth,
                                    int lastMonth, const RunProgress& progress)
{
    // Checked again because the model can be used without the window. From here the order matters:
    // old lines go first, the ISS lines are then read, new lines are added from them, and the
    // months are reset last. An exception on the way skips the commit.
    const QString message = check(taxes, firstMonth, lastMonth);
    if (!message.isEmpty()) throw std::runtime_error(message.toStdString());
    const QDate first(year_, firstMonth, 1);
    // Stepping back from the next month gives the right length: month 2 of 2024 ends on the 29th,
    // and month 12 passes through 1 January to 31 December.
    const QDate last = QDate(year_, lastMonth, 1).addMonths(1).addDays(-1);
    const int iss = serviceTax(kIss);
    const int irrf = serviceTax(kIrrf);

    db::Connection& db = fiscal_.database();
    db::ScopedTransaction tx(db);
    // Removing the ticked taxes first makes a repeated launch replace its earlier lines instead of
    // adding to them. It must come before the query below, which counts the IRRF lines still
    // present.
    removeLines(taxes, first, last, progress);

    // Every ISS line of the period, with whether its posting has an IRRF line.
    const std::vector<db::Row> lines = db.selectAll(
        QStringLiteral("select l.ID_LANCAMENTO, l.ID_REPRESENTANTE, i.IT_VALOR_BASE,"
                       " (select count(*) from ITEM_LANCAMENTO_SERVICO x where x.ID_EMPRESA = l.ID_EMPRESA"
                       " and x.ID_FILIAL = l.ID_FILIAL and x.ID_LANCAMENTO = l.ID_LANCAMENTO and x.ID_IMPOSTO = :IR)"
                       " from LANCAMENTO_SERVICO l"
                       " join ITEM_LANCAMENTO_SERVICO i on i.ID_EMPRESA = l.ID_EMPRESA and i.ID_FILIAL = l.ID_FILIAL"
                       " and i.ID_LANCAMENTO = l.ID_LANCAMENTO"
                       " where l.ID_EMPRESA = :E and l.ID_FILIAL = :F and l.LA_SAIDA between :A and :B"
                       " and i.ID_IMPOSTO = :ISS"
                       " order by l.ID_REPRESENTANTE, l.LA_SAIDA, l.ID_LANCAMENTO"),
        {{"E", company_}, {"F", branch_}, {"A", first}, {"B", last}, {"ISS", iss}, {"IR", irrf}});

    postings::EscritorLancamentos escritor(db, {company_, branch_, 0});
    // A reference obtained from escritor and captured by the lambda below, so escritor has to stay
    // in scope until the last line is written.
    postings::Chamada& insert = escritor.chamadaLinha(postings::Tabela::Servico);
    db::Query has(db, QStringLiteral("select count(*) from ITEM_LANCAMENTO_SERVICO where ID_EMPRESA = :E"
                                     " and ID_FILIAL = :F and ID_LANCAMENTO = :L and ID_IMPOSTO = :T"));
    has.bind(QStringLiteral("E"), company_).bind(QStringLiteral("F"), branch_);
    // Writes one tax line. The tax is the given percentage of the base, rounded to cents: 5500.00
    // at 0.650 gives 35.75. The exempt, other and accounting amounts are zero.
    auto add = [this, &insert](const db::Value& posting, int tax, Currency base, Currency rate) {
        insert.limpa()
            .bind({{"PID_EMPRESA", company_},
                   {"PID_FILIAL", branch_},
                   {"PID_LANCAMENTO", posting},
                   {"PID_IMPOSTO", tax},
                   {"PIT_VALOR_BASE", base},
                   {"PIT_ALIQUOTA", rate},
                   {"PIT_VALOR_IMPOSTO", Currency::percentOf(base, rate).rounded(2)},
                   {"PIT_VALOR_ISENTAS", Currency()},
                   {"PIT_VALOR_OUTRAS", Currency()},
                   {"PIT_VALOR_CONTABIL", Currency()}})
            .executa();
    };

    // The other withholdings of a person whose notes of the period reach the threshold.
    auto closePerson = [&](const db::Value& lastPosting, Currency sum) {
        // The posting is null when the period has no ISS line at all, as the call after the loop
        // can then find. A sum equal to the threshold already counts. For notes of 3000.00 and
        // 2500.00, sum is 5500.00 and the tax lines go on the second posting with that whole
        // amount as base.
        if (lastPosting.isNull() || sum < threshold()) return;
        for (const CheckedTax& t : kTaxes) {
            // IRRF is left out because the main loop writes it per posting. A rate of zero or less
            // writes no line, even for a ticked tax.
            if (t.checked == &WithholdingTaxes::irrf || !(taxes.*(t.checked)) || rates.*(t.rate) <= Currency()) continue;
            const int tax = serviceTax(t.kind);
            has.bind(QStringLiteral("L"), lastPosting).bind(QStringLiteral("T"), tax);
            has.execute();
            const bool exists = has.next() && has.field(0).toInt() > 0;
            has.close();
            // The count just taken keeps a posting from getting a second line of the same tax.
            if (!exists) add(lastPosting, tax, sum, rates.*(t.rate));
        }
    };

    const bool withIrrf = taxes.irrf && rates.irrf > Currency();
    // Postings given an IRRF line in this run. The counts in the rows were read before the loop
    // and do not show these additions.
    QSet<int> givenIrrf;
    db::Value person, lastPosting;
    Currency sum;
    const int total = static_cast<int>(lines.size());
    for (int i = 0; i < total; ++i) {
        tell(progress, i, total);
        const db::Row& line = lines[static_cast<size_t>(i)];
        const db::Value& posting = line.at(0);
        const Currency base = line.at(2).toCurrency();
        // The rows are sorted by person, so a change of person means the previous one is complete.
        // It must be closed before sum, person and lastPosting take the new row's values; the
        // first row has no predecessor to close.
        if (i > 0 && line.at(1) != person) {
            closePerson(lastPosting, sum);
            sum = Currency();
        }
        person = line.at(1);
        lastPosting = posting;
        sum += base;
        // The count covers IRRF lines that were there when the rows were read, the set those added
        // since. Together they give a posting with several ISS lines a single IRRF line.
        if (withIrrf && line.at(3).toInt() == 0 && !givenIrrf.contains(posting.toInt())) {
            add(posting, irrf, base, rates.irrf);
            givenIrrf.insert(posting.toInt());
        }
    }
    // The last person has no following row to trigger the change, so it is closed here.
    closePerson(lastPosting, sum);
    // Brings the bar to its end and is the last chance to cancel before the months are reset and
    // the work committed.
    tell(progress, total, total);
    resetMonths(firstMonth, lastMonth);
    tx.commit();
}

void GeneralParametersModel::remove(const WithholdingTaxes& taxes, int firstMonth, int lastMonth,
                                    const RunProgress& progress)
{
    // Uses the same check as launch, so removal also needs ISS configured: the postings are found
    // through their ISS lines.
    const QString message = check(taxes, firstMonth, lastMonth);
    if (!message.isEmpty()) throw std::runtime_error(message.toStdString());
    db::ScopedTransaction tx(fiscal_.database());
    removeLines(taxes, QDate(year_, firstMonth, 1), QDate(year_, lastMonth, 1).addMonths(1).addDays(-1), progress);
    resetMonths(firstMonth, lastMonth);
    tx.commit();
}

// ---- The window -----------------------------------------------------------

namespace {

QString rateText(Currency c)
{
    return QLocale().toString(c.toDouble(), 'f', 3);
}

Currency rateOf(const QLineEdit* edit)
{
    // Text that does not parse counts as zero, and launch writes no line for a zero rate.
    return Currency::parse(edit->text()).value_or(Currency());
}

}  // namespace

TsysDlgParametro_geral::TsysDlgParametro_geral(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int year,
                                               int month, QWidget* parent)
    : FormDialog(parent, false), model_(fiscal, company, branch, year)
{
    setObjectName(QStringLiteral("sysDlgParametro_geral"));
    setWindowTitle(QStringLiteral("Parâmetro Gerais"));
    setHeading(QStringLiteral("Parâmetro Gerais"));
    pages = new QTabWidget(this);
    auto* service = new QWidget(pages);
    auto* grid = new QGridLayout(service);
    // The box and edit come in as references to the window's member pointers, so each call both
    // creates the widgets and stores them.
    auto row = [&](int r, const QString& caption, QCheckBox*& box, QLineEdit*& edit) {
        box = new QCheckBox(caption, service);
        edit = new QLineEdit(service);
        grid->addWidget(box, r, 0);
        grid->addWidget(edit, r, 1);
    };
    row(0, QStringLiteral("IRRF"), irrfBox, irrfEdit);
    row(1, QStringLiteral("Cont. Social"), csllBox, csllEdit);
    row(2, QStringLiteral("COFINS"), cofinsBox, cofinsEdit);
    row(3, QStringLiteral("PIS"), pisBox, pisEdit);
    row(4, QStringLiteral("INSS"), inssBox, inssEdit);
    firstMonthBox = new QComboBox(service);
    lastMonthBox = new QComboBox(service);
    for (int m = 1; m <= 12; ++m) {
        firstMonthBox->addItem(core::LongMonthName(m), m);
        lastMonthBox->addItem(core::LongMonthName(m), m);
    }
    firstMonthBox->setCurrentIndex(month - 1);
    lastMonthBox->setCurrentIndex(month - 1);
    grid->addWidget(firstMonthBox, 5, 0);
    grid->addWidget(lastMonthBox, 5, 1);
    pages->addTab(service, QStringLiteral("Serviço"));
    auto* asset = new QWidget(pages);
    auto* af = new QFormLayout(asset);
    imobilizadoEdit = new QLineEdit(asset);
    af->addRow(QStringLiteral("Parcela Imobilizado"), imobilizadoEdit);
    pages->addTab(asset, QStringLiteral("Imobilizado"));
    body()->addWidget(pages);

    runButton = new QPushButton(this);
    addButton(runButton);
    closeButton = cancelButton();
    closeButton->setText(QStringLiteral("&Fechar"));
    connect(runButton, &QPushButton::clicked, this, [this] { run(); });

    // A failed read still opens the window, with the default rates in loaded_.
    try {
        loaded_ = model_.load();
    } catch (const std::exception& e) {
        core::ShowErrorMessage(QString::fromUtf8(e.what()));
    }
    irrfEdit->setText(rateText(loaded_.irrf));
    csllEdit->setText(rateText(loaded_.csll));
    cofinsEdit->setText(rateText(loaded_.cofins));
    pisEdit->setText(rateText(loaded_.pis));
    inssEdit->setText(rateText(loaded_.inss));
    imobilizadoEdit->setText(QString::number(loaded_.imobilizado));
    // Plain editing is the starting mode: only the percentages and the asset figure show until
    // setPostingMode or setRemovalMode is called.
    for (QWidget* w : std::initializer_list<QWidget*>{irrfBox, csllBox, cofinsBox, pisBox, inssBox, firstMonthBox,
                                                       lastMonthBox, runButton})
        w->setVisible(false);
}

void TsysDlgParametro_geral::setPostingMode()
{
    mode_ = Mode::Launch;
    setWindowTitle(QStringLiteral("Lançar Parâmetro"));
    setHeading(QStringLiteral("Lançar Parâmetro"));
    setDescription(QStringLiteral("Selecione os impostos e os percentuais e clique em lançar."));
    runButton->setText(QStringLiteral("&Lançar"));
    for (QWidget* w : std::initializer_list<QWidget*>{irrfBox, csllBox, cofinsBox, pisBox, inssBox, firstMonthBox,
                                                       lastMonthBox, runButton})
        w->setVisible(true);
}

void TsysDlgParametro_geral::setRemovalMode()
{
    // Borrows the launch layout, which makes the ticks, months and button visible, and then
    // overrides the mode and texts. The call must stay first, or it would set the mode back to
    // launching.
    setPostingMode();
    mode_ = Mode::Remove;
    setWindowTitle(QStringLiteral("Excluir impostos"));
    setHeading(QStringLiteral("Excluir lançamento de retenções"));
    setDescription(QStringLiteral("Selecione os impostos e os percentuais e clique em excluir."));
    runButton->setText(QStringLiteral("&Excluir"));
    // Removal goes by tax and period alone, so the percentages are shown but cannot be edited.
    for (QLineEdit* e : {irrfEdit, csllEdit, cofinsEdit, pisEdit, inssEdit, imobilizadoEdit}) e->setEnabled(false);
}

WithholdingTaxes TsysDlgParametro_geral::taxes() const
{
    WithholdingTaxes t;
    t.irrf = irrfBox->isChecked();
    t.csll = csllBox->isChecked();
    t.cofins = cofinsBox->isChecked();
    t.pis = pisBox->isChecked();
    t.inss = inssBox->isChecked();
    return t;
}

WithholdingRates TsysDlgParametro_geral::rates() const
{
    WithholdingRates r;
    r.irrf = rateOf(irrfEdit);
    r.csll = rateOf(csllEdit);
    r.cofins = rateOf(cofinsEdit);
    r.pis = rateOf(pisEdit);
    r.inss = rateOf(inssEdit);
    r.imobilizado = imobilizadoEdit->text().trimmed().toInt();
    return r;
}

void TsysDlgParametro_geral::run()
{
    const int first = firstMonthBox->currentIndex() + 1;
    const int last = lastMonthBox->currentIndex() + 1;
    // Checking before the progress dialog exists turns a wrong choice into a plain warning; the
    // model would throw for the same choice.
    const QString message = model_.check(taxes(), first, last);
    if (!message.isEmpty()) {
        core::ShowWarningMessage(message);
        return;
    }
    const bool launching = mode_ != Mode::Remove;
    QProgressDialog progress(launching ? QStringLiteral("Aguarde, atualizando...") : QStringLiteral("Aguarde, excluindo..."),
                             QStringLiteral("&Cancelar"), 0, 100, this);
    progress.setWindowModality(Qt::WindowModal);
    // A launch counts through two passes, removal and adding. Without these two settings the
    // dialog would reset and hide itself on reaching its maximum.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    progress.setMinimumDuration(0);
    // The close button asks before the run stops.
    bool stop = false;
    // By default the signal also runs the dialog's own cancel(), which would hide it before the
    // question is answered. Now a click only asks, and a yes sets stop, which the next progress
    // call returns as false.
    progress.disconnect(SIGNAL(canceled()));
    connect(&progress, &QProgressDialog::canceled, &progress, [&] {
        if (core::ConfirmYesNo(QStringLiteral("Deseja cancelar a operação?"))) stop = true;
    });
    // The bar and the events every few lines: a year of a large branch has
    // tens of thousands of them.
    const RunProgress tellProgress = [&](int done, int total) {
        // With 130 lines the bar moves at 0, 64, 128 and 130. Handling events here is also what
        // lets the cancel button react, as the work runs on the window's own thread.
        if (done % 64 == 0 || done == total) {
            // A maximum of 0 would turn the bar into a busy indicator, so an empty period uses 1.
            progress.setMaximum(std::max(total, 1));
            progress.setValue(done);
            QCoreApplication::processEvents();
        }
        return !stop;
    };
    try {
        if (launching)
            model_.launch(taxes(), rates(), first, last, tellProgress);
        else
            model_.remove(taxes(), first, last, tellProgress);
    } catch (const OperationCancelled& e) {
        // A cancelled launch ends without a message, a cancelled removal with this one; neither
        // reaches the success text below.
        if (!launching)
            core::ShowErrorMessage(QStringLiteral("Ocorreu erro ao atualizar!\r") + QString::fromUtf8(e.what()));
        return;
    } catch (const std::exception& e) {
        core::ShowErrorMessage(QStringLiteral("Ocorreu erro ao atualizar!\r") + QString::fromUtf8(e.what()));
        return;
    }
    core::ShowInfoMessage(launching ? QStringLiteral("Lançamentos atualizados!!!") : QStringLiteral("Lançamentos excluídos!!!"));
}

void TsysDlgParametro_geral::done(int result)
{
    // Both accepting and rejecting a dialog pass through done, so edited percentages are saved
    // however the window is closed, launched or not. Removal mode skips this, its fields being
    // disabled. Comparing with loaded_ avoids a write when nothing was changed.
    if (mode_ != Mode::Remove) {
        const WithholdingRates r = rates();
        const bool changed = r.irrf != loaded_.irrf || r.csll != loaded_.csll || r.cofins != loaded_.cofins ||
                             r.pis != loaded_.pis || r.inss != loaded_.inss || r.imobilizado != loaded_.imobilizado;
        if (changed) {
            try {
                model_.saveRates(r);
                loaded_ = r;
            } catch (const std::exception& e) {
                core::ShowErrorMessage(QStringLiteral("Ocorreu um erro ao gravar os percentuais dos impostos!\n") +
                                       QString::fromUtf8(e.what()));
                // Returning without the base call keeps the window open, so the typed percentages
                // are not lost when the save fails.
                return;
            }
        }
    }
    FormDialog::done(result);
}

}  // namespace fiscal::movements
