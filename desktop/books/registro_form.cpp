/*
 * Supplies the common base of the book forms: it builds the month and type controls, binds the
 * company, parameter and month data sets to the report, and turns database rows into template
 * rows. The controls are copied into registro_ by leControles, which must happen before the rules
 * compute anything from the period. Template printing goes through PrepareReport, while text
 * printing goes through PrintTextMode to one of two virtual layouts. After printing, AfterPrint
 * stores the page numbering if it had been loaded.
 */
#include "books/registro_form.h"

#include "dialogs/day_date_edit.h"
#include "report/report_format.h"
#include "settings/sys_control.h"
#include "utils/sys_format.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace fiscal::books {

namespace {

// Hands the new list back through combo; mes counts from 1, so month 1 selects position 0.
QGroupBox* grupoMes(const QString& titulo, QComboBox*& combo, int mes, QWidget* parent)
{
    auto* grupo = new QGroupBox(titulo, parent);
    auto* l = new QHBoxLayout(grupo);
    combo = new QComboBox(grupo);
    combo->addItems(core::MonthCaptions());
    combo->setCurrentIndex(mes - 1);
    l->addWidget(combo);
    return grupo;
}

// Converts by the stored type, so that templates receive real dates and numbers. Decimals go
// through moneyValue rather than a double, and null becomes an invalid QVariant.
QVariant variante(const db::Value& v)
{
    using T = db::Value::Type;
    switch (v.type()) {
    case T::Null: return {};
    case T::Integer: return QVariant::fromValue<qlonglong>(v.toInt64());
    case T::Decimal: return report::moneyValue(v.toCurrency());
    case T::Double: return v.toDouble();
    case T::Date: return v.toDate();
    case T::Timestamp: return v.toDateTime();
    case T::Boolean: return v.toBool();
    default: return v.toString();
    }
}

// A database row as a one-row data set of the template.
void umaLinha(report::DataSet& ds, const db::Row& r)
{
    // The columns are set even when the row is empty, so the template still finds its fields; the
    // line itself is then left out.
    ds.setColumns(r.names());
    QVariantList valores;
    for (int i = 0; i < r.size(); ++i) valores.push_back(variante(r.at(i)));
    if (!r.isEmpty()) ds.append(valores);
}

}  // namespace

QGroupBox* GrupoPeriodo(QWidget* parent, QDateEdit*& inicial, QDateEdit*& final)
{
    auto* grupo = new QGroupBox(QStringLiteral("Período"), parent);
    auto* linha = new QHBoxLayout(grupo);
    for (QDateEdit** d : {&inicial, &final}) {
        *d = new core::TDayDateEdit(grupo);
        (*d)->setCalendarPopup(true);
    }
    inicial->setObjectName(QStringLiteral("per_Inicial"));
    final->setObjectName(QStringLiteral("per_Final"));
    linha->addWidget(inicial);
    linha->addWidget(new QLabel(QStringLiteral("à"), grupo));
    linha->addWidget(final);
    return grupo;
}

void PreencheDataSet(report::DataSet& ds, const QStringList& colunas, const std::vector<db::Row>& linhas)
{
    ds.setColumns(colunas);
    for (const db::Row& r : linhas) {
        QVariantList valores;
        // A column that the row lacks becomes an empty value, which keeps the remaining values
        // under their own columns.
        for (const QString& c : colunas) valores.push_back(r.contains(c) ? variante(r.value(c)) : QVariant());
        ds.append(valores);
    }
}

TRpt_RegistroForm::TRpt_RegistroForm(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                                     QWidget* parent)
    : TsysFormReport(settings, parent), registro_(settings, fiscal)
{
    auto* root = new QHBoxLayout(body());
    // registro_ is built in the initialiser list, so its months are available here as the starting
    // selection.
    def_GroupBoxMes = grupoMes(QStringLiteral("Mês"), def_cboMes, registro_.mes, body());
    def_GroupBoxMesFinal = grupoMes(QStringLiteral("Mês final"), def_cboMesFinal, registro_.mesFinal, body());
    def_GroupBoxMesFinal->setVisible(false);
    rgTipoRel = new QGroupBox(QStringLiteral("Tipo"), body());
    auto* tipos = new QVBoxLayout(rgTipoRel);
    // The buttons get ids 0 and 1 in the order of the captions; PrintTextMode chooses the layout
    // by these ids, so reordering the captions would swap the layouts.
    rgTipoRelItens = new QButtonGroup(rgTipoRel);
    int i = 0;
    for (const QString& t : {QStringLiteral("Sintético"), QStringLiteral("Analítico")}) {
        auto* b = new QRadioButton(t, rgTipoRel);
        rgTipoRelItens->addButton(b, i++);
        tipos->addWidget(b);
    }
    rgTipoRelItens->button(0)->setChecked(true);
    root->addWidget(def_GroupBoxMes, 0, Qt::AlignTop);
    root->addWidget(def_GroupBoxMesFinal, 0, Qt::AlignTop);
    root->addWidget(rgTipoRel, 0, Qt::AlignTop);
    root->addStretch();
    // The row keeps its own height at the top of the page, and the month
    // lists and the kind their boxes' own height beside a taller neighbour
    // (the ICMS book's observation): not boxes as tall as the page.
    root->setAlignment(Qt::AlignTop);

    // 89 lines by 140 columns; a book with another layout changes it through SetTamanhoPagina.
    def_TextPrint.setPageSize(89, 140);
    def_TextPrint.setLinesPerInch(8);
    bindReport();
    SetReport(&report_);
}

