/*
 * Builds the form on which the user picks a book, its opening and closing dates, an approval text
 * and an accountant, and feeds these to the report template. The constructor fills the widgets
 * from the lists and defaults of termo_, then registers two data sets and the template variables
 * with the report. Nothing typed reaches termo_ until PrepareReport, which reads the widgets, lets
 * termo_ check and load, fills the data sets and only then runs the base's preparation. The
 * variables are callbacks that read termo_ when they are called, so they give the choices of the
 * latest preparation.
 */
#include "books/rpt_termo_form.h"

#include "dialogs/day_date_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace fiscal::books {

namespace {

// A list the user picks from or types into: typing opens the matching
// items.
QComboBox* listaDigitavel(QWidget* parent, const QString& nome)
{
    // The order matters here: Qt gives a combo box its completer when it becomes editable, so
    // completer() would be null before setEditable(true). NoInsert keeps typed text from becoming
    // an item of its own, which would have no key behind it.
    auto* combo = new QComboBox(parent);
    combo->setObjectName(nome);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setMinimumContentsLength(40);
    combo->completer()->setCompletionMode(QCompleter::PopupCompletion);
    // MatchContains finds the typed text anywhere in an item, so "saí" also opens "Registro de
    // Saídas".
    combo->completer()->setFilterMode(Qt::MatchContains);
    combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    return combo;
}

// The key of the item whose text the box shows; 0 when the text is no
// item's.
int chaveMostrada(const QComboBox* combo)
{
    // Blank text counts as no choice, even while an index is still current.
    const QString t = combo->currentText().trimmed();
    if (t.isEmpty()) return 0;
    // The current index can lag behind the text while the user types, so it counts only when its
    // item's text equals what is shown. Otherwise the text is searched, ignoring case: with item 0
    // current and the text of item 2 typed, the key of item 2 is returned. Trying the index first
    // also keeps the picked row when two items share the same text.
    int i = combo->currentIndex();
    if (i < 0 || combo->itemText(i).compare(t, Qt::CaseInsensitive) != 0)
        i = combo->findText(t, Qt::MatchFixedString);
    return i < 0 ? 0 : combo->itemData(i).toInt();
}

// Wraps a widget in a titled group box. The content becomes a child of the box and is destroyed
// with it, so the caller must not delete it separately.
QGroupBox* grupo(QWidget* parent, const QString& titulo, const QString& nome, QWidget* conteudo)
{
    auto* g = new QGroupBox(titulo, parent);
    g->setObjectName(nome);
    auto* l = new QHBoxLayout(g);
    conteudo->setParent(g);
    l->addWidget(conteudo);
    return g;
}

}  // namespace

