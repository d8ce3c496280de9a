/*
 * Keeps a year as a tree of months, taxes and sub-periods and assesses it by running each
 * sub-period's formula as a script. Selecting a node builds its month from the branch's regime,
 * loads the stored figures and puts a formula in the editor. Apurar walks the selected part of the
 * tree; for each sub-period ExecutaFormula prepares the month if needed, runs the editor's text
 * and reads the stored state to see whether a result was saved. States are the texts "0", "1" and
 * "2" in the data layer, mirrored as images on the nodes. Months are assessed in order, each
 * waiting for the ones before it.
 */
#include "assessment/apuracao.h"

#include "script/program.h"

#include <QRegularExpression>

namespace fiscal::assessment {

namespace {

QString subCaption(const QString& kind, int i, int month)
{
    if (kind == "D") return QStringLiteral("%1º Decêndio").arg(i);
    if (kind == "Q") return QStringLiteral("%1º Quinzena").arg(i);
    // Quarterly taxes are built in months 3, 6, 9 and 12 alone, so the division is exact: month 6
    // gives quarter 2.
    if (kind == "T") return QStringLiteral("%1º Trimestre").arg(month / 3);
    return QStringLiteral("Mensal");
}

QString taxCaption(const RegimeTax& t)
{
    QString pattern;
    if (t.periodo == "D") pattern = QStringLiteral("%1 - Decendial (%2)");
    else if (t.periodo == "M") pattern = QStringLiteral("%1 - Mensal (%2)");
    else if (t.periodo == "Q") pattern = QStringLiteral("%1 - Quinzenal (%2)");
    else if (t.periodo == "T") pattern = QStringLiteral("%1 - Trimestral (%2)");
    else pattern = QStringLiteral("%1 (%2)");
    // The two-argument form of arg fills both places in one pass, so a "%2" inside a tax title
    // would not be replaced by the date.
    return pattern.arg(t.titulo, t.vigora.toString(QStringLiteral("dd/MM/yyyy")));
}

// Turns a stored state into the node's image number. An empty or unknown state counts as not
// assessed.
int imageOf(const QString& state)
{
    if (state == "1") return 1;
    if (state == "2") return 2;
    return 0;
}

const QString kSelecioneMes = QStringLiteral("Selecione um mês na lista de meses !");

}  // namespace

// January is at index 0, so callers holding a month from 1 to 12 subtract one.
const QStringList& TDlgApuracao::monthCaptions()
{
    static const QStringList names = {"janeiro", "fevereiro", "março",    "abril",   "maio",     "junho",
                                      "julho",   "agosto",    "setembro", "outubro", "novembro", "dezembro"};
    return names;
}

TDlgApuracao::TDlgApuracao(AssessmentData& data, Context context) : data_(data), ctx_(context)
{
    for (int m = 1; m <= 12; ++m) month(m).caption = monthCaptions()[m - 1];
    // By default the editor is a plain string in this object. A window can put its own functions
    // in these two hooks, and the runs then read and write its editor.
    editorText = [this] { return plainEditor_; };
    setEditorText = [this](const QString& t) { plainEditor_ = t; };
    // No month is built yet, so this first pass takes the images from the stored month states
    // alone.
    AtualizaSituacao();
    RegistraFuncoes();
}

TDlgApuracao::~TDlgApuracao() = default;

// Finds the record behind a reference, or null when it is no sub-period or its tax or part is out
// of range. The month is not checked here and must be valid. Sub-periods are held by pointer, so
// the address stays good when the vectors around them move their elements.
SubPeriodNode* TDlgApuracao::subNode(const NodeRef& ref)
{
    if (ref.kind != NodeRef::Sub) return nullptr;
    MonthNode& mn = month(ref.month);
    if (ref.tax < 0 || ref.tax >= int(mn.taxes.size())) return nullptr;
    TaxNode& t = mn.taxes[ref.tax];
    if (ref.sub < 0 || ref.sub >= int(t.subs.size())) return nullptr;
    return t.subs[ref.sub].get();
}

// Gives 0 when nothing or the whole year is selected, which callers treat as no month chosen.
int TDlgApuracao::MesSelecionado() const
{
    return selected_.kind == NodeRef::Month || selected_.kind == NodeRef::Tax || selected_.kind == NodeRef::Sub
               ? selected_.month
               : 0;
}

// Adds the month's taxes with one record for each sub-period: three for "D", two for "Q", one for
// "M" and "T". The regime is the one in force on the first day, while its taxes are asked for as
// of the last day. The figures stay unloaded until CarregaValoresImposto.
void TDlgApuracao::CarregaImpostosMes(int m)
{
    MonthNode& mn = month(m);
    const QDate first = firstDay(m);
    const QDate last(ctx_.year, m, first.daysInMonth());
    regime_ = data_.RegimeFilial(ctx_.company, ctx_.branch, first);
    for (const RegimeTax& t : data_.ImpostosRegime(regime_, last)) {
        bool already = false;
        // A tax already in the month is skipped, so a repeated entry adds nothing and the first
        // one met is kept.
        for (const TaxNode& n : mn.taxes) already = already || n.idImposto == t.idImposto;
        if (already) continue;
        // A quarterly tax appears in the quarter's last month only: it is skipped in months 4 and
        // 5 and added in 6.
        if (t.periodo == "T" && m % 3 != 0) continue;
        TaxNode node;
        node.caption = taxCaption(t);
        node.title = t.titulo;
        node.idImposto = t.idImposto;
        // An unknown period kind leaves the count at 0. The tax then has no sub-periods, and a run
        // reports it through noteUnassessed.
        int count = 0;
        if (t.periodo == "D") count = 3;
        else if (t.periodo == "Q") count = 2;
        else if (t.periodo == "M" || t.periodo == "T") count = 1;
        for (int i = 1; i <= count; ++i) {
            auto s = std::make_unique<SubPeriodNode>();
            s->caption = subCaption(t.periodo, i, m);
            TApuracao& r = s->rec;
            r.Id_Imposto = t.idImposto;
            r.Nome_Imposto = t.titulo;
            r.Tipo_Imposto = t.tipo;
            r.Tipo_Periodo = t.periodo;
            // The quarter's number for "T", otherwise the part within the month: September gives
            // "3", the second ten days give "2". This text is part of the key of every stored
            // state and balance.
            r.Periodo = t.periodo == "T" ? QString::number(m / 3) : QString::number(i);
            r.Vigora = t.vigora;
            r.Id_Tabela = t.idTabela;
            r.Id_Tabela2 = t.idTabela2;
            r.Id_Tabela_Fator = t.idTabelaFator;
            r.formula = t.formula;
            s->image = imageOf(data_.GetSituacaoImposto(ctx_.company, ctx_.branch, r.Id_Imposto, r.Periodo, first));
            node.subs.push_back(std::move(s));
        }
        mn.taxes.push_back(std::move(node));
    }
    mn.built = true;
}

// Fills the records of one tax from the data layer, overwriting what they held, including an
// opening balance carried from an earlier part. The caller must make sure that the month is built
// and the index is valid.
void TDlgApuracao::CarregaValoresImposto(int m, int tax)
{
    const QDate first = firstDay(m);
    for (auto& s : month(m).taxes[tax].subs) {
        TApuracao& r = s->rec;
        const core::SaldoImpostoResult saldo =
            data_.SaldoImposto(ctx_.company, ctx_.branch, r.Id_Imposto, first, r.Tipo_Periodo, r.Periodo);
        r.Valor = saldo.valor;
        r.Valor_Sd_Anterior = saldo.saldoAnterior;
        r.Valor_Sd_Credor = saldo.saldo;
        for (int mv = 0; mv < 3; ++mv) {
            const core::MovementTotals t =
                data_.TotalApuracao(ctx_.company, ctx_.branch, false, mv, r.Periodo, first, r.Id_Imposto);
            r.contabil[mv] = t.contabil;
            r.base[mv] = t.base;
            r.imposto[mv] = t.imposto;
            r.isentas[mv] = t.isentas;
            r.outras[mv] = t.outras;
        }
        const core::OutroDebCreTotals o =
            data_.TotalOutroDebCre(ctx_.company, ctx_.branch, r.Id_Imposto, first, r.Periodo);
        r.outrosCreDeb = {o.estornoDebito, o.outroDebito, Currency()};
        r.estornos = {o.outroCredito, o.estornoCredito, Currency()};
        // Marks the figures as loaded. loadTaxIfNeeded looks at this flag on the first part alone,
        // as all parts of a tax are loaded together.
        r.SaldoAtualizado = true;
    }
}

void TDlgApuracao::loadTaxIfNeeded(int m, int tax)
{
    TaxNode& t = month(m).taxes[tax];
    if (!t.subs.empty() && !t.subs.front()->rec.SaldoAtualizado) CarregaValoresImposto(m, tax);
}

// Makes a node current, building and loading whatever it needs. A month loads all its taxes but
// leaves current_ and the editor alone; a tax shows its first sub-period's formula, and a
// sub-period its own.
void TDlgApuracao::Select(const NodeRef& ref)
{
    selected_ = ref;
    // During a run the selection is just recorded. Loading here would overwrite balances carried
    // between parts, and the editor belongs to the run.
    if (running_) return;
    if (ref.kind == NodeRef::None || ref.kind == NodeRef::Root) return;
    const int m = ref.month;
    if (ref.kind == NodeRef::Month) {
        regime_ = data_.RegimeFilial(ctx_.company, ctx_.branch, firstDay(m));
        regimeDescricao_ = data_.RegimeDescricao(regime_);
        if (!month(m).built) CarregaImpostosMes(m);
        for (int t = 0; t < int(month(m).taxes.size()); ++t) loadTaxIfNeeded(m, t);
        return;
    }
    if (!month(m).built) CarregaImpostosMes(m);
    if (ref.tax < 0 || ref.tax >= int(month(m).taxes.size())) return;
    loadTaxIfNeeded(m, ref.tax);
    TaxNode& t = month(m).taxes[ref.tax];
    // A part that is out of range stops here, before subNode is dereferenced below.
    if (ref.kind == NodeRef::Sub && !subNode(ref)) return;
    if (t.subs.empty()) return;
    TApuracao& r = ref.kind == NodeRef::Sub ? subNode(ref)->rec : t.subs.front()->rec;
    current_ = &r;
    setEditorText(r.formula);
}

// Moves the selection for the run and tells the listener, without the loading and the editor
// change that Select would do.
void TDlgApuracao::selectByRun(const NodeRef& ref)
{
    selected_ = ref;
    if (onSelect) onSelect(ref);
}

// Recalculates the selected month's figures and puts all its sub-periods back to unassessed.
// Unless forced, a month already prepared is left alone, so that running a later part does not
// wipe the states and carried balances of the parts before it.
void TDlgApuracao::PreparaMes(bool force, bool refresh)
{
    const int m = MesSelecionado();
    if (m == 0) throw AssessmentError(kSelecioneMes);
    MonthNode& mn = month(m);
    if (!force && mn.prepared) return;
    const QDate first = firstDay(m);
    data_.CalculaApuracao(ctx_.company, ctx_.branch, first);
    // The month goes to "1" as its figures are new; "2" follows only once monthComplete holds.
    data_.SetSituacaoApuracao(ctx_.company, ctx_.branch, first, QStringLiteral("1"));
    if (!mn.built) CarregaImpostosMes(m);
    // The month's figures are new: whatever its sub-periods stored before
    // has to be assessed again before the month can count as assessed.
    for (TaxNode& t : mn.taxes)
        for (auto& s : t.subs) {
            data_.SetSituacaoImposto(ctx_.company, ctx_.branch, s->rec.Id_Imposto, first, s->rec.Periodo,
                                     QStringLiteral("0"));
            s->image = 0;
        }
    for (int t = 0; t < int(mn.taxes.size()); ++t)
        if (!mn.taxes[t].subs.empty()) CarregaValoresImposto(m, t);
    mn.prepared = true;
    if (refresh) {
        const NodeRef keep = selected_;
        Select(keep);
        data_.SituacaoParcelas(ctx_.company, ctx_.branch, first, QStringLiteral("N"));
    }
}

// Runs the editor's text for the selected sub-period, so callers select the part and set the text
// first. Preparing the month comes before the script, as it resets the states that the script's
// result is judged by.
void TDlgApuracao::ExecutaFormula()
{
    SubPeriodNode* node = subNode(selected_);
    if (!node) throw AssessmentError(kSelecioneMes);
    current_ = &node->rec;
    PreparaMes(false, false);
    const QDate first = firstDay(selected_.month);
    try {
        script::Program program = script::Program::compile(*host_, editorText());
        program.run();
    } catch (...) {
        // A script that fails to compile or run puts the sub-period back to "0", in the store and
        // on the node, before the error goes on to the caller.
        data_.SetSituacaoImposto(ctx_.company, ctx_.branch, current_->Id_Imposto, first, current_->Periodo,
                                 QStringLiteral("0"));
        node->image = 0;
        throw;
    }
    TaxNode& tax = month(selected_.month).taxes[selected_.tax];
    // A formula that ran without storing its result leaves the tax
    // unassessed: the run says so instead of reporting success.
    if (data_.GetSituacaoImposto(ctx_.company, ctx_.branch, current_->Id_Imposto, current_->Periodo, first) ==
        QStringLiteral("2"))
        ++assessed_;
    else
        noteUnassessed(selected_.month, tax, node, editorText());
    // Within a month split in ten-day parts, the credit balance left by one part opens the next:
    // if part 1 ends with a credit of 50, part 2 starts with a previous balance of 50. Part 3 has
    // no later part to receive it.
    if (current_->Tipo_Periodo == "D" && (current_->Periodo == "1" || current_->Periodo == "2") &&
        selected_.sub + 1 < int(tax.subs.size()))
        tax.subs[selected_.sub + 1]->rec.Valor_Sd_Anterior = current_->Valor_Sd_Credor;
}

// Adds one line to the run's list of what stayed unassessed, with the reason. A null part means
// that the tax has no sub-period at all. The part's caption is added only when the tax has
// several, as in "... - 2º Decêndio (05/2024): ...".
void TDlgApuracao::noteUnassessed(int m, const TaxNode& tax, const SubPeriodNode* part, const QString& formula)
{
    const QString period = firstDay(m).toString(QStringLiteral("MM/yyyy"));
    QString what = tax.title.trimmed();
    if (part && tax.subs.size() > 1) what += QStringLiteral(" - ") + part->caption;
    QString why;
    if (!part)
        why = QStringLiteral("sem período de apuração no regime");
    else if (formula.trimmed().isEmpty())
        why = QStringLiteral("sem fórmula cadastrada no regime");
    else
        why = QStringLiteral("a fórmula não gravou o resultado (Apuracao.Gravar)");
    unassessed_ << QStringLiteral("%1 (%2): %3").arg(what, period, why);
}

// Runs every sub-period of a built month in order, and marks the month as assessed if all of them
// stored a result.
void TDlgApuracao::runMonth(int m)
{
    MonthNode& mn = month(m);
    for (int t = 0; t < int(mn.taxes.size()); ++t) {
        mn.taxes[t].expanded = true;
        if (mn.taxes[t].subs.empty()) noteUnassessed(m, mn.taxes[t], nullptr, QString());
        // Loaded once per tax, before its first part: loading again before a
        // later part would undo the carry of the part before it.
        if (!mn.taxes[t].subs.empty()) CarregaValoresImposto(m, t);
        for (int s = 0; s < int(mn.taxes[t].subs.size()); ++s) {
            selectByRun(NodeRef::ofSub(m, t, s));
            // ExecutaFormula compiles the editor's text and not the record's, so each formula has
            // to be put there first.
            setEditorText(mn.taxes[t].subs[s]->rec.formula);
            ExecutaFormula();
        }
    }
    const QDate first = firstDay(m);
    data_.SituacaoParcelas(ctx_.company, ctx_.branch, first, QStringLiteral("S"));
    if (monthComplete(m)) {
        data_.SetSituacaoApuracao(ctx_.company, ctx_.branch, first, QStringLiteral("2"));
        mn.image = 2;
    }
}

// Runs the selected sub-period, tax, month or year and returns the message for the user. Except
// for the whole year, which goes through the months in order itself, it refuses to start while an
// earlier month is not at image 2.
QString TDlgApuracao::Apurar()
{
    const NodeRef start = selected_;
    if (start.kind == NodeRef::None) throw AssessmentError(kSelecioneMes);
    if (start.kind != NodeRef::Root)
        for (int m = 1; m < start.month; ++m)
            if (month(m).image != 2) throw AssessmentError(QStringLiteral("Os meses anteriores devem ser apurados !"));
    running_ = true;
    unassessed_.clear();
    assessed_ = 0;
    // Restores the selection and images however the run ends. running_ is cleared first, or Select
    // would merely record the node. Errors from Select and AtualizaSituacao are swallowed, since
    // an exception leaving a destructor would end the program.
    struct Finally {
        TDlgApuracao* self;
        NodeRef start;
        ~Finally()
        {
            self->running_ = false;
            // After a whole-year run December is shown, the last month assessed.
            const NodeRef again = start.kind == NodeRef::Root ? NodeRef::ofMonth(12) : start;
            if (again.kind == NodeRef::Sub) {
                // The editor keeps what ran (an opened file, an edited text).
                const QString text = self->editorText();
                try { self->Select(again); } catch (...) {}
                self->setEditorText(text);
            } else {
                try { self->Select(again); } catch (...) {}
            }
            if (self->onSelect) self->onSelect(again);
            try { self->AtualizaSituacao(); } catch (...) {}
        }
    } finally{this, start};

    const int m = start.month;
    // The position is checked before the switch indexes the month's taxes. A bad sub-period is
    // caught later, by subNode inside ExecutaFormula.
    if ((start.kind == NodeRef::Tax || start.kind == NodeRef::Sub) &&
        (start.tax < 0 || start.tax >= int(month(m).taxes.size())))
        throw AssessmentError(kSelecioneMes);
    switch (start.kind) {
    case NodeRef::Sub:
        loadTaxIfNeeded(m, start.tax);
        // A single sub-period runs whatever the editor holds, which may differ from the formula of
        // the regime.
        ExecutaFormula();
        break;
    case NodeRef::Tax: {
        TaxNode& t = month(m).taxes[start.tax];
        t.expanded = true;
        if (t.subs.empty()) noteUnassessed(m, t, nullptr, QString());
        for (int s = 0; s < int(t.subs.size()); ++s) {
            selectByRun(NodeRef::ofSub(m, start.tax, s));
            setEditorText(t.subs[s]->rec.formula);
            ExecutaFormula();
        }
        break;
    }
    case NodeRef::Month:
        if (!month(m).built) CarregaImpostosMes(m);
        month(m).expanded = true;
        runMonth(m);
        break;
    case NodeRef::Root:
        for (int mm = 1; mm <= 12; ++mm) {
            selectByRun(NodeRef::ofMonth(mm));
            month(mm).expanded = true;
            if (!month(mm).built) CarregaImpostosMes(mm);
            // Clearing the flag makes the month's first formula recalculate the figures, even for
            // a month prepared earlier.
            month(mm).prepared = false;
            runMonth(mm);
        }
        break;
    default:
        break;
    }
    selected_ = start;
    // ApurarComAnteriores recognises this sentence at the start of the text and cuts it off, so
    // the wording has to stay the same in both places.
    if (unassessed_.isEmpty()) return QStringLiteral("Imposto(s) apurado(s) com sucesso !");
    const QString head = assessed_ > 0 ? QStringLiteral("Imposto(s) apurado(s) com sucesso !\n\n"
                                                        "Imposto(s) não apurado(s):")
                                       : QStringLiteral("Nenhum imposto foi apurado:");
    return head + QStringLiteral("\n- ") + unassessed_.join(QStringLiteral("\n- "));
}

// Lists the months to run before the selected one: from the first that is not assessed up to the
// one just before the selection, including assessed months in between. With June selected and only
// March and May open, it gives 3, 4 and 5.
std::vector<int> TDlgApuracao::MesesAnterioresPendentes() const
{
    std::vector<int> pending;
    if (selected_.kind == NodeRef::None || selected_.kind == NodeRef::Root) return pending;
    int first = 0;
    for (int m = 1; m < selected_.month && first == 0; ++m)
        if (month(m).image != 2) first = m;
    if (first > 0)
        for (int m = first; m < selected_.month; ++m) pending.push_back(m);
    return pending;
}

// Assesses the pending earlier months one by one and then the original selection. It stops at the
// first month that does not reach image 2, which also keeps the earlier-months check in Apurar
// satisfied for the next one.
QString TDlgApuracao::ApurarComAnteriores(const std::function<bool(int, int, int)>& progress)
{
    const NodeRef start = selected_;
    // A sub-period runs the editor's text, which the earlier months replace.
    const QString startText = editorText();
    const std::vector<int> pending = MesesAnterioresPendentes();
    // The selected node counts as one more step. With May selected and March and April pending,
    // progress gets (3, 0, 3), (4, 1, 3) and (5, 2, 3); a false answer stops before that step
    // runs.
    const int steps = int(pending.size()) + 1;
    const QString success = QStringLiteral("Imposto(s) apurado(s) com sucesso !");
    const auto backToStart = [&] {
        Select(start);
        if (start.kind == NodeRef::Sub) setEditorText(startText);
    };
    QStringList notes;
    for (int i = 0; i < int(pending.size()); ++i) {
        const int m = pending[i];
        const QString name = monthCaptions()[m - 1];
        if (progress && !progress(m, i, steps)) {
            backToStart();
            throw AssessmentError(QStringLiteral("Apuração interrompida em %1.").arg(name));
        }
        Select(NodeRef::ofMonth(m));
        QString text;
        try {
            text = Apurar();
        } catch (...) {
            backToStart();
            throw;
        }
        // What ran without storing a result, as the run of one month tells it.
        QString rest = text.startsWith(success) ? text.mid(success.size()).trimmed() : text;
        // A month can end without error or notes and still not be assessed: one without
        // sub-periods has nothing to run, and monthComplete does not accept it. The empty text is
        // then replaced by a reason.
        if (month(m).image != 2) {
            backToStart();
            if (rest.isEmpty()) rest = QStringLiteral("o regime da filial não tem imposto neste mês; "
                                                        "inclua-os em Cadastro → \"Regime Tributário\".");
            throw AssessmentError(
                QStringLiteral("O mês de %1 não ficou apurado, e os meses seguintes esperam por ele:\n%2").arg(name, rest));
        }
        if (!rest.isEmpty()) notes << name + QStringLiteral(": ") + rest;
    }
    if (progress && !progress(start.month, steps - 1, steps)) {
        backToStart();
        throw AssessmentError(QStringLiteral("Apuração interrompida em %1.").arg(monthCaptions()[start.month - 1]));
    }
    // The earlier runs changed the selection and the editor, so both are put back before the node
    // the user chose is run.
    backToStart();
    const QString last = Apurar();
    return notes.isEmpty() ? last : last + QStringLiteral("\n\n") + notes.join(QStringLiteral("\n"));
}

void TDlgApuracao::Atualizar()
{
    // Forces a recalculation even if the month is prepared, and throws when no month is selected.
    // The images are read again afterwards, as the month's states have changed.
    PreparaMes(true, true);
    AtualizaSituacao();
}

// Holds when each sub-period is at state "2" and also has a stored assessment; the state alone is
// not enough. A month without sub-periods is not complete.
bool TDlgApuracao::monthComplete(int m)
{
    const QDate first = firstDay(m);
    int subs = 0;
    for (const TaxNode& t : month(m).taxes)
        for (const auto& s : t.subs) {
            ++subs;
            const TApuracao& r = s->rec;
            if (data_.GetSituacaoImposto(ctx_.company, ctx_.branch, r.Id_Imposto, r.Periodo, first) != "2" ||
                !data_.ExisteApuracao(ctx_.company, ctx_.branch, r.Id_Imposto, first, r.Periodo))
                return false;
        }
    return subs > 0;
}

// Reads the states again and sets the images of sub-periods, months and the year. The year shows 2
// when all twelve months are assessed, 1 when some are assessed or started, and 0 otherwise.
void TDlgApuracao::AtualizaSituacao()
{
    rootImage_ = 0;
    int counted = 0;
    for (int m = 1; m <= 12; ++m) {
        MonthNode& mn = month(m);
        const QDate first = firstDay(m);
        QString state = data_.GetSituacaoApuracao(ctx_.company, ctx_.branch, first);
        for (TaxNode& t : mn.taxes)
            for (auto& s : t.subs)
                s->image = imageOf(
                    data_.GetSituacaoImposto(ctx_.company, ctx_.branch, s->rec.Id_Imposto, s->rec.Periodo, first));
        // A month whose parts are all assessed is raised to "2" in the store too. This needs its
        // taxes in the tree; a month not yet built keeps the stored state.
        if (state != "2" && !mn.taxes.empty() && monthComplete(m)) {
            state = QStringLiteral("2");
            data_.SetSituacaoApuracao(ctx_.company, ctx_.branch, first, state);
        }
        mn.image = imageOf(state);
        if (state == "1") rootImage_ = std::max(rootImage_, 1);
        if (state == "2") ++counted;
        // A state other than "0" or empty means the figures were calculated before, so PreparaMes
        // need not do it again unless forced.
        if (state != "0" && !state.isEmpty()) mn.prepared = true;
    }
    if (counted == 12) rootImage_ = 2;
    else if (counted > 0) rootImage_ = std::max(rootImage_, 1);
}

// Returns the first record that matches by tax type or by tax id, and by period unless that is
// ignored. Only taxes already in the tree are searched: a month not yet built gives null, as does
// a month outside 1 to 12. The record still belongs to the tree.
TApuracao* TDlgApuracao::LocalizaPeriodo(int m, const QString& tipo, int idImposto, const QString& periodo,
                                         bool ignorarPeriodo)
{
    if (m < 1 || m > 12) return nullptr;
    for (TaxNode& t : month(m).taxes)
        for (auto& s : t.subs) {
            TApuracao& r = s->rec;
            if ((r.Tipo_Imposto == tipo || r.Id_Imposto == idImposto) && (ignorarPeriodo || r.Periodo == periodo))
                return &r;
        }
    return nullptr;
}

// Tells whether the text is one statement that begins with the word select. Leading comments and
// one closing semicolon are allowed; an empty text gives false.
bool isSingleSelect(const QString& sql)
{
    QString text = sql.trimmed();
    // Comments at the start would hide the statement's first word.
    while (text.startsWith("/*") || text.startsWith("--")) {
        const int end = text.startsWith("/*") ? text.indexOf("*/") : text.indexOf('\n');
        // A comment that never ends leaves no statement to look at.
        if (end < 0) return false;
        text = text.mid(end + (text.startsWith("/*") ? 2 : 1)).trimmed();
    }
    if (text.endsWith(';')) text.chop(1);
    // A ';' outside quotes would start a second statement.
    QChar quote;
    // Keeps track of the open quote, so "select ';' from t" passes while "select 1; select 2" does
    // not. A doubled quote closes and reopens at once, which leaves the tracking right.
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            return false;
        }
    }
    // The first word ends at a blank or an opening bracket, so "select(1)" also gives "select". A
    // text that starts with a bracket gives an empty word and is refused.
    const QString first = text.section(QRegularExpression(QStringLiteral("[\\s(]")), 0, 0);
    return first.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0;
}

}  // namespace fiscal::assessment