TRpt_RegistroForm::~TRpt_RegistroForm() = default;

void TRpt_RegistroForm::bindReport()
{
    // Bound by address: the data sets are members and are filled on each PrepareReport without
    // being bound again.
    report_.setDataSet(QStringLiteral("def_plEmpresa"), &def_plEmpresa);
    report_.setDataSet(QStringLiteral("def_plParamEmpresa"), &def_plParamEmpresa);
    report_.setDataSet(QStringLiteral("def_plmemRegistro"), &def_plmemRegistro);
    report_.setVariable(QStringLiteral("ppVarFolhaCalc"),
                        [this](report::LayoutContext& c) { return QVariant(registro_.ppVarFolhaCalc(c.page)); });
    report_.setVariable(QStringLiteral("ppVarFolhaGetText"),
                        [this](report::LayoutContext& c) { return QVariant(registro_.ppVarFolhaGetText(c.page)); });
    report_.setVariable(QStringLiteral("ppVarLivroCalc"),
                        [this](report::LayoutContext&) { return QVariant(registro_.ppVarLivroCalc()); });
    report_.setVariable(QStringLiteral("ExercicioOnCalc"),
                        [this](report::LayoutContext&) { return QVariant(registro_.ExercicioOnCalc()); });
    // Printing from the preview runs the virtual AfterPrint too, so the numbering is also stored
    // on that path.
    report_.setAfterPreviewPrint([this] { AfterPrint(); });
}

void TRpt_RegistroForm::leControles()
{
    // List positions count from 0 and the rules' months from 1, so the first entry becomes month
    // 1.
    registro_.mes = def_cboMes->currentIndex() + 1;
    registro_.mesFinal = def_cboMesFinal->currentIndex() + 1;
    // isHidden() tells whether the group itself was hidden; isVisible() would also be false while
    // the window is not yet shown, and would lose the final month.
    registro_.mesFinalVisivel = !def_GroupBoxMesFinal->isHidden();
    // An empty list has position -1, which is taken as the first period. Without a period list the
    // rules keep their own value.
    if (ComboPeriodo) registro_.periodoSelecionado = std::max(ComboPeriodo->currentIndex(), 0);
}

void TRpt_RegistroForm::PrepareReport()
{
    // The rules compute the dates from these values, and the data sets below copy what the rules
    // loaded, so the three steps cannot change places.
    leControles();
    registro_.PrepareReport();
    umaLinha(def_plEmpresa, registro_.def_qryFilial);
    umaLinha(def_plParamEmpresa, registro_.def_qryParamEmpresa);
    // One row per month held by the rules, with both dates passed as date-times at the start of
    // the day.
    def_plmemRegistro.setColumns({QStringLiteral("DT_INICIAL"), QStringLiteral("DT_FINAL")});
    for (const MesRegistro& m : registro_.def_memRegistro)
        def_plmemRegistro.append({QVariant(m.DT_INICIAL.startOfDay()), QVariant(m.DT_FINAL.startOfDay())});
    // In text mode the data is still prepared, but the template step of the base class is skipped.
    if (!textMode()) TsysFormReport::PrepareReport();
}

void TRpt_RegistroForm::AfterPrint()
{
    TsysFormReport::AfterPrint();
    if (registro_.NumeracaoCarregada) registro_.GravaNumeracao();
}

void TRpt_RegistroForm::PrintTextMode()
{
    TsysFormReport::PrintTextMode();
    // The lists are read again here, so the layout works with the current choice. If no type is
    // checked the id is -1 and neither layout runs.
    leControles();
    if (rgTipoRelItens->checkedId() == 0) PrintTextSynthetic();
    else if (rgTipoRelItens->checkedId() == 1) PrintTextAnalytic();
}

void TRpt_RegistroForm::SetTamanhoPagina(int linhas, int colunas)
{
    def_TextPrint.setPageSize(linhas, colunas);
}

void TRpt_RegistroForm::CarregaPeriodos(QComboBox* combo)
{
    // The rules need the current month to list its periods. The new list is kept only afterwards,
    // so this first read does not take a position from it before it is filled.
    leControles();
    ComboPeriodo = combo;
    const Periodos p = registro_.CarregaPeriodos();
    combo->clear();
    // Disabled while it is refilled; the rules decide at the end whether the user may choose.
    combo->setEnabled(false);
    combo->addItems(p.itens);
    combo->setCurrentIndex(p.selecionado);
    combo->setEnabled(p.habilitado);
}

void TRpt_RegistroForm::CarregaNumeracao(const QString& tipoLivro)
{
    // The months are passed on first so that the numbering is loaded with the form's current
    // choice.
    leControles();
    registro_.CarregaNumeracao(tipoLivro);
}

}  // namespace fiscal::books