// termo_ keeps a reference to the base form's registro(), which exists by then because base
// classes are constructed before members.
TRpt_Termo::TRpt_Termo(core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal, QWidget* parent)
    : TRpt_RegistroForm(settings, fiscal, parent), termo_(registro())
{
    setObjectName(QStringLiteral("TRpt_Termo"));
    setWindowTitle(QStringLiteral("Termo"));
    def_labComentario->setText(QStringLiteral("Termo de Abertura e Encerramento"));
    def_labDescComentario->setText(QStringLiteral("Preencha as informações para o Termo e clique em 'Visualizar'."));
    def_GroupBoxMes->setVisible(false);
    rgTipoRel->setVisible(false);
    def_GroupBoxMesFinal->setVisible(true);

    // The lists must be loaded before the two combo boxes below are filled from them.
    termo_.CarregaListas();

    auto* coluna = new QWidget(body());
    auto* v = new QVBoxLayout(coluna);
    v->setContentsMargins(0, 0, 0, 0);

    comboNumeracao = listaDigitavel(coluna, QStringLiteral("comboNumeracao"));
    for (const LivroTermo& l : termo_.qryLivro) comboNumeracao->addItem(l.LV_DESCRICAO, l.ID_LIVRO);
    // Qt makes the first item current when it is added to an empty combo box. Resetting to -1
    // leaves the box blank, so the user has to name the book: a blank box reads as key 0, which
    // termo_ refuses.
    comboNumeracao->setCurrentIndex(-1);
    GroupBox1 = grupo(coluna, QStringLiteral("Numeração Fiscal"), QStringLiteral("GroupBox1"), comboNumeracao);
    v->addWidget(GroupBox1);

    GroupBox2 = new QGroupBox(QStringLiteral("Informações Principais"), coluna);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* g = new QGridLayout(GroupBox2);
    editAbertura = new core::TDayDateEdit(GroupBox2);
    editAbertura->setObjectName(QStringLiteral("editAbertura"));
    editFechamento = new core::TDayDateEdit(GroupBox2);
    editFechamento->setObjectName(QStringLiteral("editFechamento"));
    for (QDateEdit* d : {editAbertura, editFechamento}) d->setCalendarPopup(true);
    editAbertura->setDate(termo_.abertura);
    editFechamento->setDate(termo_.fechamento);
    editOBS = new QLineEdit(termo_.observacao, GroupBox2);
    editOBS->setObjectName(QStringLiteral("editOBS"));
    g->addWidget(new QLabel(QStringLiteral("Abertura"), GroupBox2), 0, 0);
    g->addWidget(editAbertura, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Encerramento"), GroupBox2), 0, 2);
    g->addWidget(editFechamento, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Observações"), GroupBox2), 1, 0);
    g->addWidget(editOBS, 1, 1, 1, 3);
    v->addWidget(GroupBox2);

    wwDBLookupCombo1 = listaDigitavel(coluna, QStringLiteral("wwDBLookupCombo1"));
    for (const ContadorTermo& c : termo_.qryContador) wwDBLookupCombo1->addItem(c.CO_NOME, c.ID_CONTADOR);
    // The first accountant by name, as the list opens on it.
    wwDBLookupCombo1->setCurrentIndex(termo_.qryContador.empty() ? -1 : 0);
    GroupBox3 = grupo(coluna, QStringLiteral("Contador"), QStringLiteral("GroupBox3"), wwDBLookupCombo1);
    v->addWidget(GroupBox3);

    ckbInscEstadual = new QCheckBox(QStringLiteral("Exibir Inscrição Estadual"), coluna);
    ckbInscEstadual->setObjectName(QStringLiteral("ckbInscEstadual"));
    // The two boxes start as the flags of termo_ do: state registration on, municipal off.
    ckbInscEstadual->setChecked(true);
    ckbInscMunicipal = new QCheckBox(QStringLiteral("Exibir Inscrição Municipal"), coluna);
    ckbInscMunicipal->setObjectName(QStringLiteral("ckbInscMunicipal"));
    v->addWidget(ckbInscEstadual);
    v->addWidget(ckbInscMunicipal);
    if (auto* l = qobject_cast<QHBoxLayout*>(body()->layout())) l->insertWidget(3, coluna, 0, Qt::AlignTop);

    ppReport1().setTemplateFile(reportsFolder() + QStringLiteral("Termo.rtm"));
    // The report is given the addresses of member data sets, which are still empty here;
    // PrepareReport fills them.
    ppReport1().setDataSet(QStringLiteral("Livro"), &ppLivro);
    ppReport1().setDataSet(QStringLiteral("NumeracaoFiscal"), &ppNumeracaoFiscal);
    bindTemplate();
}

TRpt_Termo::~TRpt_Termo() = default;

void TRpt_Termo::bindTemplate()
{
    report::Report& r = ppReport1();
    // The helper covers the variables that are plain text. fn is copied into the stored callback,
    // because the parameter itself is gone once texto returns.
    auto texto = [&r](const char* nome, std::function<QString()> fn) {
        r.setVariable(QString::fromLatin1(nome), [fn](report::LayoutContext&) { return QVariant(fn()); });
    };
    // The page total and the two dates bypass the helper so that they reach the report as a number
    // and as dates, not as text.
    r.setVariable(QStringLiteral("GetTotalFolha"),
                  [this](report::LayoutContext&) { return QVariant(termo_.GetTotalFolha()); });
    r.setVariable(QStringLiteral("DataAbertura"),
                  [this](report::LayoutContext&) { return QVariant(termo_.DataAbertura()); });
    r.setVariable(QStringLiteral("DataFechamento"),
                  [this](report::LayoutContext&) { return QVariant(termo_.DataFechamento()); });
    texto("CalcAprovacao", [this] { return termo_.CalcAprovacao(); });
    texto("ppResponsavel", [this] { return termo_.ppResponsavel(); });
    texto("CalcCPF", [this] { return termo_.CalcCPF(); });
    texto("CalcContador", [this] { return termo_.CalcContador(); });
    texto("CalcCPFContador", [this] { return termo_.CalcCPFContador(); });
    texto("CalcCRC", [this] { return termo_.CalcCRC(); });
    texto("ppVariableInscr_EstadualCalc", [this] { return termo_.ppVariableInscr_EstadualCalc(); });
    texto("ppVariableInscr_MunicipalCalc", [this] { return termo_.ppVariableInscr_MunicipalCalc(); });
    // This variable needs the layout context: c.text carries the template's own wording, which is
    // kept when the company has no kind of registry.
    r.setVariable(QStringLiteral("ppCartorioJUCEB"),
                  [this](report::LayoutContext& c) { return QVariant(termo_.ppCartorioJUCEB(c.text)); });
}

// Copies every widget into termo_. A combo text that matches no item gives key 0, the value termo_
// takes for no book or no accountant.
void TRpt_Termo::leEscolhas()
{
    termo_.IdLivro = chaveMostrada(comboNumeracao);
    termo_.IdContador = chaveMostrada(wwDBLookupCombo1);
    termo_.abertura = editAbertura->date();
    termo_.fechamento = editFechamento->date();
    termo_.observacao = editOBS->text();
    termo_.exibirInscEstadual = ckbInscEstadual->isChecked();
    termo_.exibirInscMunicipal = ckbInscMunicipal->isChecked();
}

void TRpt_Termo::PrepareReport()
{
    // The choices must be read first, since termo_ checks the book and looks up its numbering by
    // IdLivro. livro() and qryNumeracaoFiscal are used only after that check has passed.
    leEscolhas();
    termo_.PrepareReport();
    const LivroTermo l = termo_.livro();
    ppLivro.setColumns({QStringLiteral("ID_LIVRO"), QStringLiteral("LV_DESCRICAO")});
    ppLivro.append({l.ID_LIVRO, l.LV_DESCRICAO});
    const db::Row& n = termo_.qryNumeracaoFiscal;
    // Without a numbering row the data set gets its columns but no rows, while GetTotalFolha then
    // gives 1.
    PreencheDataSet(ppNumeracaoFiscal, Termo::colunasNumeracao(),
                    n.isEmpty() ? std::vector<db::Row>{} : std::vector<db::Row>{n});
    TRpt_RegistroForm::PrepareReport();
}

}  // namespace fiscal::books
