// The steps of the road of one posting, in the order a new office walks
// it: the registries a branch needs (tax office, revenue codes, formulas,
// taxes, regime), the company, the choice of it, its supplier and fiscal
// code, one entry document, the month's assessment and its payment
// documents. A step appends its acts (see road_walk.h); a new road reaching
// a user's output (a book, a declaration file) adds its step to the table
// at the bottom, before "sair".
//
// Nothing on the road is typed as SQL: every row comes from a window.

#include "road_walk.h"

#include "db/database.h"
#include "text/currency.h"
#include "utils/sys_format.h"

#include <QAbstractButton>
#include <functional>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QDateTime>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QLocale>
#include <QContextMenuEvent>
#include <QMenu>
#include <QCoreApplication>
#include <QFileDialog>
#include <QCompleter>
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QToolButton>
#include <memory>

namespace fiscal::road {

namespace {

// The working month: the one a new installation starts in (the machine's).
QDate workingMonth()
{
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1);
}

QString day(int d, int monthsAfter = 0) { return workingMonth().addMonths(monthsAfter).addDays(d - 1).toString(QStringLiteral("dd/MM/yyyy")); }

// What the road registers, named once.
const QString kCompany = QStringLiteral("COMERCIAL BAIA DE TODOS OS SANTOS LTDA");
const QString kCnpj = QStringLiteral("11.222.333/0001-81");
const QString kResponsibleCpf = QStringLiteral("52998224725");
// A number: a declaration's registration field holds digits, never "ISENTO".
const QString kRegistration = QStringLiteral("12345663");
const QString kCnpjWrongDigit = QStringLiteral("11.222.333/0001-82");
const QString kSupplier = QStringLiteral("DISTRIBUIDORA PAULISTA DE ALIMENTOS S/A");
const QString kSupplierCnpj = QStringLiteral("11.444.777/0001-61");
const QString kIcms = QStringLiteral("ICMS ANTECIPACAO PARCIAL");
const QString kFederal = QStringLiteral("CSRF RETIDA PIS/COFINS/CSLL");
const QString kIcmsCode = QStringLiteral("2175");
const QString kFederalCode = QStringLiteral("5952");
const QString kIcmsRevenue = QStringLiteral("ICMS ANTECIPACAO PARCIAL");
const QString kFederalRevenue = QStringLiteral("RETENCAO PIS/COFINS/CSLL - PJ DE DIREITO PRIVADO");
const QString kRegime = QStringLiteral("LUCRO REAL - COMERCIO BA");
const QString kSubst = QStringLiteral("ICMS SUBSTITUICAO TRIBUTARIA");
const QString kIpi = QStringLiteral("IPI INDUSTRIALIZADOS");
const QString kAccountant = QStringLiteral("JOSÉ CARLOS CONTABILIDADE");
const QString kPatient = QStringLiteral("MARIA DA ESTRADA SOUZA");
const QString kPatientCpf = QStringLiteral("529.982.247-25");

void firstLogin(Road& r)
{
    const QString w = QStringLiteral("PasswordDlg");
    r.waitDialog(w);
    r.typeInto(w, QStringLiteral("editLogin"), QStringLiteral("SUPERVISOR"));
    r.typeInto(w, QStringLiteral("editPassword"), r.values().firstPassword);
    r.screenshot(QStringLiteral("login"));
    r.click(w, QStringLiteral("Entrar"));
    const QString change = QStringLiteral("dlgMudaSenha");
    r.waitDialog(change);
    r.typeInto(change, QStringLiteral("editNovaSenha"), r.values().newPassword);
    r.typeInto(change, QStringLiteral("editConfirmacao"), r.values().newPassword);
    r.screenshot(QStringLiteral("nova-senha"));
    r.click(change, QStringLiteral("Ok"));
}

// A new installation has no company: the choice is given up and the window
// kept open to register one.
void noCompanyYet(Road& r)
{
    r.waitDialog(QStringLiteral("TsysDlgSelecaoEmpresa"));
    r.click(QStringLiteral("TsysDlgSelecaoEmpresa"), QStringLiteral("Cancelar"));
    r.expectMessage(QStringLiteral("Deseja Sair do Programa?"), QStringLiteral("Não"));
}

void taxOffice(Road& r)
{
    const QString w = QStringLiteral("TDlgCadInfaz");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Infaz")});
    r.waitWindow(w);
    r.click(w, QStringLiteral("Novo"));
    r.typeInto(w, QStringLiteral("IN_DESCRICAO"), QStringLiteral("INFAZ VAREJO SALVADOR"));
    r.typeInto(w, QStringLiteral("IN_TELEFONE"), QStringLiteral("7131150000"));
    r.screenshot(QStringLiteral("digitada"));
    r.click(w, QStringLiteral("Salvar"));
    r.expectSaved(w, QStringLiteral("IN_DESCRICAO"));
    r.click(w, QStringLiteral("Fechar"));
}

void revenueCodes(Road& r)
{
    const QString w = QStringLiteral("TDlgCadReceita");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Receitas")});
    r.waitWindow(w);
    const std::pair<QString, QString> codes[] = {
        {kIcmsCode, kIcmsRevenue}, {kFederalCode, kFederalRevenue}};
    // After a save the form is on the next new record at once.
    r.click(w, QStringLiteral("Novo"));
    for (const auto& [code, text] : codes) {
        r.typeInto(w, QStringLiteral("ID_RECEITA"), code);
        r.typeInto(w, QStringLiteral("RE_DESCRICAO"), text);
        r.click(w, QStringLiteral("Salvar"));
        r.expectSaved(w, QStringLiteral("RE_DESCRICAO"));
    }
    r.click(w, QStringLiteral("Fechar"));
}

// The formulas are typed in the formula form's editor, line by line.
void formulas(Road& r)
{
    const QString w = QStringLiteral("TDlgCadFormula");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Fórmulas")});
    r.waitWindow(w);
    const std::pair<QString, QString> typed[] = {
        {QStringLiteral("ANTECIPACAO PARCIAL MENSAL"),
         QStringLiteral("Apuracao.Valor := Apuracao.Valor_Imposto(mvEntrada);\nApuracao.Gravar;")},
        {QStringLiteral("RETENCOES DO MES"),
         QStringLiteral("Apuracao.Valor := Apuracao.Valor_Imposto(mvEntrada);\nApuracao.Gravar;")}};
    r.click(w, QStringLiteral("Novo"));
    for (const auto& [name, text] : typed) {
        r.typeInto(w, QStringLiteral("FO_DESCRICAO"), name);
        r.typeInto(w, QStringLiteral("QPlainTextEdit"), text);
        r.screenshot(QStringLiteral("digitada"));
        r.click(w, QStringLiteral("Salvar"));
        r.expectSaved(w, QStringLiteral("FO_DESCRICAO"));
    }
    r.click(w, QStringLiteral("Fechar"));
}

void taxes(Road& r)
{
    const QString w = QStringLiteral("TDlgCadImposto");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Impostos")});
    r.waitWindow(w);
    struct Tax {
        QString name, title, kind;
    } const list[] = {{kIcms, QStringLiteral("ICMS"), QStringLiteral("ICMS Normal")},
                      {kFederal, QStringLiteral("CSRF"), QStringLiteral("CSLL/PIS/COFINS")}};
    r.click(w, QStringLiteral("Novo"));
    for (const Tax& t : list) {
        r.typeInto(w, QStringLiteral("IM_DESCRICAO"), t.name);
        r.typeInto(w, QStringLiteral("IM_TITULO"), t.title);
        r.pick(w, QStringLiteral("IM_TIPO"), t.kind);
        r.pick(w, QStringLiteral("IM_VISUALIZAR_LANCAMENTO"), QStringLiteral("Entradas"));
        r.typeInto(w, QStringLiteral("IM_APURAR_PELA_MATRIZ"), QStringLiteral("N"));
        for (const char* column : {"IM_BASE", "IM_ISENTAS", "IM_OUTRAS"})
            r.typeInto(w, QString::fromLatin1(column), QStringLiteral("3"));
        r.typeInto(w, QStringLiteral("IM_IMPOSTO"), QStringLiteral("0"));
        r.screenshot(QStringLiteral("digitado"));
        r.click(w, QStringLiteral("Salvar"));
        r.expectSaved(w, QStringLiteral("IM_DESCRICAO"));
    }
    r.click(w, QStringLiteral("Fechar"));
}

void regime(Road& r)
{
    const QString w = QStringLiteral("TDlgCadRegime");
    r.press(QString(), QKeySequence(QStringLiteral("Ctrl+Alt+T")));
    r.waitWindow(w);
    r.click(w, QStringLiteral("Novo"));
    r.typeInto(w, QStringLiteral("RE_DESCRICAO"), kRegime);
    r.pick(w, QStringLiteral("RE_TIPO"), QStringLiteral("Lucro Real"));
    r.pick(w, QStringLiteral("RE_TIPO_ESTADUAL"), QStringLiteral("Normal"));
    r.pick(w, QStringLiteral("RE_TIPO_FEDERAL"), QStringLiteral("Normal"));
    // The revenue list shows the revenues by their descriptions.
    struct Line {
        QString tax, revenue, formula, order, dueDay;
    } const lines[] = {{kIcms, kIcmsRevenue, QStringLiteral("ANTECIPACAO PARCIAL"), QStringLiteral("1"), QStringLiteral("25")},
                       {kFederal, kFederalRevenue, QStringLiteral("RETENCOES"), QStringLiteral("2"), QStringLiteral("20")}};
    int row = 0;
    for (const Line& l : lines) {
        r.insertRow(w, QString());
        r.cell(w, QString(), row, QStringLiteral("Imposto"), l.tax);
        r.cell(w, QString(), row, QStringLiteral("Vigora"), QStringLiteral("01/01/2020"));
        r.cell(w, QString(), row, QStringLiteral("Receita"), l.revenue);
        r.cell(w, QString(), row, QStringLiteral("Período"), QStringLiteral("M"));
        r.cell(w, QString(), row, QStringLiteral("Fórmula"), l.formula);
        r.cell(w, QString(), row, QStringLiteral("Ordem"), l.order);
        r.cell(w, QString(), row, QStringLiteral("Vencimento"), l.dueDay);
        ++row;
    }
    r.screenshot(QStringLiteral("digitado"));
    r.click(w, QStringLiteral("Salvar"));
    r.expectSaved(w, QStringLiteral("RE_DESCRICAO"));
    r.click(w, QStringLiteral("Fechar"));
}

// The municipality of a branch or a person: chosen from its list (by its
// name, or its name with its state where the list shows both), or typed by
// its IBGE code where the window asks for the code.
void municipality(Road& r, const QString& w, const QString& field, const QString& name, const QString& state,
                  const QString& ibge)
{
    r.typeOrPick(w, field, name, state, ibge);
}

// A click on the visible tab of that caption in the window.
std::function<void()> tabPage(const QString& w, const QString& caption)
{
    return [w, caption] {
        auto* bar = Road::window(w) ? Road::window(w)->findChild<QTabBar*>() : nullptr;
        int i = -1;
        for (QTabBar* b : Road::window(w)->findChildren<QTabBar*>())
            for (int k = 0; k < b->count() && i < 0; ++k)
                if (b->tabText(k) == caption && b->isVisible()) bar = b, i = k;
        if (!bar || i < 0) throw RoadFailure(("a página " + caption + " não aparece").toStdString());
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    };
}

// An edited record stays on the page: saved when "Salvar" is off again.
void expectEditSaved(Road& r, const QString& w, const QString& what)
{
    r.waitUntil(what, [w, what] {
        if (QMessageBox* box = Road::messageBox()) throw RoadFailure((what + ": " + box->text()).toStdString());
        QWidget* window = Road::window(w);
        if (!window) return false;
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->text().remove(u'&') == QStringLiteral("Salvar")) return !b->isEnabled();
        return false;
    });
}

void company(Road& r)
{
    const QString w = QStringLiteral("TDlgCadEmpresa");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Empresas/Filiais")});
    r.waitWindow(w);
    r.click(w, QStringLiteral("Novo"));
    r.typeInto(w, QStringLiteral("Razão Social"), kCompany);
    r.typeInto(w, QStringLiteral("Nome Fantasia"), QStringLiteral("BAIA COMERCIAL"));
    r.typeInto(w, QStringLiteral("FL_NOME"), QStringLiteral("MATRIZ SALVADOR"));
    // A CNPJ whose check digit is wrong: refused with its message, the rest
    // of what was typed kept.
    r.typeInto(w, QStringLiteral("FL_CGC"), kCnpjWrongDigit);
    r.typeInto(w, QStringLiteral("FL_EXERCICIO_ABERTURA"), day(1, -2));
    r.pick(w, QStringLiteral("ID_REGIME"), kRegime);
    r.pick(w, QStringLiteral("ID_INFAZ"), QStringLiteral("INFAZ VAREJO SALVADOR"));
    municipality(r, w, QStringLiteral("ID_MUNICIPIO"), QStringLiteral("SALVADOR"), QStringLiteral("BA"),
                 QStringLiteral("2927408"));
    // The state registration and the CEP: the declarations of the month
    // (Sintegra, Ursik, the DME's eight digits) carry them.
    r.typeInto(w, QStringLiteral("FL_INSCRICAOESTADUAL"), kRegistration);
    r.typeInto(w, QStringLiteral("FL_CEP"), QStringLiteral("40015970"));
    r.typeInto(w, QStringLiteral("FL_RESPONSAVEL"), QStringLiteral("MARIA DAS GRACAS"));
    // The PGDAS-D program takes the responsible person's CPF.
    r.typeInto(w, QStringLiteral("FL_RESPONSAVEL_CPF"), kResponsibleCpf);
    r.typeInto(w, QStringLiteral("FL_CONTATO"), QStringLiteral("JOAO"));
    r.click(w, QStringLiteral("Salvar"));
    r.expectMessage(QStringLiteral("C.N.P.J. inválido"), QStringLiteral("OK"), QStringLiteral("cnpj-invalido"));
    r.then(QStringLiteral("o que foi digitado continua na janela"), [w] {
        auto* name = qobject_cast<QLineEdit*>(Road::widget(w, QStringLiteral("Razão Social")));
        if (!name || name->text() != kCompany) throw RoadFailure("a razão social digitada se perdeu");
    });
    r.typeInto(w, QStringLiteral("FL_CGC"), kCnpj);
    // The company's PIS/COFINS settings, which Fennick's file carries.
    const auto pagina = [w](const QString& nome) { return tabPage(w, nome); };
    r.then(QStringLiteral("a página das propriedades"), pagina(QStringLiteral("Propriedade Empresa")));
    r.pick(w, QStringLiteral("EM_ATIV_COMERCIAL"), QStringLiteral("Serviço"));
    r.pick(w, QStringLiteral("PR_COD_INCIDENCIA_TRIBUTARIA"), QStringLiteral("regime cumulativo"), QStringLiteral("2 -"));
    r.pick(w, QStringLiteral("PR_IND_APROPRIACAO_CREDITO"), QStringLiteral("Apropriação Direta"));
    r.pick(w, QStringLiteral("PR_COD_TIPO_CONTRIBUICAO"), QStringLiteral("Exclusivamente a Alíquota Básica"));
    r.screenshot(QStringLiteral("propriedades"));
    r.then(QStringLiteral("a página da filial"), pagina(QStringLiteral("Detalhe Filial")));
    r.screenshot(QStringLiteral("digitada"));
    r.click(w, QStringLiteral("Salvar"));
    r.expectSaved(w, QStringLiteral("Razão Social"));
    r.click(w, QStringLiteral("Fechar"));
}

void chooseCompany(Road& r)
{
    const QString w = QStringLiteral("TsysDlgSelecaoEmpresa");
    r.menu({QStringLiteral("Utilitários"), QStringLiteral("Seleções do Sistema"), QStringLiteral("Selecionar Empresa")});
    r.waitDialog(w);
    r.pick(w, QStringLiteral("cboNomeEmpresa"), kCompany);
    // The branch list, of one item, opened and chosen with the mouse: it is
    // drawn below its field under the window manager.
    r.pickWithMouse(w, QStringLiteral("cboNomeFilial"), QStringLiteral("MATRIZ SALVADOR"), QStringLiteral("lista-filial"));
    r.pick(w, QStringLiteral("cboAno"), QString::number(workingMonth().year()));
    r.pick(w, QStringLiteral("cboMes"), QLocale(QLocale::Portuguese, QLocale::Brazil).standaloneMonthName(workingMonth().month()));
    r.screenshot(QStringLiteral("escolha"));
    r.click(w, QStringLiteral("Ok"));
}

// A person registered from its shortcut: its kind, its document typed into
// the field of that document, whether it pays ICMS, its address and town.
struct PersonTyped {
    QString name, kind, documentField, document, contributor, address, town, state, ibge, label;
};

void registerPerson(Road& r, const PersonTyped& p)
{
    const QString w = QStringLiteral("TDlgCadRepresentante");
    r.press(QString(), QKeySequence(QStringLiteral("Ctrl+Alt+R")));
    r.waitWindow(w);
    r.click(w, QStringLiteral("Novo"));
    r.typeInto(w, QStringLiteral("RE_RAZAO_SOCIAL"), p.name);
    r.pick(w, QStringLiteral("RE_TIPO"), p.kind);
    r.typeInto(w, p.documentField, p.document);
    r.pick(w, QStringLiteral("RE_CONTRIBUINTE"), p.contributor);
    r.typeInto(w, QStringLiteral("RE_ENDERECO"), p.address);
    municipality(r, w, QStringLiteral("ID_MUNICIPIO"), p.town, p.state, p.ibge);
    r.screenshot(p.label);
    r.click(w, QStringLiteral("Salvar"));
    r.expectSaved(w, QStringLiteral("RE_RAZAO_SOCIAL"));
    r.click(w, QStringLiteral("Fechar"));
}

void supplier(Road& r)
{
    registerPerson(r, {kSupplier, QStringLiteral("Fornecedor"), QStringLiteral("RE_CGC"), kSupplierCnpj,
                       QStringLiteral("Sim"), QStringLiteral("AV. DAS NACOES, 1000"), QStringLiteral("SÃO PAULO"),
                       QStringLiteral("SP"), QStringLiteral("3550308"), QStringLiteral("digitado")});
}

void fiscalCode(Road& r)
{
    const QString w = QStringLiteral("TDlgCadCodigoFiscal");
    r.press(QString(), QKeySequence(QStringLiteral("Ctrl+Alt+F")));
    r.waitWindow(w);
    r.locate(w, QStringLiteral("2.102"));
    r.click(w, QStringLiteral("Editar"));
    // The company's default configuration of the code is there already:
    // its accounts are typed over.
    r.cell(w, QString(), 0, QStringLiteral("Débito"), QStringLiteral("1130"));
    r.cell(w, QString(), 0, QStringLiteral("Crédito"), QStringLiteral("2110"));
    r.cell(w, QString(), 0, QStringLiteral("Descrição"), QStringLiteral("COMPRA PARA REVENDA"));
    r.screenshot(QStringLiteral("configuracao"));
    // A second configuration row left without its number: the database
    // refuses the save, the window says so in Portuguese and keeps the
    // accounts typed; the empty row deleted, the save goes through.
    r.insertRow(w, QString());
    r.click(w, QStringLiteral("Salvar"));
    r.expectListedError(w, QStringLiteral("deve ser preenchido"), QStringLiteral("recusada"));
    r.then(QStringLiteral("as contas digitadas continuam na grade"), [w] {
        QTableWidget* g = Road::grid(w, QString());
        bool kept = false;
        for (int c = 0; g && c < g->columnCount(); ++c)
            if (g->item(0, c) && g->item(0, c)->text() == QStringLiteral("1130")) kept = true;
        if (!kept) throw RoadFailure("a conta de débito digitada se perdeu");
    });
    r.act(QStringLiteral("excluir a linha vazia"), [w] { return Road::grid(w, QString()) != nullptr; },
          [w] {
              QTableWidget* g = Road::grid(w, QString());
              g->setFocus(Qt::MouseFocusReason);
              g->setCurrentCell(1, 0);
              QTest::keyClick(g, Qt::Key_Delete);
          });
    r.expectMessage(QStringLiteral("Deseja Excluir"), QStringLiteral("Sim"));
    r.click(w, QStringLiteral("Salvar"));
    r.waitUntil(QStringLiteral("o código fiscal salvo, de volta à consulta"), [w] {
        for (QAbstractButton* b : Road::window(w)->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Editar")) return b->isEnabled();
        return false;
    });
    r.screenshot(QStringLiteral("salva"));
    r.click(w, QStringLiteral("Fechar"));
}

// One tax line of the entry form: tax, fiscal code, base, rate and amount,
// then "Incluir".
void taxLine(Road& r, const QString& w, const QString& tax, const QString& base, const QString& rate,
             const QString& amount)
{
    r.pick(w, QStringLiteral("cboImposto"), tax);
    r.typeInto(w, QStringLiteral("C.Fiscal"), QStringLiteral("2102"));
    r.typeInto(w, QStringLiteral("Base"), base);
    r.typeInto(w, QStringLiteral("Aliq%"), rate);
    r.typeInto(w, QStringLiteral("Vl. Imposto"), amount);
    r.click(w, QStringLiteral("Incluir"));
}

// The header of the document; the form is on a new one already after a save.
void entryHeader(Road& r, const QString& w, const QString& entryDate)
{
    r.typeInto(w, QStringLiteral("comboCodRep"), QStringLiteral("1"));
    r.pick(w, QStringLiteral("Espécie"), QStringLiteral("NFE"));
    r.typeInto(w, QStringLiteral("Série"), QStringLiteral("1"));
    r.typeInto(w, QStringLiteral("Nota Fiscal"), QStringLiteral("4521"));
    r.typeInto(w, QStringLiteral("Emissão"), day(8));
    r.typeInto(w, QStringLiteral("Data Entrada"), entryDate);
    r.typeInto(w, QStringLiteral("editValorContabil"), QStringLiteral("10.000,00"));
}

void entryDocument(Road& r)
{
    const QString w = QStringLiteral("TDlgEntrada");
    r.press(QString(), QKeySequence(QStringLiteral("Ctrl+F10")));
    r.waitWindow(w);
    // The entry date a month before the working one: the warning the user
    // may override; the date is mended instead, nothing else retyped.
    r.click(w, QStringLiteral("Novo"));
    entryHeader(r, w, day(12, -1));
    taxLine(r, w, kIcms, QStringLiteral("10.000,00"), QStringLiteral("8,00"), QStringLiteral("800,00"));
    taxLine(r, w, kFederal, QStringLiteral("10.000,00"), QStringLiteral("4,65"), QStringLiteral("465,00"));
    r.click(w, QStringLiteral("Salvar"));
    r.expectListedError(w, QStringLiteral("Lançamento fora do Exercício corrente"), QStringLiteral("fora-do-mes"));
    r.typeInto(w, QStringLiteral("Data Entrada"), day(12));
    r.screenshot(QStringLiteral("digitada"));
    r.click(w, QStringLiteral("Salvar"));
    r.expectSaved(w, QStringLiteral("Nota Fiscal"));
    // The same document again: the duplicate warning.
    entryHeader(r, w, day(12));
    taxLine(r, w, kIcms, QStringLiteral("10.000,00"), QStringLiteral("8,00"), QStringLiteral("800,00"));
    r.click(w, QStringLiteral("Salvar"));
    r.expectListedError(w, QStringLiteral("Já existe um registro"), QStringLiteral("duplicado"));
    r.click(w, QStringLiteral("Cancelar"));
    r.expectMessage(QStringLiteral("Confirma cancelamento"), QStringLiteral("Sim"));
    r.click(w, QStringLiteral("Fechar"));
}

void assessment(Road& r)
{
    const QString w = QStringLiteral("TDlgApuracao");
    r.press(QString(), QKeySequence(QStringLiteral("F9")));
    r.waitWindow(w);
    r.assess(w);
    r.screenshot(QStringLiteral("apurado"));
}

// A payment document exported to the PDF file the user names, read back.
void paymentDocument(Road& r, const QString& kind, const QString& tax, const QString& code, const QString& due,
                     const QString& amount, bool preview)
{
    const QString w = QStringLiteral("TRpt_Guia");
    r.pick(w, QStringLiteral("Imposto"), tax);
    r.pick(w, QStringLiteral("Tipo"), kind);
    r.then(QStringLiteral("a receita e o vencimento do regime"), [w, code, due] {
        auto* receita = qobject_cast<QComboBox*>(Road::widget(w, QStringLiteral("Receita")));
        auto* vencimento = qobject_cast<QLineEdit*>(Road::widget(w, QStringLiteral("Vencimento")));
        if (!receita || receita->currentText() != code)
            throw RoadFailure(QStringLiteral("receita \"%1\"").arg(receita ? receita->currentText() : QString()).toStdString());
        if (!vencimento || vencimento->text() != due)
            throw RoadFailure(QStringLiteral("vencimento \"%1\"").arg(vencimento ? vencimento->text() : QString()).toStdString());
    });
    // The form's template by its file name, not the installation's path.
    r.then(QStringLiteral("o nome do formulário da guia"), [w, kind] {
        auto* guia = qobject_cast<QLineEdit*>(Road::widget(w, QStringLiteral("Formulário / Guia")));
        const QString expected = kind == QStringLiteral("DAE") ? QStringLiteral("Dae.rtm") : QStringLiteral("Darf.rtm");
        if (!guia || guia->text() != expected)
            throw RoadFailure(QStringLiteral("formulário \"%1\"").arg(guia ? guia->text() : QString()).toStdString());
    });
    r.screenshot(QStringLiteral("formulario-") + kind.toLower());
    if (preview) r.preview(w, kind.toLower());
    const QString file = QDir(r.values().outputFolder).filePath(kind + QStringLiteral("-") + code + QStringLiteral(".pdf"));
    r.exportPdf(w, file);
    r.then(QStringLiteral("o PDF lido de volta"), [file, code, due, amount] {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        if (!text.waitForFinished(30000) || text.exitCode() != 0)
            throw RoadFailure(("pdftotext falhou com " + file).toStdString());
        const QString read = QString::fromUtf8(text.readAllStandardOutput());
        QFile keep(file + QStringLiteral(".txt"));
        if (keep.open(QIODevice::WriteOnly)) keep.write(read.toUtf8());
        QStringList missing;
        for (const QString& expected : {kCompany, kCnpj, code, due, amount})
            if (!read.contains(expected)) missing << expected;
        if (!missing.isEmpty())
            throw RoadFailure(QStringLiteral("o PDF %1 não mostra: %2").arg(file, missing.join(QStringLiteral(" | "))).toStdString());
    });
}

void paymentDocuments(Road& r)
{
    const QString w = QStringLiteral("TRpt_Guia");
    r.menu({QStringLiteral("Relatórios"), QStringLiteral("Guias/Formulários Oficiais")});
    r.waitWindow(w);
    paymentDocument(r, QStringLiteral("DARF"), kFederal, kFederalCode, day(20, 1), QStringLiteral("465,00"), true);
    paymentDocument(r, QStringLiteral("DAE"), kIcms, kIcmsCode, day(25, 1), QStringLiteral("800,00"), false);
    r.click(w, QStringLiteral("Fechar"));
}

// A file the step wrote, read back whole; its absence is the step's failure.
QByteArray readBack(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw RoadFailure(("não há arquivo em " + file).toStdString());
    return f.readAll();
}

// The lines of a file whose every line ends in CR LF, the last one too.
QList<QByteArray> crlfLines(const QByteArray& bytes, const QString& file)
{
    if (!bytes.endsWith("\r\n")) throw RoadFailure(("o arquivo não termina em CR LF: " + file).toStdString());
    QList<QByteArray> lines = bytes.left(bytes.size() - 2).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i < lines.size() - 1 && !lines[i].endsWith('\r'))
            throw RoadFailure(QStringLiteral("a linha %1 de %2 não termina em CR LF").arg(i + 1).arg(file).toStdString());
        if (lines[i].endsWith('\r')) lines[i].chop(1);
        if (lines[i].contains('\r'))
            throw RoadFailure(QStringLiteral("a linha %1 de %2 tem um CR solto").arg(i + 1).arg(file).toStdString());
    }
    return lines;
}

// The Sintegra file of the working month, written where the user chose it
// with the dialog's file button, and read back record by record.
// The file picker of a window: its "..." button, the name typed into the
// file dialog and Enter, until the window's field shows the file.
void chooseFile(Road& r, const QString& w, const QString& field, const QString& file,
                std::function<bool()> chosen = {})
{
    // By default the window shows the file chosen in its field.
    if (!chosen)
        chosen = [w, field, file] {
            auto* edit = qobject_cast<QLineEdit*>(Road::widget(w, field));
            return edit && QDir::fromNativeSeparators(edit->text()) == file;
        };
    r.click(w, QStringLiteral("..."));
    r.act(QStringLiteral("o nome do arquivo ") + file,
          [] {
              return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) &&
                     Road::widget(QString(), QStringLiteral("fileNameEdit"));
          },
          [file] {
              auto* name = qobject_cast<QLineEdit*>(Road::widget(QString(), QStringLiteral("fileNameEdit")));
              name->setFocus();
              name->selectAll();
              QTest::keyClick(name, Qt::Key_Delete);
              QTest::keyClicks(name, file);
          });
    r.screenshot(QStringLiteral("arquivo"));
    // A name in another folder turns the dialog's button into "Abrir":
    // Enter takes the name, as a person does.
    // On a busy machine the name's completer may still be open when Enter
    // comes, and then Enter only picks its entry: as a person would, the
    // popup is closed and Enter pressed again while the dialog stays open.
    auto lastEnter = std::make_shared<QElapsedTimer>();
    r.act(QStringLiteral("Enter no nome do arquivo"),
          [] { return Road::widget(QString(), QStringLiteral("fileNameEdit")) != nullptr; },
          [lastEnter] {
              auto* name = qobject_cast<QLineEdit*>(Road::widget(QString(), QStringLiteral("fileNameEdit")));
              if (name->completer() && name->completer()->popup()) name->completer()->popup()->hide();
              QTest::keyClick(name, Qt::Key_Return);
              lastEnter->start();
          });
    r.waitUntil(QStringLiteral("o arquivo escolhido na janela"), [file, lastEnter, chosen] {
        if (qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            auto* name = qobject_cast<QLineEdit*>(Road::widget(QString(), QStringLiteral("fileNameEdit")));
            if (name && lastEnter->elapsed() > 2000) {
                if (name->completer() && name->completer()->popup()) name->completer()->popup()->hide();
                if (QDir::fromNativeSeparators(name->text()) != file) {
                    name->selectAll();
                    QTest::keyClick(name, Qt::Key_Delete);
                    QTest::keyClicks(name, file);
                }
                QTest::keyClick(name, Qt::Key_Return);
                lastEnter->start();
            }
            return false;
        }
        return chosen();
    });
}

void sintegra(Road& r)
{
    const QString w = QStringLiteral("sysDlgSintegra");
    const QString file = QDir(r.values().outputFolder).filePath(QStringLiteral("sintegra.txt"));
    r.menu({QStringLiteral("Relatórios"), QStringLiteral("Sintegra")});
    r.waitWindow(w);
    chooseFile(r, w, QStringLiteral("EditArquivo"), file);
    r.click(w, QStringLiteral("Gerar Sintegra"));
    // The fields the road left blank (fax, ...) are warned of one by one;
    // each warning is answered and the file goes on.
    r.waitUntil(QStringLiteral("a mensagem \"Sintegra gerado com SUCESSO !\""), [] {
        QMessageBox* box = Road::messageBox();
        if (!box || !box->isVisible()) return false;
        if (box->text().contains(QStringLiteral("Sintegra gerado com SUCESSO !"))) return true;
        if (!box->text().contains(QStringLiteral("em branco")))
            throw RoadFailure(("o Sintegra disse: " + box->text()).toStdString());
        QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
        return false;
    }, 60000);
    r.expectMessage(QStringLiteral("Sintegra gerado com SUCESSO !"), QStringLiteral("OK"), QStringLiteral("gerado"));
    r.then(QStringLiteral("o arquivo lido de volta"), [file] {
        const QList<QByteArray> lines = crlfLines(readBack(file), file);
        const QString first = workingMonth().toString(QStringLiteral("yyyyMMdd"));
        const QString last = workingMonth().addMonths(1).addDays(-1).toString(QStringLiteral("yyyyMMdd"));
        bool header = false, posting = false, counted = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString l = QString::fromLatin1(lines[i]);
            if (l.size() != 126)
                throw RoadFailure(QStringLiteral("a linha %1 tem %2 caracteres: %3").arg(i + 1).arg(l.size()).arg(l).toStdString());
            if (l.startsWith(QStringLiteral("10"))) {
                if (l.mid(2, 14) != QStringLiteral("11222333000181") || l.mid(107, 8) != first || l.mid(115, 8) != last)
                    throw RoadFailure(("o registro 10 não é o da filial no mês: " + l).toStdString());
                header = true;
            }
            // The entry document: the supplier's CNPJ, its number, the fiscal
            // code and the ICMS rate of its tax line.
            if (l.startsWith(QStringLiteral("50")) && l.mid(2, 14) == QStringLiteral("11444777000161") &&
                l.mid(45, 6) == QStringLiteral("004521") && l.mid(51, 4) == QStringLiteral("2102") &&
                l.mid(121, 4) == QStringLiteral("0800"))
                posting = true;
            if (l.startsWith(QStringLiteral("90"))) {
                for (int at = 30; at + 10 <= 125; at += 10)
                    if (l.mid(at, 2) == QStringLiteral("99")) {
                        if (l.mid(at + 2, 8).toInt() != lines.size())
                            throw RoadFailure(QStringLiteral("o total 99 diz %1 linhas, o arquivo tem %2")
                                                  .arg(l.mid(at + 2, 8)).arg(lines.size()).toStdString());
                        counted = true;
                    }
            }
        }
        if (!header) throw RoadFailure("o arquivo não tem o registro 10");
        if (!posting) throw RoadFailure("o lançamento de entrada não está num registro 50");
        if (!counted) throw RoadFailure("o registro 90 não tem o total 99");
    });
    r.click(w, QStringLiteral("Fechar"));
}

// The export for the accounting system of the assessed working month: the
// wizard of "Exportação e Importação de dados" walked page by page, the
// road's branch ticked, the file named in the road's folder, and the file
// read back.
void exchangeExport(Road& r)
{
    const QString w = QStringLiteral("sysDlgExport_ImportFiscal");
    const QString file = QDir(r.values().outputFolder).filePath(QStringLiteral("Fiscal.exp"));
    const QString next = QStringLiteral("Avançar >");
    r.menu({QStringLiteral("Utilitários"), QStringLiteral("Exportação e Importação de dados")});
    r.waitWindow(w);
    r.act(QStringLiteral("a ação \"Exportar para o ZoltuContábil\""),
          [w] { return qobject_cast<QListWidget*>(Road::widget(w, QStringLiteral("ExportType"))) != nullptr; },
          [w] {
              auto* list = qobject_cast<QListWidget*>(Road::widget(w, QStringLiteral("ExportType")));
              const QRect at = list->visualItemRect(list->item(0));
              QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
          });
    r.screenshot(QStringLiteral("acao"));
    r.click(w, next);
    // The road's only branch, under its company: selected and ticked with
    // the space bar.
    r.act(QStringLiteral("a filial da empresa marcada"),
          [w] {
              auto* tree = qobject_cast<QTreeWidget*>(Road::widget(w, QStringLiteral("EmpList")));
              return tree && tree->isVisible() &&
                     !tree->findItems(QStringLiteral("1 - "), Qt::MatchStartsWith | Qt::MatchRecursive).isEmpty();
          },
          [w] {
              auto* tree = qobject_cast<QTreeWidget*>(Road::widget(w, QStringLiteral("EmpList")));
              for (QTreeWidgetItem* item :
                   tree->findItems(QStringLiteral("1 - "), Qt::MatchStartsWith | Qt::MatchRecursive)) {
                  if (!item->parent() || item->parent()->text(0) != kCompany) continue;
                  const QRect at = tree->visualItemRect(item);
                  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at.center());
                  QTest::keyClick(tree->viewport(), Qt::Key_Space);
                  if (item->checkState(0) != Qt::Checked)
                      throw RoadFailure("a filial não ficou marcada com a barra de espaço");
                  return;
              }
              throw RoadFailure("a empresa da estrada não está na árvore");
          });
    r.screenshot(QStringLiteral("empresa"));
    r.click(w, next);
    r.then(QStringLiteral("o período do mês de trabalho"), [w] {
        auto* first = qobject_cast<QDateEdit*>(Road::widget(w, QStringLiteral("dt_Inicial")));
        auto* last = qobject_cast<QDateEdit*>(Road::widget(w, QStringLiteral("dt_Final")));
        if (!first || first->date() != workingMonth() || !last ||
            last->date() != workingMonth().addMonths(1).addDays(-1))
            throw RoadFailure("o período não é o mês de trabalho");
    });
    r.screenshot(QStringLiteral("periodo"));
    r.click(w, next);
    r.screenshot(QStringLiteral("agrupamento"));
    r.click(w, next);
    r.typeInto(w, QStringLiteral("editArquivo"), QDir::toNativeSeparators(file));
    r.screenshot(QStringLiteral("arquivo"));
    r.click(w, next);
    r.screenshot(QStringLiteral("exportar"));
    r.click(w, next);
    r.expectMessage(QStringLiteral("Exportação efetuada com SUCESSO !"), QStringLiteral("OK"), QStringLiteral("exportado"));
    r.then(QStringLiteral("o arquivo lido de volta"), [file] {
        const QList<QByteArray> lines = crlfLines(readBack(file), file);
        const QString first = workingMonth().toString(QStringLiteral("ddMMyyyy"));
        const QString last = workingMonth().addMonths(1).addDays(-1).toString(QStringLiteral("ddMMyyyy"));
        if (lines.size() < 3) throw RoadFailure(("o arquivo tem poucas linhas: " + file).toStdString());
        const QString header = QString::fromLatin1(lines[0]);
        if (header.size() != 86 || header.mid(8, 2) != QStringLiteral("00") ||
            header.mid(10, 60).trimmed() != QStringLiteral("Fiscal") || header.mid(70, 8) != first ||
            header.mid(78, 8) != last)
            throw RoadFailure(("o cabeçalho não é o do mês: " + header).toStdString());
        const QString branch = QString::fromLatin1(lines[1]);
        if (!branch.startsWith(QStringLiteral("00")) || branch.size() != 132 || branch.mid(7, 5) != QStringLiteral("00001") ||
            branch.mid(12, 60).trimmed() != kCompany)
            throw RoadFailure(("o registro 00 não é o da filial: " + branch).toStdString());
        bool entry = false, assessed = false;
        for (const QByteArray& bytes : lines) {
            const QString l = QString::fromLatin1(bytes);
            // The road's entry: its number, the ICMS line and the supplier's CNPJ.
            if (l.startsWith(QStringLiteral("010")) && l.size() == 461 && l.mid(106, 10) == QStringLiteral("0000004521") &&
                l.mid(129, 2) == QStringLiteral("02") && l.mid(444, 15) == QStringLiteral("=11444777000161"))
                entry = true;
            if (l.startsWith(QStringLiteral("04")) && l.mid(12, 8) == last) assessed = true;
        }
        if (!entry) throw RoadFailure("a entrada da estrada não está num registro 01");
        if (!assessed) throw RoadFailure("o mês apurado não está num registro 04");
    });
}

// Chooses an output of a report form's print button by its caption.
void printTo(Road& r, const QString& w, const QString& device)
{
    r.act(QStringLiteral("abrir a lista de saídas da impressão"),
          [w] { return Road::widget(w, QStringLiteral("mnuDevice")) != nullptr; },
          [w] { qobject_cast<QToolButton*>(Road::widget(w, QStringLiteral("mnuDevice")))->showMenu(); });
    r.act(QStringLiteral("escolher ") + device,
          [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
          [device] {
              auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
              for (QAction* a : menu->actions())
                  if (QString(a->text()).remove(u'&') == device) {
                      menu->setActiveAction(a);
                      QTest::keyClick(menu, Qt::Key_Return);
                      return;
                  }
              throw RoadFailure(("a lista de saídas não tem " + device).toStdString());
          });
}

// The register of entries in text mode, sent to the printer: the road's
// printer (road_test.sh) keeps the raw job as a file of the output folder.
void entryRegister(Road& r)
{
    const QString w = QStringLiteral("TRpt_RegistroEntrada");
    const QString job = QDir(r.values().outputFolder).filePath(QStringLiteral("impressora-1.prn"));
    const QString jobArgs = QDir(r.values().outputFolder).filePath(QStringLiteral("impressora-1.args"));
    r.menu({QStringLiteral("Relatórios"), QStringLiteral("Registros Entrada/Saída"), QStringLiteral("Entradas ( ICMS / IPI )")});
    r.waitWindow(w);
    r.click(w, QStringLiteral("Modo Texto"));
    printTo(r, w, QStringLiteral("Impressora"));
    r.act(QStringLiteral("imprimir"),
          [w] { return Road::widget(w, QStringLiteral("def_btnPrinter")) && !QApplication::activePopupWidget(); },
          [w] { QTest::mouseClick(qobject_cast<QAbstractButton*>(Road::widget(w, QStringLiteral("def_btnPrinter"))), Qt::LeftButton); });
    r.waitUntil(QStringLiteral("o trabalho na impressora"), [job, jobArgs] {
        if (QMessageBox* box = Road::messageBox()) throw RoadFailure(("a impressão disse: " + box->text()).toStdString());
        return QFileInfo(jobArgs).isFile() && QFileInfo(job).size() > 0;
    });
    r.screenshot(QStringLiteral("impresso"));
    r.then(QStringLiteral("o livro lido de volta"), [job, jobArgs] {
        QFile args(jobArgs);
        args.open(QIODevice::ReadOnly);
        const QByteArray how = args.readAll().trimmed();
        if (how != "-o raw") throw RoadFailure(("a impressora recebeu os argumentos " + how).toStdString());
        const QByteArray book = readBack(job);
        QStringList missing;
        for (const char* expected : {"LIVRO DE REGISTRO DE ENTRADAS", "0004521", "10.000,00", "800,00"})
            if (!book.contains(expected)) missing << QString::fromLatin1(expected);
        if (!missing.isEmpty()) throw RoadFailure(("o livro não mostra: " + missing.join(QStringLiteral(" | "))).toStdString());
    });
    r.click(w, QStringLiteral("Fechar"));
}

// The accountant Ursik's declaration names.
void accountant(Road& r)
{
    const QString w = QStringLiteral("TDlgCadContador");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Contador")});
    r.waitWindow(w);
    r.click(w, QStringLiteral("Novo"));
    r.typeInto(w, QStringLiteral("CO_NOME"), kAccountant);
    r.typeInto(w, QStringLiteral("CO_CRC"), QStringLiteral("BA012345O6"));
    municipality(r, w, QStringLiteral("ID_MUNICIPIO"), QStringLiteral("SALVADOR"), QStringLiteral("BA"),
                 QStringLiteral("2927408"));
    r.screenshot(QStringLiteral("digitado"));
    r.click(w, QStringLiteral("Salvar"));
    r.expectSaved(w, QStringLiteral("CO_NOME"));
    r.click(w, QStringLiteral("Fechar"));
}

// Ursik is a program of its own that Kelvane starts and waits for: the
// walk inside Kelvane stands still meanwhile, so Ursik's window is driven
// from outside (road_ursik.sh, with xdotool) while Kelvane waits, and the
// file it wrote is read back once Kelvane goes on.
// Ursik writing into folder; typed: the folder is typed into its window
// (otherwise the window's own, the program's folder, is kept).
void ursikInto(Road& r, const QString& folder, bool typed)
{
    auto driver = std::make_shared<QProcess>();
    const QString out = r.values().outputFolder;
    const QString file = QDir(folder).filePath(QStringLiteral("SpedUrsik.txt"));
    r.then(QStringLiteral("o condutor do Ursik"), [driver, out, folder, typed] {
        QDir().mkpath(folder);
        QFile::remove(QDir(folder).filePath(QStringLiteral("SpedUrsik.txt")));
        driver->setProcessChannelMode(QProcess::MergedChannels);
        driver->setStandardOutputFile(QDir(out).filePath(typed ? QStringLiteral("ursik-pasta-condutor.log")
                                                               : QStringLiteral("ursik-condutor.log")));
        QStringList arguments{QStringLiteral(KELVANE_ROAD_SOURCE_DIR "/road_ursik.sh"), out, folder};
        if (typed) arguments << folder;
        driver->start(QStringLiteral("bash"), arguments);
        if (!driver->waitForStarted(10000)) throw RoadFailure("o condutor do Ursik não partiu");
    });
    r.menu({QStringLiteral("Movimentação"), QStringLiteral("Ursik")});
    r.act(QStringLiteral("o Ursik terminado"), nullptr, [driver, out, typed] {
        // Kelvane waited for Ursik: the driver ends with it.
        if (!driver->waitForFinished(30000)) throw RoadFailure("o condutor do Ursik não terminou");
        if (driver->exitStatus() != QProcess::NormalExit || driver->exitCode() != 0) {
            QFile log(QDir(out).filePath(typed ? QStringLiteral("ursik-pasta-condutor.log")
                                               : QStringLiteral("ursik-condutor.log")));
            log.open(QIODevice::ReadOnly);
            throw RoadFailure(("o condutor do Ursik falhou: " + QString::fromUtf8(log.readAll())).toStdString());
        }
    });
    r.then(QStringLiteral("o arquivo do Ursik lido de volta"), [file] {
        const QByteArray bytes = readBack(file);
        const QList<QByteArray> lines = crlfLines(bytes, file);
        // Windows-1252: the accountant's accent one byte, not UTF-8's two.
        if (!bytes.contains(kAccountant.toLatin1()) || bytes.contains(kAccountant.toUtf8()))
            throw RoadFailure("o nome do contador não está em Windows-1252");
        const QString head = QString::fromLatin1(lines.first());
        if (!head.startsWith(QStringLiteral("|0000|")) || !head.contains(u'|' + kCompany + u'|') ||
            !head.contains(QStringLiteral("|11222333000181|")))
            throw RoadFailure(("o registro 0000 não é o da empresa: " + head).toStdString());
        const QString accountant = QString::fromLatin1(bytes).section(QStringLiteral("|0100|"), 1, 1).section(u'|', 0, 0);
        if (accountant != kAccountant) throw RoadFailure(("o contador do 0100 é " + accountant).toStdString());
        const QString tail = QString::fromLatin1(lines.last());
        if (tail != QStringLiteral("|9999|%1|").arg(lines.size()))
            throw RoadFailure(QStringLiteral("o 9999 \"%1\" não conta as %2 linhas").arg(tail).arg(lines.size()).toStdString());
        const QString period = QStringLiteral("|%1|%2|").arg(workingMonth().toString(QStringLiteral("ddMMyyyy")),
                                                           workingMonth().addMonths(1).addDays(-1).toString(QStringLiteral("ddMMyyyy")));
        if (!QString::fromLatin1(bytes).contains(period))
            throw RoadFailure(("o arquivo do Ursik não tem o período " + period).toStdString());
    });
}

void ursik(Road& r) { ursikInto(r, QCoreApplication::applicationDirPath(), false); }

// Fennick's month file: the window of Utilitários → "Sped Contribuições",
// the revenue codes chosen from their lists, "Gerar Sped", and the file the
// folder list pointed at read back and compared with what the memo shows.
void spedContribuicoes(Road& r)
{
    const QString w = QStringLiteral("FrmPisCofis");
    auto file = std::make_shared<QString>();
    r.menu({QStringLiteral("Utilitários"), QStringLiteral("Sped Contribuições")});
    r.waitDialog(w);
    r.then(QStringLiteral("a pasta do arquivo"), [w, file] {
        auto* pastas = qobject_cast<QListWidget*>(Road::widget(w, QStringLiteral("edt_dir_arq")));
        if (!pastas || !pastas->currentItem()) throw RoadFailure("a lista de pastas não mostra a pasta aberta");
        *file = QDir(pastas->currentItem()->data(Qt::UserRole).toString()).filePath(QStringLiteral("SPED_PIS_COFINS.txt"));
        QFile::remove(*file);
    });
    r.pick(w, QStringLiteral("cb_pis_recolher"), QStringLiteral("810902"));
    r.pick(w, QStringLiteral("cb_cofis_recolher"), QStringLiteral("217201"));
    r.screenshot(QStringLiteral("escolhido"));
    r.click(w, QStringLiteral("Gerar Sped"));
    r.waitUntil(QStringLiteral("o arquivo no memo"), [w] {
        auto* memo = qobject_cast<QPlainTextEdit*>(Road::widget(w, QStringLiteral("memoTXT")));
        return memo && !memo->toPlainText().isEmpty();
    });
    r.screenshot(QStringLiteral("gerado"));
    r.then(QStringLiteral("o arquivo do Sped lido de volta"), [w, file] {
        const QByteArray bytes = readBack(*file);
        const QList<QByteArray> lines = crlfLines(bytes, *file);
        const QString head = QString::fromLatin1(lines.first());
        const QString period = QStringLiteral("|%1|%2|").arg(workingMonth().toString(QStringLiteral("ddMMyyyy")),
                                                           workingMonth().addMonths(1).addDays(-1).toString(QStringLiteral("ddMMyyyy")));
        if (!head.startsWith(QStringLiteral("|0000|006|0|")) || !head.contains(period) ||
            !head.contains(u'|' + kCompany + u'|') || !head.contains(QStringLiteral("|11222333000181|")))
            throw RoadFailure(("o registro 0000 não é o da empresa no mês: " + head).toStdString());
        const QString text = QString::fromLatin1(bytes);
        for (const char* record : {"|0500|", "|A001|", "|F001|", "|M001|", "|9999|"})
            if (!text.contains(QLatin1String(record)))
                throw RoadFailure((QStringLiteral("o arquivo não tem o registro ") + QLatin1String(record)).toStdString());
        const QString tail = QString::fromLatin1(lines.last());
        if (tail != QStringLiteral("|9999|%1|").arg(lines.size()))
            throw RoadFailure(QStringLiteral("o 9999 \"%1\" não conta as %2 linhas").arg(tail).arg(lines.size()).toStdString());
        auto* memo = qobject_cast<QPlainTextEdit*>(Road::widget(w, QStringLiteral("memoTXT")));
        if (memo->toPlainText().split(u'\n', Qt::SkipEmptyParts) != text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            throw RoadFailure("o memo não mostra o arquivo gravado");
    });
    r.then(QStringLiteral("a janela fechada"), [w] {
        auto* fechar = qobject_cast<QToolButton*>(Road::widget(w, QStringLiteral("Image1")));
        if (!fechar) throw RoadFailure("a janela do Sped não tem o botão de fechar");
        fechar->click();
    });
}

// A driver of a separate program's window (road_trindle.sh, with xdotool),
// started before the menu item that starts the program; its log lands in
// the output folder.
std::shared_ptr<QProcess> startDriver(Road& r, const QString& what, const QString& log, const QStringList& args)
{
    auto driver = std::make_shared<QProcess>();
    const QString out = r.values().outputFolder;
    r.then(what, [driver, out, log, args] {
        driver->setProcessChannelMode(QProcess::MergedChannels);
        driver->setStandardOutputFile(QDir(out).filePath(log));
        driver->start(QStringLiteral("bash"), QStringList{QStringLiteral(KELVANE_ROAD_SOURCE_DIR "/road_trindle.sh"), out} + args);
        if (!driver->waitForStarted(10000)) throw RoadFailure("o condutor do Trindle não partiu");
    });
    return driver;
}

// Kelvane goes on while Trindle runs: the walk waits for the driver to end.
void awaitDriver(Road& r, const QString& what, const std::shared_ptr<QProcess>& driver, const QString& log)
{
    const QString out = r.values().outputFolder;
    r.waitUntil(what, [driver] { return driver->state() == QProcess::NotRunning; }, 150000);
    r.then(what + QStringLiteral(" sem falha"), [driver, out, log] {
        if (driver->exitStatus() != QProcess::NormalExit || driver->exitCode() != 0) {
            QFile f(QDir(out).filePath(log));
            f.open(QIODevice::ReadOnly);
            throw RoadFailure(("o condutor do Trindle falhou: " + QString::fromUtf8(f.readAll())).toStdString());
        }
    });
}

// The installation's database, opened beside the program's own connection
// to read back what a separate program wrote.
std::vector<db::Row> readDatabase(const QString& sql, const QString& file = QStringLiteral("FISCAL.FDB"))
{
    db::Connection c;
    c.open(db::Coordinates{QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../Dados")).filePath(file)});
    std::vector<db::Row> rows = c.selectAll(sql);
    c.close();
    return rows;
}

QString rowText(const db::Row& row)
{
    QStringList values;
    for (int i = 0; i < row.size(); ++i) values << row.at(i).toString().trimmed();
    return values.join(u'|');
}

// The rows a query reads back, one "|"-joined text each, against those
// expected; what names them in the failure.
void expectRows(const QString& sql, const QStringList& expected, const char* what,
                const QString& file = QStringLiteral("FISCAL.FDB"))
{
    QStringList seen;
    for (const db::Row& row : readDatabase(sql, file)) seen << rowText(row);
    if (seen != expected)
        throw RoadFailure((QString::fromUtf8(what) + QStringLiteral(":\n") + seen.join(u'\n')).toStdString());
}

// A file of the repository copied, under its name there, into a folder the
// walk makes for Trindle's tree.
void copyInto(Road& r, const QString& what, const QString& folder, const QString& source, const QString& name)
{
    r.then(what, [folder, source, name] {
        QDir().mkpath(folder);
        const QString file = QDir(folder).filePath(name);
        QFile::remove(file);
        if (!QFile::copy(source, file)) throw RoadFailure(("não foi possível copiar " + source).toStdString());
    });
}

// Trindle is a program of its own that Kelvane starts without waiting: its
// window is driven from outside (road_trindle.sh). A new installation's
// database has no IBGE table: the first "Importar Notas" creates it and, in
// the same click, imports the road's file of two services taken
// (tests/road/nfse_tomadas.xml) from the folder chosen in its tree; the box
// at the end is answered, and the table and the postings it wrote are read
// back;
// then the branch's NFCom on the provided tab, read back as an exit; then a
// file of Pojuca with that layout chosen.
void trindle(Road& r)
{
    const QString folder = QDir::cleanPath(QDir(QDir::homePath()).absoluteFilePath(QStringLiteral("../nfse")));
    const QString ini = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../ZoltuFiscal")).filePath(
        QStringLiteral("VrkTrindle.ini"));
    copyInto(r, QStringLiteral("a pasta das notas"), folder, QStringLiteral(KELVANE_ROAD_SOURCE_DIR "/nfse_tomadas.xml"),
             QStringLiteral("nfse_tomadas.xml"));

    const QString importLog = QStringLiteral("trindle-importar.log");
    auto import = startDriver(r, QStringLiteral("o condutor do Trindle (primeira importação)"), importLog,
                              {QStringLiteral("importar"), folder, ini});
    r.menu({QStringLiteral("Movimentação"), QStringLiteral("Importar NFS-e")});
    awaitDriver(r, QStringLiteral("a tabela IBGE criada, as notas importadas e o Trindle fechado"), import, importLog);
    r.screenshot(QStringLiteral("importado"));
    r.then(QStringLiteral("a tabela IBGE e os lançamentos lidos de volta"), [] {
        const QString n = readDatabase(QStringLiteral("select count(*) from ibge")).at(0).at(0).toString();
        if (n != QStringLiteral("5571")) throw RoadFailure(("a tabela IBGE tem " + n + " municípios").toStdString());
        // The headers: number, value, ISS retained ("R"), Trindle's user 6,
        // the import mark, the key, the provider registered from the note.
        expectRows(QStringLiteral(
            "select l.la_nota_fiscal_inicial, l.la_especie, l.la_saida, cast(l.la_valor_contabil as integer), "
            "cast(l.la_tot_iss as integer), "
            "l.la_situacao, l.id_usuario, l.la_importacao, l.la_chave_nfe, r.re_cgc, r.re_razao_social, "
            "m.mu_codigo_ibge from lancamento_servico_ent l join representante r on r.id_empresa = l.id_empresa "
            "and r.id_representante = l.id_representante left join municipio m on m.id_municipio = r.id_municipio "
            "where l.la_importacao = 'S' order by l.la_nota_fiscal_inicial"),
            {QStringLiteral("701|NFS|2025-06-10|1000|50|R|6|S|ROADNFS1|33444555000181|Limpeza Baiana Serviços Ltda|2927408"),
             QStringLiteral("702|NFS|2025-06-10|2500|125|R|6|S|ROADNFS2|33444555000181|Limpeza Baiana Serviços Ltda|2927408")},
            "os lançamentos importados são");
        // One ISS line of each, with its base, rate (5 %), value and the
        // note's value.
        expectRows(QStringLiteral(
            "select l.la_nota_fiscal_inicial, cast(i.it_valor_base as integer), cast(i.it_aliquota as integer), "
            "cast(i.it_valor_imposto as integer), cast(i.it_valor_contabil as integer) from item_lancamento_servico_ent i join lancamento_servico_ent l on "
            "l.id_empresa = i.id_empresa and l.id_filial = i.id_filial and l.id_lancamento = i.id_lancamento "
            "where l.la_importacao = 'S' order by l.la_nota_fiscal_inicial, i.id_imposto"),
            {QStringLiteral("701|1000|5|50|1000"), QStringLiteral("702|2500|5|125|2500")}, "as linhas de imposto importadas são");
    });

    // "Importar [NFS-e Modelo 62]" on the provided tab: the branch's own
    // communication invoice (the authorised NFCom of the importer's tests,
    // issued by the road's branch) becomes an exit with one ICMS line.
    const QString nfcomFolder = QDir::cleanPath(QDir(QDir::homePath()).absoluteFilePath(QStringLiteral("../nfcom")));
    copyInto(r, QStringLiteral("a pasta das NFCom"), nfcomFolder,
             QStringLiteral(KELVANE_ROAD_SOURCE_DIR "/../data/nfcom/c12_filial_emitente.xml"), QStringLiteral("nfcom_saida.xml"));
    const QString nfcomLog = QStringLiteral("trindle-nfcom.log");
    auto nfcom = startDriver(r, QStringLiteral("o condutor do Trindle (NFCom)"), nfcomLog,
                             {QStringLiteral("nfcom"), nfcomFolder, ini});
    r.menu({QStringLiteral("Movimentação"), QStringLiteral("Importar NFS-e")});
    awaitDriver(r, QStringLiteral("a NFCom importada e o Trindle fechado"), nfcom, nfcomLog);
    r.then(QStringLiteral("a saída da NFCom lida de volta"), [] {
        // The header: number, species "NFC", kind "0", the issue date, the
        // value and the ICMS in cents, Trindle's user, the import mark, the
        // key and the recipient registered from the document.
        expectRows(QStringLiteral(
            "select l.la_nota_fiscal_inicial, l.la_especie, l.la_tipo, l.la_serie, l.la_saida, "
            "cast(l.la_valor_contabil * 100 as integer), cast(l.la_tot_icms * 100 as integer), l.id_usuario, "
            "l.la_importacao, l.la_chave_nfe, r.re_cgc, r.re_razao_social, r.re_cep from lancamento_saida l "
            "join representante r on r.id_empresa = l.id_empresa and r.id_representante = l.id_representante "
            "where l.la_especie = 'NFC'"),
            {QStringLiteral("1234|NFC|0|1|2024-01-15|14990|3073|6|S|29240112345678000195620010000012341012345678|"
                            "98765432000198|Padaria Boa Massa|41830000")},
            "as saídas importadas são");
        // Its one line: the ICMS of the regime with the document's base and
        // tax, the CFOP, IPI marked, PIS and COFINS not, the value.
        expectRows(QStringLiteral(
            "select im.im_tipo, i.id_codigo_fiscal, cast(i.it_valor_base * 100 as integer), "
            "cast(i.it_valor_imposto * 100 as integer), cast(i.it_valor_outras * 100 as integer), "
            "cast(i.it_valor_icms * 100 as integer), cast(i.it_valor_contabil * 100 as integer), i.it_sub_ipi, "
            "i.it_sub_pis, i.it_sub_cofins from item_lancamento_saida i join lancamento_saida l on "
            "l.id_empresa = i.id_empresa and l.id_filial = i.id_filial and l.id_lancamento = i.id_lancamento "
            "join imposto im on im.id_imposto = i.id_imposto where l.la_especie = 'NFC'"),
            {QStringLiteral("02|5.307|14990|3073|0|3073|14990|S|N|N")}, "as linhas da saída importada são");
    });

    // A layout chosen in the window: the road's file of that municipality,
    // imported on the taken tab, and its postings and tax lines read back,
    // all of the provider the Salvador file registered.
    const auto porLayout = [&](const QString& modo, const QString& municipio, const QString& arquivo,
                               const QString& prefixo, const QStringList& lancamentos, const QStringList& impostos) {
        const QString pasta = QDir::cleanPath(QDir(QDir::homePath()).absoluteFilePath(QStringLiteral("../") + modo));
        copyInto(r, QStringLiteral("a pasta das notas de ") + municipio, pasta,
                 QStringLiteral(KELVANE_ROAD_SOURCE_DIR "/") + arquivo, arquivo);
        const QString log = QStringLiteral("trindle-%1.log").arg(modo);
        auto condutor = startDriver(r, QStringLiteral("o condutor do Trindle (%1)").arg(municipio), log,
                                    {modo, pasta, ini});
        r.menu({QStringLiteral("Movimentação"), QStringLiteral("Importar NFS-e")});
        awaitDriver(r, QStringLiteral("as notas de %1 importadas e o Trindle fechado").arg(municipio), condutor, log);
        r.then(QStringLiteral("os lançamentos de %1 lidos de volta").arg(municipio), [=] {
            expectRows(QStringLiteral(
                "select l.la_nota_fiscal_inicial, l.la_especie, l.la_saida, cast(l.la_valor_contabil as integer), "
                "cast(l.la_tot_iss as integer), l.la_situacao, l.la_chave_nfe, r.re_cgc from lancamento_servico_ent l "
                "join representante r on r.id_empresa = l.id_empresa and r.id_representante = l.id_representante "
                "where l.la_chave_nfe starting with '%1' order by l.la_nota_fiscal_inicial")
                           .arg(prefixo),
                       lancamentos, ("os lançamentos de " + municipio + " são").toStdString().c_str());
            expectRows(QStringLiteral(
                "select l.la_nota_fiscal_inicial, cast(i.it_valor_base as integer), cast(i.it_aliquota as integer), "
                "cast(i.it_valor_imposto as integer) from item_lancamento_servico_ent i join lancamento_servico_ent l on "
                "l.id_empresa = i.id_empresa and l.id_filial = i.id_filial and l.id_lancamento = i.id_lancamento "
                "where l.la_chave_nfe starting with '%1' order by l.la_nota_fiscal_inicial, i.id_imposto")
                           .arg(prefixo),
                       impostos, ("as linhas de imposto de " + municipio + " são").toStdString().c_str());
        });
    };
    // Pojuca's file: two notes, then the list's page element.
    porLayout(QStringLiteral("pojuca"), QStringLiteral("Pojuca"), QStringLiteral("nfse_pojuca.xml"),
              QStringLiteral("ROADPJ"),
              {QStringLiteral("711|NFS|2025-06-12|800|40|R|ROADPJ1|33444555000181"),
               QStringLiteral("712|NFS|2025-06-12|300|15|R|ROADPJ2|33444555000181")},
              {QStringLiteral("711|800|5|40"), QStringLiteral("712|300|5|15")});
    porLayout(QStringLiteral("simoes"), QStringLiteral("Simões Filho"), QStringLiteral("nfse_simoes.xml"),
              QStringLiteral("ROADSF"), {QStringLiteral("721|NFS|2025-06-13|500|25|R|ROADSF1|33444555000181")},
              {QStringLiteral("721|500|5|25")});
    porLayout(QStringLiteral("conquista"), QStringLiteral("Vitória da Conquista"), QStringLiteral("nfse_conquista.xml"),
              QStringLiteral("ROADVC"), {QStringLiteral("731|NFS|2025-06-14|600|30|R|ROADVC1|33444555000181")},
              {QStringLiteral("731|600|5|30")});

    // The "Automação" page, on the installation's demonstration Brovik
    // database: the road's company copied there from the Utilities menu and
    // named in the Automação module's settings (the demonstration leaves
    // company 0 there); "Importar Notas" gives that database its IBGE table
    // and imports the road's file of services taken as movements with their
    // items, read back from BROVIK.FDB.
    r.menu({QStringLiteral("Utilitários"), QStringLiteral("Sicronizar Empresa  Automação")});
    r.expectMessage(QStringLiteral("Sincronização concluída"), QStringLiteral("OK"), QStringLiteral("sincronizado"));
    r.then(QStringLiteral("a empresa da estrada nos dados da Automação"), [] {
        const db::Row lancamento = readDatabase(QStringLiteral(
                                                    "select first 1 l.id_empresa, l.id_filial, e.em_nomerazao from "
                                                    "lancamento_servico_ent l join empresa e on e.id_empresa = l.id_empresa "
                                                    "where l.la_chave_nfe = 'ROADNFS1'"))
                                       .at(0);
        const QString empresa = lancamento.at(0).toString();
        // The copy leaves Brovik's own company 1 alone, and the road's
        // company is the installation's first: the Brovik side registers it
        // as that system would, with the branch of the road's notes.
        {
            db::Connection brovik;
            brovik.open(db::Coordinates{QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../Dados"))
                                            .filePath(QStringLiteral("BROVIK.FDB"))});
            const db::Params p{{QStringLiteral("e"), lancamento.at(0)},
                               {QStringLiteral("f"), lancamento.at(1)},
                               {QStringLiteral("n"), lancamento.at(2)}};
            if (brovik.selectOne(QStringLiteral("select count(*) from empresa where id_empresa = :e"), {p[0]}).at(0).toInt() == 0)
                brovik.execute(QStringLiteral("insert into empresa (id_empresa, em_nomerazao, em_fantasia, id_usuario, dt_update) "
                                              "values (:e, :n, :n, 6, current_timestamp)"),
                               {p[0], p[2]});
            brovik.execute(QStringLiteral("insert into filial_dados (id_empresa, id_filial, fl_exercicio, fl_nome, fl_cgc, "
                                          "fl_matriz, id_usuario, dt_update) values (:e, :f, date '2020-01-01', :n, "
                                          "'11222333000181', 'S', 6, current_timestamp)"),
                           p);
            brovik.execute(QStringLiteral("insert into filial (id_empresa, id_filial, id_usuario, dt_update) "
                                          "values (:e, :f, 6, current_timestamp)"),
                           {p[0], p[1]});
            brovik.commitIfActive();
            brovik.close();
        }
        const QString arquivo = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../ZoltuAutomacao"))
                                    .filePath(QStringLiteral("Automacao.ini"));
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) throw RoadFailure("a instalação não tem ZoltuAutomacao/Automacao.ini");
        QString texto = QString::fromUtf8(f.readAll());
        f.close();
        texto.replace(QStringLiteral("Empresa=0"), QStringLiteral("Empresa=") + empresa)
            .replace(QStringLiteral("Estabelecimento=0"), QStringLiteral("Estabelecimento=1"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto.toUtf8()) < 0)
            throw RoadFailure("Automacao.ini não gravado");
    });
    const QString brovikLog = QStringLiteral("trindle-automacao.log");
    auto brovik = startDriver(r, QStringLiteral("o condutor do Trindle (Automação)"), brovikLog,
                              {QStringLiteral("automacao"), folder, ini});
    r.menu({QStringLiteral("Movimentação"), QStringLiteral("Importar NFS-e")});
    awaitDriver(r, QStringLiteral("as notas gravadas na Automação e o Trindle fechado"), brovik, brovikLog);
    r.then(QStringLiteral("os movimentos da Automação lidos de volta"), [] {
        const QString banco = QStringLiteral("BROVIK.FDB");
        if (readDatabase(QStringLiteral("select count(*) from ibge"), banco).at(0).at(0).toString() != QStringLiteral("5571"))
            throw RoadFailure("a tabela IBGE da Automação não tem os 5571 municípios");
        // The headers: a service taken ("D", "1.933"), ISS retained ("R"),
        // the note's value, Trindle's user, the key, the provider
        // registered from the note with the Brovik columns.
        expectRows(QStringLiteral(
                       "select m.mv_numero_nota, m.mv_especie, m.mv_serie, m.mv_tipo, m.mv_situacao_nota, "
                       "m.id_codigo_fiscal, m.mv_data_emissao, cast(m.mv_total_documento as integer), "
                       "cast(m.mv_iss_valor as integer), m.id_usuario, m.mv_chave_nfe, r.re_cnpj, r.re_nome, "
                       "r.re_tipo, r.re_tipo_pessoa from movimentacao m join representante r on "
                       "r.id_empresa = m.id_empresa and r.id_representante = m.id_representante "
                       "where m.mv_chave_nfe starting with 'ROADNFS' order by m.mv_numero_nota"),
                   {QStringLiteral("701|NFS|A|D|R|1.933|2025-06-10|1000|50|6|ROADNFS1|33444555000181|"
                                   "Limpeza Baiana Serviços Ltda|A|J"),
                    QStringLiteral("702|NFS|A|D|R|1.933|2025-06-10|2500|125|6|ROADNFS2|33444555000181|"
                                   "Limpeza Baiana Serviços Ltda|A|J")},
                   "os movimentos gravados na Automação são", banco);
        // One item each: number 1, the line's value, ISS base, rate and
        // value, the taken side.
        expectRows(QStringLiteral(
                       "select m.mv_numero_nota, i.id_item, i.it_tipo, cast(i.it_valor_produto as integer), "
                       "cast(i.it_base_iss as integer), cast(i.it_iss as integer), cast(i.it_valor_iss as integer), "
                       "i.id_codigo_fiscal, i.it_unidade from item_movimentacao i join movimentacao m on "
                       "m.id_empresa = i.id_empresa and m.id_filial = i.id_filial and m.id_documento = i.id_documento "
                       "where m.mv_chave_nfe starting with 'ROADNFS' order by m.mv_numero_nota, i.id_item"),
                   {QStringLiteral("701|1|D|1000|1000|5|50|1.933|UN"), QStringLiteral("702|1|D|2500|2500|5|125|1.933|UN")},
                   "os itens gravados na Automação são", banco);
    });
}

// A file the program wrote, read back as text: a PDF through pdftotext, a
// text-mode print as it is; the text kept beside it, and each expected
// piece looked for.
void readBack(const QString& file, const QStringList& expected)
{
    QString read;
    if (file.endsWith(QStringLiteral(".pdf"))) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        if (!text.waitForFinished(30000) || text.exitCode() != 0)
            throw RoadFailure(("pdftotext falhou com " + file).toStdString());
        read = QString::fromUtf8(text.readAllStandardOutput());
    } else {
        QFile printed(file);
        if (!printed.open(QIODevice::ReadOnly)) throw RoadFailure(("não há impressão em " + file).toStdString());
        read = QString::fromLatin1(printed.readAll());
    }
    QFile keep(file + QStringLiteral(".txt"));
    if (keep.open(QIODevice::WriteOnly)) keep.write(read.toUtf8());
    // A piece "A && B" is two texts on one line.
    const QStringList lines = read.split(u'\n');
    QStringList missing;
    for (const QString& e : expected) {
        const QStringList both = e.split(QStringLiteral(" && "));
        bool found = false;
        for (const QString& l : lines)
            if (std::all_of(both.begin(), both.end(), [&l](const QString& b) { return l.contains(b); })) found = true;
        if (!found) missing << e;
    }
    if (!missing.isEmpty())
        throw RoadFailure(QStringLiteral("%1 não mostra: %2").arg(file, missing.join(QStringLiteral(" | "))).toStdString());
}

// A book through its template, exported to PDF from its window reached by
// the menu, and read back.
// Every book prints on A4, upright or lying: the first page's size as
// pdfinfo reads it, in whole millimetres.
void expectA4(const QString& file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(30000) || info.exitCode() != 0) throw RoadFailure(("pdfinfo falhou com " + file).toStdString());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts"))
                                          .match(QString::fromUtf8(info.readAllStandardOutput()));
    const auto mm = [&m](int i) { return qRound(m.captured(i).toDouble() * 25.4 / 72.0); };
    const bool a4 = m.hasMatch() && ((mm(1) == 210 && mm(2) == 297) || (mm(1) == 297 && mm(2) == 210));
    if (!a4)
        throw RoadFailure(QStringLiteral("a folha de %1 não é A4: %2 x %3 mm")
                              .arg(file)
                              .arg(m.hasMatch() ? mm(1) : 0)
                              .arg(m.hasMatch() ? mm(2) : 0)
                              .toStdString());
}

void bookPdf(Road& r, const QString& w, const QString& item, const QString& name, const QStringList& expected)
{
    r.menu({QStringLiteral("Relatórios"), QStringLiteral("Registros Entrada/Saída"), item});
    r.waitWindow(w);
    r.then(QStringLiteral("o modo texto desligado"), [w] {
        auto* text = qobject_cast<QCheckBox*>(Road::widget(w, QStringLiteral("chkModoTexto")));
        if (text && text->isChecked()) text->click();
    });
    r.screenshot(QStringLiteral("formulario"));
    const QString file = QDir(r.values().outputFolder).filePath(name);
    r.exportPdf(w, file);
    r.then(QStringLiteral("o PDF lido de volta"), [file, expected] { readBack(file, expected); });
    r.then(QStringLiteral("as folhas em A4"), [file] { expectA4(file); });
    r.click(w, QStringLiteral("Fechar"));
}

// The check listing of the month's entries through its template, exported
// to PDF: the road's document with its ICMS line, and the summary of the
// period's entry lines.
void entriesCheckPdf(Road& r)
{
    const QString w = QStringLiteral("TRpt_ConfEntrada");
    r.menu({QStringLiteral("Relatórios"), QStringLiteral("Conferências"), QStringLiteral("Lançamentos de Entrada")});
    r.waitWindow(w);
    r.screenshot(QStringLiteral("formulario"));
    const QString file = QDir(r.values().outputFolder).filePath(QStringLiteral("conferencia-entradas.pdf"));
    r.exportPdf(w, file);
    r.then(QStringLiteral("o PDF lido de volta"), [file] {
        readBack(file, {QStringLiteral("CONFERÊNCIA DOS LANÇAMENTOS DE ENTRADA"), kCompany,
                        QStringLiteral("004521 && ") + kSupplier.left(20) + QStringLiteral(" && 20.000,00"),
                        QStringLiteral("ICMS && 10.000,00 && 8,00 && 800,00"),
                        QStringLiteral("TOTAL DAS ENTRADAS DO PERÍODO && 20.000,00")});
    });
    r.click(w, QStringLiteral("Fechar"));
}

// An assessment listing reached from the listings menu and exported to
// PDF, read back; a listing's own choices are made before the export.
void listingPdf(Road& r, const QString& w, const QString& item, const QString& name, const QStringList& expected,
                const std::function<void()>& choose = {})
{
    r.menu({QStringLiteral("Relatórios"), QStringLiteral("Listagens"), item});
    r.waitWindow(w);
    if (choose) choose();
    r.screenshot(QStringLiteral("formulario"));
    const QString file = QDir(r.values().outputFolder).filePath(name);
    r.exportPdf(w, file);
    r.then(QStringLiteral("o PDF lido de volta"), [file, expected] { readBack(file, expected); });
    r.click(w, QStringLiteral("Fechar"));
}

// The assessment listings of the working month and year: the road's ICMS
// as the assessment stored it, the year's results and ICMS, the month's
// other revenues (none) and the ICMS reversals (none) under their headings.
void assessmentListingsPdf(Road& r)
{
    const QString year = QString::number(workingMonth().year());
    listingPdf(r, QStringLiteral("TRpt_Apuracao"), QStringLiteral("Apuração de Impostos"),
               QStringLiteral("listagem-apuracao.pdf"),
               {QStringLiteral("LISTAGEM CONFERENCIAL DE APURAÇÃO DE IMPOSTOS"), kCompany,
                kIcms + QStringLiteral(" && Mensal")});
    listingPdf(r, QStringLiteral("TRpt_OutrasReceitas"), QStringLiteral("Outras Receitas"),
               QStringLiteral("listagem-outras-receitas.pdf"), {QStringLiteral("LISTAGEM DE OUTRAS RECEITAS"), kCompany});
    listingPdf(r, QStringLiteral("TRpt_ApuracaoAnual"), QStringLiteral("Anual de Apuração de Impostos"),
               QStringLiteral("listagem-apuracao-anual.pdf"),
               {QStringLiteral("LISTAGEM ANUAL DE APURAÇÃO DE IMPOSTOS"), QStringLiteral("Período: ") + year, kIcms});
    listingPdf(r, QStringLiteral("TRpt_MensalApuracao"), QStringLiteral("Apuração do ICMS"),
               QStringLiteral("listagem-icms-p9.pdf"),
               {QStringLiteral("LIVRO DE REGISTRO DE APURAÇÃO DO ICMS - MODELO P9"), QStringLiteral("Ano: ") + year,
                QStringLiteral("800,00")});
    listingPdf(r, QStringLiteral("TRpt_Estorno"), QStringLiteral("Estornos"), QStringLiteral("listagem-estornos.pdf"),
               {QStringLiteral("Créditos Mensais && Estornos de Débito && Estornos de Crédito && Débitos Mensais"),
                kCompany},
               [&r] { r.pick(QStringLiteral("TRpt_Estorno"), QStringLiteral("cboImposto"), kIcms); });
}

// The same listing in text mode, "Analítico", sent to the printer: the
// road's printer keeps the raw job, read back with the road's document.
void entriesCheckText(Road& r)
{
    const QString w = QStringLiteral("TRpt_ConfEntrada");
    const QString job = QDir(r.values().outputFolder).filePath(QStringLiteral("impressora-2.prn"));
    r.menu({QStringLiteral("Relatórios"), QStringLiteral("Conferências"), QStringLiteral("Lançamentos de Entrada")});
    r.waitWindow(w);
    r.click(w, QStringLiteral("Modo Texto"));
    r.click(w, QStringLiteral("Analítico"));
    printTo(r, w, QStringLiteral("Impressora"));
    r.screenshot(QStringLiteral("modo-texto"));
    r.act(QStringLiteral("imprimir"),
          [w] { return Road::widget(w, QStringLiteral("def_btnPrinter")) && !QApplication::activePopupWidget(); },
          [w] { QTest::mouseClick(qobject_cast<QAbstractButton*>(Road::widget(w, QStringLiteral("def_btnPrinter"))), Qt::LeftButton); });
    r.waitUntil(QStringLiteral("o trabalho na impressora"), [job] {
        if (QMessageBox* box = Road::messageBox()) throw RoadFailure(("a impressão disse: " + box->text()).toStdString());
        return QFileInfo(job).size() > 0;
    });
    r.then(QStringLiteral("a conferência lida de volta"), [job] {
        readBack(job, {QStringLiteral("CONFERENCIA DOS LANCAMENTOS DE ENTRADA"), QStringLiteral("FOLHA/LIVRO :0000/0000"),
                       QStringLiteral("004521 && 20.000,00 && DISTRIBUIDORA PAULISTA"),
                       QStringLiteral("ICMS && 2.102 && 10.000,00 && 8,00 && 800,00"),
                       QStringLiteral("| TOTAL: && 20.000,00 && 1.265,00")});
    });
    r.click(w, QStringLiteral("Fechar"));
}

// The register of entries through its template, exported to PDF: the
// branch, the book's page and the road's document with its values.
void entriesBookPdf(Road& r)
{
    bookPdf(r, QStringLiteral("TRpt_RegistroEntrada"), QStringLiteral("Entradas ( ICMS / IPI )"),
            QStringLiteral("registro-entradas.pdf"),
            {QStringLiteral("LIVRO DE REGISTRO DE ENTRADAS"), kCnpj, QStringLiteral("FOLHA/LIVRO"),
             QStringLiteral("0004521 && 10.000,00 && 8,00 && 800,00"),
             QStringLiteral("TOTAL ICMS && 10.000,00 && 800,00")});
}

// The register of exits through its template, exported to PDF: the road
// posts no exit, so the month prints its header, the branch, the book's
// page and the month's block of totals, all zero.
void exitsBookPdf(Road& r)
{
    bookPdf(r, QStringLiteral("TRpt_RegistroSaida"), QStringLiteral("Saídas ( ICMS / IPI )"),
            QStringLiteral("registro-saidas.pdf"),
            {QStringLiteral("LIVRO DE REGISTRO DE SAIDAS"), kCnpj, QStringLiteral("FOLHA/LIVRO"),
             QStringLiteral("TOTAL DO MÊS")});
}

// The services register through its template, exported to PDF: the road
// posts no service document, so the month prints its header, the branch,
// the book's page and the blank month summary with the varying rate.
void servicesBookPdf(Road& r)
{
    bookPdf(r, QStringLiteral("TRpt_RegistroServico"), QStringLiteral("Serviços ( ISS )"),
            QStringLiteral("registro-servicos.pdf"),
            {QStringLiteral("LIVRO DE REGISTRO DE PRESTACAO DE SERVICOS - DO IMPOSTO SOBRE SERVICOS DE QUALQUER NATUREZA"),
             kCnpj, QStringLiteral("FOLHA/LIVRO"), QStringLiteral("ALIQUOTA DO ISS = && VARIADA"),
             QStringLiteral("ESPACO RESERVADO A FISCALIZACAO")});
}

// The numbering of the working year of the road's entries book, as the
// books left it: first page, then the pages of each month.
db::Row entriesBookNumbering()
{
    const int year = workingMonth().year();
    for (const db::Row& row : readDatabase(QStringLiteral(
             "select n.lv_ano, n.lv_inicial, n.lv_mes_01, n.lv_mes_02, n.lv_mes_03, n.lv_mes_04, n.lv_mes_05, "
             "n.lv_mes_06, n.lv_mes_07, n.lv_mes_08, n.lv_mes_09, n.lv_mes_10, n.lv_mes_11, n.lv_mes_12, n.lv_numero "
             "from numero_fiscal n join livro_fiscal l on l.id_empresa = n.id_empresa and l.id_filial = n.id_filial "
             "and l.id_livro = n.id_livro where l.lv_tipo = '00'")))
        if (row.at(0).toInt() == year) return row;
    throw RoadFailure("o livro de entradas não tem numeração no ano de trabalho");
}

// The opening and closing terms of the road's entries book, reached from
// the menu, with the road's accountant and an approval process typed in,
// exported to PDF and read back: the branch, the book, its page total (the
// first page, the term and the pages the books used so far), the
// accountant; the first page made a picture to look at; the numbering as
// it was.
void termPdf(Road& r)
{
    const QString w = QStringLiteral("TRpt_Termo");
    auto before = std::make_shared<db::Row>();
    r.then(QStringLiteral("a numeração do livro de entradas"), [before] { *before = entriesBookNumbering(); });
    r.menu({QStringLiteral("Relatórios"), QStringLiteral("Termo de Abertura/Encerramento")});
    r.waitWindow(w);
    r.pick(w, QStringLiteral("comboNumeracao"), QStringLiteral("LIVRO DE ENTRADAS"));
    r.pick(w, QStringLiteral("wwDBLookupCombo1"), kAccountant);
    r.typeInto(w, QStringLiteral("editOBS"), QStringLiteral("APROV. PROC. Nº 2026/0042"));
    r.screenshot(QStringLiteral("formulario"));
    const QString file = QDir(r.values().outputFolder).filePath(QStringLiteral("termo.pdf"));
    r.exportPdf(w, file);
    r.then(QStringLiteral("o PDF lido de volta"), [file, before] {
        int pages = 1;
        for (int i = 1; i <= 13; ++i) pages += before->at(i).isNull() ? 0 : before->at(i).toInt();
        const QString total = QString::number(pages);
        readBack(file, {QStringLiteral("TERMO DE ABERTURA"), QStringLiteral("TERMO DE ENCERRAMENTO"),
                        QStringLiteral("Contém este livro && ") + total + QStringLiteral(" && do nº 1 ao nº && ") + total,
                        QStringLiteral("Estabelecimento: && MATRIZ SALVADOR"), QStringLiteral("C.N.P.J.: && ") + kCnpj,
                        QStringLiteral("Livro: && LIVRO DE ENTRADAS"), QStringLiteral("Total de folhas: && ") + total,
                        QStringLiteral("APROV. PROC. Nº 2026/0042"), QStringLiteral("MARIA DAS GRACAS && ") + kAccountant});
    });
    r.then(QStringLiteral("a primeira página em imagem"), [file] {
        QProcess picture;
        picture.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                    QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                    QStringLiteral("1"), QStringLiteral("-singlefile"), file,
                                                    file.chopped(4) + QStringLiteral("-pagina")});
        if (!picture.waitForFinished(30000) || picture.exitCode() != 0)
            throw RoadFailure(("pdftoppm falhou com " + file).toStdString());
    });
    r.then(QStringLiteral("a numeração do livro inalterada"), [before] {
        const db::Row after = entriesBookNumbering();
        if (rowText(after) != rowText(*before))
            throw RoadFailure(("o termo mudou a numeração: " + rowText(*before) + " -> " + rowText(after)).toStdString());
    });
    r.click(w, QStringLiteral("Fechar"));
}

// The ICMS assessment book in text mode, printed to the raw printer queue.
// The queue is a stand-in "lp" first on the program's path that keeps what
// it is sent in a file of the output folder, as the printer would get it.
void icmsBookText(Road& r)
{
    const QString w = QStringLiteral("TRpt_RegistroICMS");
    const QString printed = QDir(r.values().outputFolder).filePath(QStringLiteral("apuracao-icms.prn"));
    const QString bin = QDir(r.values().outputFolder).filePath(QStringLiteral("bin"));
    r.then(QStringLiteral("a fila da impressora guardada em arquivo"), [printed, bin] {
        QDir().mkpath(bin);
        QFile lp(QDir(bin).filePath(QStringLiteral("lp")));
        if (!lp.open(QIODevice::WriteOnly)) throw RoadFailure("não foi possível criar a fila de impressão");
        lp.write(QStringLiteral("#!/bin/sh\ncat > '%1'\n").arg(printed).toUtf8());
        lp.close();
        lp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::remove(printed);
        qputenv("PATH", (bin + QStringLiteral(":") + qEnvironmentVariable("PATH")).toLocal8Bit());
    });
    r.menu({QStringLiteral("Relatórios"), QStringLiteral("Registros Entrada/Saída"), QStringLiteral("Apuração do ICMS")});
    r.waitWindow(w);
    r.act(QStringLiteral("marcar \"Modo Texto\""),
          [w] {
              QWidget* text = Road::widget(w, QStringLiteral("chkModoTexto"));
              return text && text->isVisible() && text->isEnabled();
          },
          [w] {
              auto* text = qobject_cast<QCheckBox*>(Road::widget(w, QStringLiteral("chkModoTexto")));
              if (!text->isChecked()) QTest::mouseClick(text, Qt::LeftButton);
              if (!text->isChecked()) throw RoadFailure("o modo texto não ficou marcado");
          });
    r.act(QStringLiteral("abrir a lista de saídas da impressão"),
          [w] { return Road::widget(w, QStringLiteral("mnuDevice")) != nullptr; },
          [w] { qobject_cast<QToolButton*>(Road::widget(w, QStringLiteral("mnuDevice")))->showMenu(); });
    r.act(QStringLiteral("escolher Impressora"),
          [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
          [] {
              auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
              for (QAction* a : menu->actions())
                  if (QString(a->text()).remove(u'&') == QStringLiteral("Impressora")) {
                      menu->setActiveAction(a);
                      QTest::keyClick(menu, Qt::Key_Return);
                      return;
                  }
              throw RoadFailure("a lista de saídas não tem Impressora");
          });
    r.screenshot(QStringLiteral("modo-texto"));
    r.act(QStringLiteral("imprimir"),
          [w] { return Road::widget(w, QStringLiteral("def_btnPrinter")) && !QApplication::activePopupWidget(); },
          [w] { QTest::mouseClick(qobject_cast<QAbstractButton*>(Road::widget(w, QStringLiteral("def_btnPrinter"))), Qt::LeftButton); });
    r.waitUntil(QStringLiteral("a impressão entregue à fila"), [printed] { return QFileInfo(printed).size() > 0; });
    r.then(QStringLiteral("a impressão lida de volta"), [printed] {
        readBack(printed, {QStringLiteral("LIVRO DE REGISTROS DE APURACAO DO ICMS (MENSAL)"), QStringLiteral("FOLHA/LIVRO"),
                           QStringLiteral("005-POR ENTRADAS/AQUISICOES COM CREDITO DO IMPOSTO && 800,00")});
    });
    r.click(w, QStringLiteral("Fechar"));
}

// The ICMS assessment book through its template, exported to PDF: the
// company after "FIRMA:", the CNPJ through its mask, the road's entry under
// its CFOP and the summary's credit line.
void icmsBookPdf(Road& r)
{
    bookPdf(r, QStringLiteral("TRpt_RegistroICMS"), QStringLiteral("Apuração do ICMS"),
            QStringLiteral("apuracao-icms.pdf"),
            {QStringLiteral("LIVRO REGISTRO DE APURAÇÃO DO ICMS"), QStringLiteral("FIRMA: && ") + kCompany,
             QStringLiteral("CNPJ: && ") + kCnpj, QStringLiteral("2.102 && 10.000,00 && 10.000,00 && 800,00"),
             QStringLiteral("005 && Por entradas/aquisições com crédito do imposto && 800,00")});
}

// The other revenues of a month never assessed (September): choosing it
// computes and saves its row at once, the percentages left at zero taken
// from the general parameters, and the boxes show them as saved.
void revenuesOfAMonthNeverAssessed(Road& r)
{
    const QString w = QStringLiteral("TDlgOutraReceita");
    r.menu({QStringLiteral("Movimentação"), QStringLiteral("Outras Receitas Fiscais")});
    r.waitWindow(w);
    r.act(QStringLiteral("escolher setembro na árvore"),
          [w] {
              auto* tree = qobject_cast<QTreeWidget*>(Road::widget(w, QStringLiteral("TreeViewMeses")));
              return tree && tree->isVisible() && tree->topLevelItem(0) && tree->topLevelItem(0)->childCount() == 12;
          },
          [w] {
              auto* tree = qobject_cast<QTreeWidget*>(Road::widget(w, QStringLiteral("TreeViewMeses")));
              QTreeWidgetItem* setembro = tree->topLevelItem(0)->child(8);
              tree->scrollToItem(setembro);
              QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(setembro).center());
          });
    r.waitUntil(QStringLiteral("a linha de setembro na tela"), [w] {
        auto* e = qobject_cast<QLineEdit*>(Road::widget(w, QStringLiteral("OR_PER_MERCADORIA")));
        return e && e->isEnabled() && !e->text().isEmpty();
    });
    r.screenshot(QStringLiteral("setembro"));
    r.then(QStringLiteral("as porcentagens como gravadas"), [w] {
        const struct {
            const char* field;
            const char* shown;
        } boxes[] = {{"OR_PER_MERCADORIA", "8,00%"}, {"OR_PER_COMBUSTIVEL", "1,60%"}, {"OR_PER_MATERIA_PRIMA", "8,00%"}};
        QStringList wrong;
        for (const auto& b : boxes) {
            auto* e = qobject_cast<QLineEdit*>(Road::widget(w, QLatin1String(b.field)));
            const QString shown = e ? e->text() : QStringLiteral("<sem campo>");
            if (shown != QLatin1String(b.shown)) wrong << QStringLiteral("%1 \"%2\"").arg(QLatin1String(b.field), shown);
        }
        if (!wrong.isEmpty()) throw RoadFailure(("setembro mostra " + wrong.join(QStringLiteral(", "))).toStdString());
    });
    r.click(w, QStringLiteral("Fechar"));
}

// The taxes of substitution and of IPI joined to the regime after the
// month's work, so no step before sees them: the assessment books of both
// then find their tax.
// The road's regime opened for editing. Its locate page opens on its code:
// its description is chosen first, the page closed, then the regime looked
// up by it.
void editRoadRegime(Road& r, const QString& g)
{
    r.press(QString(), QKeySequence(QStringLiteral("Ctrl+Alt+T")));
    r.waitWindow(g);
    r.click(g, QStringLiteral("Localizar"));
    r.pick(g, QStringLiteral("cboFieldLocate"), QStringLiteral("Descrição"));
    r.click(g, QStringLiteral("Localizar"));
    r.locate(g, kRegime);
    r.click(g, QStringLiteral("Editar"));
}

// An edited record stays on the page: saved when "Salvar" is off again.
void saveRoadRegime(Road& r, const QString& g)
{
    r.screenshot(QStringLiteral("regime"));
    r.click(g, QStringLiteral("Salvar"));
    r.waitUntil(QStringLiteral("o regime salvo"), [g] {
        if (QMessageBox* box = Road::messageBox()) throw RoadFailure(("o regime disse: " + box->text()).toStdString());
        QWidget* w = Road::window(g);
        if (!w) return false;
        for (QToolButton* b : w->findChildren<QToolButton*>())
            if (b->text().remove(u'&') == QStringLiteral("Salvar")) return !b->isEnabled();
        return false;
    });
    r.click(g, QStringLiteral("Fechar"));
}

// A tax of the seed added to the road's regime, monthly since 2020, so that
// the posting windows offer it; row is where the new line lands.
void addRegimeTax(Road& r, int row, const QString& tax)
{
    const QString g = QStringLiteral("TDlgCadRegime");
    editRoadRegime(r, g);
    r.insertRow(g, QString());
    r.cell(g, QString(), row, QStringLiteral("Imposto"), tax);
    r.cell(g, QString(), row, QStringLiteral("Vigora"), QStringLiteral("01/01/2020"));
    r.cell(g, QString(), row, QStringLiteral("Período"), QStringLiteral("M"));
    r.cell(g, QString(), row, QStringLiteral("Ordem"), QString::number(row + 1));
    saveRoadRegime(r, g);
}

// A services invoice (provided or taken) typed with one tax line and saved.
struct ServiceInvoiceTyped {
    QString dateField, date, person, series, number, value, tax, base, rate, taxValue;
};

void typeServiceInvoice(Road& r, const QString& w, const ServiceInvoiceTyped& n)
{
    r.click(w, QStringLiteral("Novo"));
    r.typeInto(w, n.dateField, n.date);
    r.pick(w, QStringLiteral("comboRep"), n.person);
    r.typeInto(w, QStringLiteral("Espécie"), QStringLiteral("NFS"));
    r.typeInto(w, QStringLiteral("Série"), n.series);
    r.typeInto(w, QStringLiteral("Número Inicial"), n.number);
    r.typeInto(w, QStringLiteral("Número Final"), n.number);
    r.pick(w, QStringLiteral("cboImposto"), n.tax);
    r.typeInto(w, QStringLiteral("Base"), n.base);
    r.typeInto(w, QStringLiteral("Aliq%"), n.rate);
    r.typeInto(w, QStringLiteral("Vl. Imposto"), n.taxValue);
    r.click(w, QStringLiteral("Incluir"));
    // The header's accounting value is the sum of its lines' each time one
    // is included, and a withholding line adds nothing to it: it is typed
    // once the lines are in.
    r.typeInto(w, QStringLiteral("editValorContabil"), n.value);
    r.screenshot(QStringLiteral("nota"));
    r.click(w, QStringLiteral("Salvar"));
    r.expectSaved(w, QStringLiteral("Número Inicial"));
}

void substitutionAndIpiTaxes(Road& r)
{
    const QString w = QStringLiteral("TDlgCadImposto");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Impostos")});
    r.waitWindow(w);
    struct Tax {
        QString name, title, kind;
    } const list[] = {{kSubst, QStringLiteral("ICMS ST"), QStringLiteral("ICMS SUBST.")},
                      {kIpi, QStringLiteral("IPI"), QStringLiteral("IPI")}};
    r.click(w, QStringLiteral("Novo"));
    for (const Tax& t : list) {
        r.typeInto(w, QStringLiteral("IM_DESCRICAO"), t.name);
        r.typeInto(w, QStringLiteral("IM_TITULO"), t.title);
        r.pick(w, QStringLiteral("IM_TIPO"), t.kind);
        r.pick(w, QStringLiteral("IM_VISUALIZAR_LANCAMENTO"), QStringLiteral("Entradas"));
        r.typeInto(w, QStringLiteral("IM_APURAR_PELA_MATRIZ"), QStringLiteral("N"));
        for (const char* column : {"IM_BASE", "IM_ISENTAS", "IM_OUTRAS"})
            r.typeInto(w, QString::fromLatin1(column), QStringLiteral("0"));
        r.typeInto(w, QStringLiteral("IM_IMPOSTO"), QStringLiteral("2"));
        r.click(w, QStringLiteral("Salvar"));
        r.expectSaved(w, QStringLiteral("IM_DESCRICAO"));
    }
    r.click(w, QStringLiteral("Fechar"));

    const QString g = QStringLiteral("TDlgCadRegime");
    editRoadRegime(r, g);
    int row = 2;
    for (const QString& tax : {kSubst, kIpi}) {
        r.insertRow(g, QString());
        r.cell(g, QString(), row, QStringLiteral("Imposto"), tax);
        r.cell(g, QString(), row, QStringLiteral("Vigora"), QStringLiteral("01/01/2020"));
        r.cell(g, QString(), row, QStringLiteral("Receita"), kIcmsRevenue);
        r.cell(g, QString(), row, QStringLiteral("Período"), QStringLiteral("M"));
        r.cell(g, QString(), row, QStringLiteral("Fórmula"), QStringLiteral("ANTECIPACAO PARCIAL"));
        r.cell(g, QString(), row, QStringLiteral("Ordem"), QString::number(row + 1));
        r.cell(g, QString(), row, QStringLiteral("Vencimento"), QStringLiteral("25"));
        ++row;
    }
    saveRoadRegime(r, g);
}

// The book of ICMS under substitution through its template, exported to
// PDF: nothing of the tax was posted, so the book prints its two pages
// with the branch, its page numbers and the summary's lines blank.
void substitutionBookPdf(Road& r)
{
    bookPdf(r, QStringLiteral("TRpt_RegistroSUBST"), QStringLiteral("Apuração do ICMS SUBST."),
            QStringLiteral("apuracao-subst.pdf"),
            {QStringLiteral("LIVRO REGISTRO DE APURAÇÃO DO ICMS SUBSTITUIÇÃO TRIBUTÁRIA"), kCnpj,
             QStringLiteral("SUB-PERÍODO: && Mensal"), QStringLiteral("ENTRADAS"), QStringLiteral("SAÍDAS"),
             QStringLiteral("001 && Por saídas/prestações com débito do imposto"),
             QStringLiteral("014 && Saldo credor (crédito menos débito) a transportar para o período seguinte")});
}

// The IPI book through its template, exported to PDF: its title names the
// month's sub-period, the CFOP groups print their subtotal rows blank.
void ipiBookPdf(Road& r)
{
    bookPdf(r, QStringLiteral("TRpt_RegistroIPI"), QStringLiteral("Apuração do IPI"), QStringLiteral("apuracao-ipi.pdf"),
            {QStringLiteral("LIVRO DE REGISTRO DE APURAÇÃO DO IPI (Mensal)"), kCnpj, QStringLiteral("FOLHA"),
             QStringLiteral("1.000 - DO ESTADO"), QStringLiteral("SUBTOTAL 1.0"), QStringLiteral("SUBTOTAL 7.0"),
             QStringLiteral("001 && Por saídas/prestações com débito do imposto"),
             QStringLiteral("013 && Imposto a recolher")});
}

// The ICMS book grouped over a month range through its template, exported
// to PDF: both months on the road's assessed month, the road's entry under
// its CFOP and the entries' total.
void groupedIcmsBookPdf(Road& r)
{
    bookPdf(r, QStringLiteral("TRpt_RegistroICMSAgrupado"), QStringLiteral("Apuração do ICMS Agrupado"),
            QStringLiteral("apuracao-icms-agrupado.pdf"),
            {QStringLiteral("LIVRO DE REGISTRO DE ICMS AGRUPADO"), QStringLiteral("SUB-PERÍODO: && Mensal"),
             QStringLiteral("ENTRADAS"), QStringLiteral("2.102 && 10.000,00 && 10.000,00 && 800,00"),
             QStringLiteral("TOTAL && 10.000,00 && 10.000,00 && 800,00"),
             QStringLiteral("SAÍDAS")});
}

// The special credit book through its template, exported to PDF: the road
// typed no special credit, so its transfer sections print blank and every
// balance is 0,00, under the branch and the book's page numbers.
void specialCreditBookPdf(Road& r)
{
    // A new branch starts without this book: the accountant registers it
    // and its numbering of the working year first.
    const QString n = QStringLiteral("TDlgCadLivroFiscal");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Numeração dos Livros Fiscais")});
    r.waitWindow(n);
    r.click(n, QStringLiteral("Novo"));
    r.typeInto(n, QStringLiteral("ID_LIVRO"), QStringLiteral("7"));
    r.typeInto(n, QStringLiteral("LV_DESCRICAO"), QStringLiteral("LIVRO ESPECIAL DE CRÉDITOS ACUMULADOS"));
    r.pick(n, QStringLiteral("LV_TIPO"), QStringLiteral("Livro Especial de Crédito"));
    r.insertRow(n, QString());
    r.cell(n, QString(), 0, QStringLiteral("Ano"), QString::number(workingMonth().year()));
    r.cell(n, QString(), 0, QStringLiteral("Página"), QStringLiteral("1"));
    r.cell(n, QString(), 0, QStringLiteral("Número"), QStringLiteral("1"));
    r.cell(n, QString(), 0, QStringLiteral("Inicial"), QStringLiteral("1"));
    r.screenshot(QStringLiteral("numeracao"));
    r.click(n, QStringLiteral("Salvar"));
    r.expectSaved(n, QStringLiteral("LV_DESCRICAO"));
    r.click(n, QStringLiteral("Fechar"));
    bookPdf(r, QStringLiteral("TRpt_LivroEspecialCredito"), QStringLiteral("Livro Especial de Créditos Acumulados"),
            QStringLiteral("livro-especial.pdf"),
            {QStringLiteral("LIVRO ESPECIAL DE CRÉDITOS ACUMULADOS"), kCnpj, QStringLiteral("SUB-PERÍODO: && Mensal"),
             QStringLiteral("FOLHA Nº: && 0001"), QStringLiteral("ENTRADAS"), QStringLiteral("SAÍDAS"),
             QStringLiteral("009 && Saldo credor acumulado dos meses anteriores && 0,00"),
             QStringLiteral("014 && Saldo credor (crédito menos débito) a transportar para o mês seguinte && 0,00")});
}

// The invoices of services provided: the window from its shortcut, a new
// invoice with the ISS instalment tab and the printer; then a product saved
// and its "Recalcular Pis/Cofins" dialog opened with its defaults.
void servicesProvided(Road& r)
{
    const QString w = QStringLiteral("TDlgServico");
    r.press(QString(), QKeySequence(QStringLiteral("Ctrl+F12")));
    r.waitWindow(w);
    r.click(w, QStringLiteral("Novo"));
    r.typeInto(w, QStringLiteral("Espécie"), QStringLiteral("NFS"));
    r.screenshot(QStringLiteral("nova"));
    r.act(QStringLiteral("a aba \"Parcelamento Retenção\""), [w] { return Road::window(w) != nullptr; },
          [w] {
              for (QTabWidget* tabs : Road::window(w)->findChildren<QTabWidget*>())
                  for (int i = 0; i < tabs->count(); ++i)
                      if (tabs->tabText(i) == QStringLiteral("Parcelamento Retenção")) tabs->setCurrentIndex(i);
          });
    r.screenshot(QStringLiteral("parcelamento"));
    r.click(w, QStringLiteral("Cancelar"));
    r.expectMessage(QStringLiteral("Confirma cancelamento"), QStringLiteral("Sim"));
    r.click(w, QStringLiteral("Fechar"));

    const QString p = QStringLiteral("TDlgCadProduto");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Produto / Serviço")});
    r.waitWindow(p);
    r.click(p, QStringLiteral("Novo"));
    r.typeInto(p, QStringLiteral("PR_NOME"), QStringLiteral("CONSULTORIA FISCAL"));
    r.click(p, QStringLiteral("Salvar"));
    r.expectSaved(p, QStringLiteral("PR_NOME"));
    // The form is on a new product already: given up, the saved one is shown
    // again, and the button is for it.
    r.click(p, QStringLiteral("Cancelar"));
    r.waitUntil(QStringLiteral("o produto salvo de volta, com o botão ativo"), [p] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(u'&') == QStringLiteral("Sim")) b->click();
        for (QAbstractButton* b : Road::window(p)->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Recalcular Pis/Cofins")) return b->isEnabled();
        return false;
    });
    r.screenshot(QStringLiteral("produto"));
    r.click(p, QStringLiteral("Recalcular Pis/Cofins"));
    r.waitDialog(QStringLiteral("Recalcular Pis/Cofins"));
    r.screenshot(QStringLiteral("recalcular"));
    r.click(QStringLiteral("Recalcular Pis/Cofins"), QStringLiteral("Cancelar"));
    r.click(p, QStringLiteral("Fechar"));
}

// The DMED of the road's year: a patient registered with a CPF, the seed's
// ISS added to the regime, an invoice of services provided to the patient
// saved, and Movimentação → "Dmed" writing the file into the output folder
// with the calendar year of the last layout the program has; the file read
// back line by line.
void dmed(Road& r)
{
    registerPerson(r, {kPatient, QStringLiteral("Cliente"), QStringLiteral("RE_CPF"), kPatientCpf,
                       QStringLiteral("Não"), QStringLiteral("RUA DA SAUDE, 10"), QStringLiteral("SALVADOR"),
                       QStringLiteral("BA"), QStringLiteral("2927408"), QStringLiteral("paciente")});

    // The services window offers the taxes of the company's regime.
    addRegimeTax(r, 4, QStringLiteral("ISS"));

    const QString w = QStringLiteral("TDlgServico");
    r.press(QString(), QKeySequence(QStringLiteral("Ctrl+F12")));
    r.waitWindow(w);
    typeServiceInvoice(r, w, {QStringLiteral("Data Saída"), day(15), kPatient, QStringLiteral("A"), QStringLiteral("101"),
                              QStringLiteral("1.234,56"), QStringLiteral("ISS"), QStringLiteral("1.234,56"),
                              QStringLiteral("5,00"), QStringLiteral("61,73")});
    r.click(w, QStringLiteral("Fechar"));

    const QString d = QStringLiteral("sysDlgDmed");
    const QString file = QDir(r.values().outputFolder).filePath(QStringLiteral("DMED.TXT"));
    r.menu({QStringLiteral("Movimentação"), QStringLiteral("Dmed")});
    r.waitWindow(d);
    r.then(QStringLiteral("os anos, o contador e o tipo de declarante"), [d] {
        auto* movement = qobject_cast<QComboBox*>(Road::widget(d, QStringLiteral("cboAnoReferencia")));
        auto* accountant = qobject_cast<QComboBox*>(Road::widget(d, QStringLiteral("wwDBLookupCombo1")));
        auto* type = qobject_cast<QComboBox*>(Road::widget(d, QStringLiteral("cboTipoDeclarante")));
        const QString year = QString::number(workingMonth().year());
        if (!movement || movement->currentText() != year)
            throw RoadFailure("o ano do movimento não é o ano de trabalho");
        if (!accountant || accountant->currentText() != kAccountant)
            throw RoadFailure("o contador da estrada não está escolhido");
        if (!type || type->currentText() != QStringLiteral("Prestador de serviço de saúde"))
            throw RoadFailure("o tipo de declarante não é o prestador de serviço de saúde");
    });
    r.pick(d, QStringLiteral("cboAnoCalendario"), QStringLiteral("2025"));
    r.typeInto(d, QStringLiteral("EditArquivo"), QDir::toNativeSeparators(file));
    r.screenshot(QStringLiteral("digitado"));
    r.click(d, QStringLiteral("Gerar Dmed"));
    r.expectMessage(QStringLiteral("Dmed gerada com sucesso!"), QStringLiteral("OK"), QStringLiteral("gerada"));
    // Written again over itself: the question first, declined, then confirmed.
    r.click(d, QStringLiteral("Gerar Dmed"));
    r.expectMessage(QStringLiteral("já existe e será apagado!"), QStringLiteral("Não"), QStringLiteral("existe"));
    r.click(d, QStringLiteral("Gerar Dmed"));
    r.expectMessage(QStringLiteral("já existe e será apagado!"), QStringLiteral("Sim"));
    r.expectMessage(QStringLiteral("Dmed gerada com sucesso!"), QStringLiteral("OK"));
    r.then(QStringLiteral("o arquivo da Dmed lido de volta"), [file] {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) throw RoadFailure(("sem o arquivo " + file).toStdString());
        const QByteArray bytes = f.readAll();
        if (!bytes.endsWith("\r\n") || bytes.count("\r\n") != bytes.count('\n'))
            throw RoadFailure("as linhas da Dmed não terminam em CR LF");
        QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
        lines.removeLast();
        const QString year = QString::number(workingMonth().year());
        QString cnpj;
        for (QChar c : kCnpj)
            if (c.isDigit()) cnpj += c;
        const QStringList expected{
            QStringLiteral("Dmed|2025|") + year + QStringLiteral("|N|||"),
            QStringLiteral("RESPO|00000000000|") + kAccountant + QStringLiteral("|00|00000000||||"),
            QStringLiteral("DECPJ|") + cnpj + QStringLiteral("|") + kCompany + QStringLiteral("|1||||N|||"),
            QStringLiteral("PSS|"),
            QStringLiteral("RPPSS|52998224725|") + kPatient + QStringLiteral("|123456|"),
            QStringLiteral("FIMDmed|")};
        if (lines != expected)
            throw RoadFailure(("a Dmed lida: " + lines.join(QStringLiteral(" / "))).toStdString());
    });
    r.click(d, QStringLiteral("Fechar"));
}

// The registry listings from the listings menu, exported to PDF: the
// current fiscal codes, the road's company with its situation, its persons
// numbered from "Página Inicial" and the month's fiscal details.
void registryListingsPdf(Road& r)
{
    listingPdf(r, QStringLiteral("TRpt_CodigoFiscal"), QStringLiteral("Codigo Fiscal"),
               QStringLiteral("listagem-codigos-fiscais.pdf"),
               {QStringLiteral("Listagem dos Códigos Fiscais"), QStringLiteral("2.102 && COMPRA")},
               [&r] { r.click(QStringLiteral("TRpt_CodigoFiscal"), QStringLiteral("Atual")); });
    listingPdf(r, QStringLiteral("TRpt_Empresa"), QStringLiteral("Empresa"), QStringLiteral("listagem-empresas.pdf"),
               {QStringLiteral("Listagem de Empresas"), QStringLiteral("001 && ") + kCompany.left(30) +
                                                            QStringLiteral(" && Ativa")});
    listingPdf(r, QStringLiteral("TRpt_Representante"), QStringLiteral("Pessoas"),
               QStringLiteral("listagem-pessoas.pdf"),
               {QStringLiteral("Listagem de Pessoas"), QStringLiteral("Folha: && 0015"), kSupplier.left(30)},
               [&r] { r.typeInto(QStringLiteral("TRpt_Representante"), QStringLiteral("editPagina"), QStringLiteral("15")); });
    listingPdf(r, QStringLiteral("TRpt_Detalhe_Fiscal"), QStringLiteral("Detalhamento Fiscal"),
               QStringLiteral("listagem-detalhamento.pdf"), {QStringLiteral("Detalhamento Fiscal"), kCompany});
}

// The federal taxes: the quarter's statement under Lucro Real, the road's
// company's regime, with its purchases block, from the listings menu and the
// month's withholdings of services provided and taken from the check
// listings menu, exported to PDF.
void federalListingsPdf(Road& r)
{
    listingPdf(r, QStringLiteral("TRpt_ListImpostoFed"), QStringLiteral("Impostos Federais"),
               QStringLiteral("listagem-impostos-federais.pdf"),
               {QStringLiteral("Listagem de Impostos Federais - Lucro Real"), kCompany,
                QStringLiteral("IRPJ a pagar"), QStringLiteral("Compras (entradas do ICMS) && 10.000,00 && 10.000,00"),
                QStringLiteral("Ano: ") + QString::number(workingMonth().year())},
               [&r] { r.click(QStringLiteral("TRpt_ListImpostoFed"), QStringLiteral("Lucro Real")); });
    for (const auto& [item, w, name, title] :
         {std::tuple{"Impostos Federais", "TRpt_RegistroConfImposto", "conferencia-retencoes.pdf",
                     "Conferência das Retenções de Impostos Federais"},
          std::tuple{"Impostos Federais Tomados", "TRpt_RegistroConfImpostoTomado", "conferencia-retencoes-tomadas.pdf",
                     "Conferência das Retenções de Impostos Federais Tomados"}}) {
        const QString window = QString::fromLatin1(w);
        r.menu({QStringLiteral("Relatórios"), QStringLiteral("Conferências"), QString::fromUtf8(item)});
        r.waitWindow(window);
        r.screenshot(QStringLiteral("formulario"));
        const QString file = QDir(r.values().outputFolder).filePath(QString::fromLatin1(name));
        r.exportPdf(window, file);
        const QString heading = QString::fromUtf8(title);
        r.then(QStringLiteral("o PDF lido de volta"),
               [file, heading] { readBack(file, {heading, kCompany, QStringLiteral("TOTAL GERAL")}); });
        r.click(window, QStringLiteral("Fechar"));
    }
}

// The DMS of the working month: the branch's municipal activity and CGA
// registration typed on the company's branch page, then Relatórios, "DMS",
// the month, the kind SG and the road's folder; the file of the generated
// name read back. The road posts no service of its own in the month, so
// the file is the opening and the closing records.
void dms(Road& r)
{
    const QString c = QStringLiteral("TDlgCadEmpresa");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Empresas/Filiais")});
    r.waitWindow(c);
    r.click(c, QStringLiteral("Localizar"));
    r.pick(c, QStringLiteral("cboFieldLocate"), QStringLiteral("Razão Social"));
    r.click(c, QStringLiteral("Localizar"));
    r.locate(c, kCompany);
    r.click(c, QStringLiteral("Editar"));
    r.then(QStringLiteral("a página da filial"), tabPage(c, QStringLiteral("Detalhe Filial")));
    r.typeInto(c, QStringLiteral("PAR_ATIVIDADE_MUNICIPAL"), QStringLiteral("1234"));
    r.typeInto(c, QStringLiteral("PAR_CGA_INCRICAO"), QStringLiteral("123456"));
    r.typeInto(c, QStringLiteral("PAR_CGA_ORDEM"), QStringLiteral("001"));
    r.typeInto(c, QStringLiteral("PAR_CGA_DIGITO"), QStringLiteral("09"));
    r.screenshot(QStringLiteral("parametros"));
    r.click(c, QStringLiteral("Salvar"));
    // The branch's data in force since the opening is mended, not renewed.
    r.expectMessage(QStringLiteral("Você realizou uma alteração no cadastro da filial"), QStringLiteral("Não"),
                    QStringLiteral("correcao"));
    expectEditSaved(r, c, QStringLiteral("a filial salva"));
    r.click(c, QStringLiteral("Fechar"));

    const QString w = QStringLiteral("sysDlgDMS");
    const QString folder = r.values().outputFolder;
    const QString month = workingMonth().toString(QStringLiteral("MMyyyy"));
    const QString file = QDir(folder).filePath(QStringLiteral("12345600109_") + month + QStringLiteral("_SG.DFI"));
    r.menu({QStringLiteral("Relatórios"), QStringLiteral("DMS")});
    r.waitWindow(w);
    r.pick(w, QStringLiteral("def_cboMes"), core::MonthCaptions().at(workingMonth().month() - 1));
    r.pick(w, QStringLiteral("cboTipoServico"), QStringLiteral("SG - Outros Serviços Tributados pelo ISS"));
    r.typeInto(w, QStringLiteral("EditArquivo"), QDir::toNativeSeparators(folder));
    r.screenshot(QStringLiteral("digitado"));
    r.click(w, QStringLiteral("Gerar DMS"));
    r.expectMessage(QStringLiteral("DMS gerada com SUCESSO !"), QStringLiteral("OK"), QStringLiteral("gerada"));
    r.then(QStringLiteral("o arquivo lido de volta"), [file, month] {
        const QList<QByteArray> lines = crlfLines(readBack(file), file);
        const QString cnpj = QString(kCnpj).remove(u'.').remove(u'/').remove(u'-');
        const QString opening = QStringLiteral("IN") + month + cnpj + QStringLiteral("12345600109SG");
        if (lines.isEmpty() || QString::fromLatin1(lines.first()) != opening)
            throw RoadFailure(("o registro IN não é o da filial no mês: " + QString::fromLatin1(lines.value(0))).toStdString());
        const QString closing = QStringLiteral("F%1").arg(lines.size() - 1, 5, 10, QChar(u'0'));
        if (QString::fromLatin1(lines.last()) != closing)
            throw RoadFailure(("o registro F não conta as linhas: " + QString::fromLatin1(lines.last())).toStdString());
    });
    r.click(w, QStringLiteral("Fechar"));
}

// The month handed to the PGDAS-D program: the branch's access code typed
// once, "Conectar", and the road's stand-in "java" (first on the path)
// writes the arguments it got; the code stays in the branch's one row and
// comes back masked when the form opens again.
void pgdas(Road& r)
{
    const QString w = QStringLiteral("TRpt_Pgdas");
    const QString code = QStringLiteral("ROAD-7731xq");
    const QString written = QDir(r.values().outputFolder).filePath(QStringLiteral("pgdas.args"));
    r.then(QStringLiteral("sem argumentos de antes"), [written] { QFile::remove(written); });
    r.menu({QStringLiteral("Movimentação"), QStringLiteral("Pgdas")});
    r.waitWindow(w);
    r.typeInto(w, QStringLiteral("EditCodigoAcesso"), code);
    r.screenshot(QStringLiteral("digitado"));
    r.click(w, QStringLiteral("Conectar"));
    r.waitUntil(QStringLiteral("o java de teste iniciado"), [written] { return QFile::exists(written); });
    r.then(QStringLiteral("os argumentos lidos de volta"), [written, code] {
        const QStringList got = QString::fromUtf8(readBack(written)).split(u'\n', Qt::SkipEmptyParts);
        const QStringList expected{QStringLiteral("-jar"),
                                   QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Pgdas.jar")),
                                   QStringLiteral("11222333000181"),
                                   kResponsibleCpf,
                                   code,
                                   QStringLiteral("chrome"),
                                   workingMonth().toString(QStringLiteral("MMyyyy")),
                                   QStringLiteral("0,00")};
        if (got != expected)
            throw RoadFailure(("o Pgdas recebeu [" + got.join(u'|') + "], e não [" + expected.join(u'|') + "]")
                                  .toStdString());
        const std::vector<db::Row> rows =
            readDatabase(QStringLiteral("select ID_FILIAL, FA_CODIGO_ACESSO_PGDAS from FILIAL_ACESSO"));
        if (rows.size() != 1 || rows[0].at(1).toString() != code)
            throw RoadFailure(("FILIAL_ACESSO tem " + QString::number(rows.size()) + " linhas").toStdString());
    });
    r.click(w, QStringLiteral("Fechar"));
    r.menu({QStringLiteral("Movimentação"), QStringLiteral("Pgdas")});
    r.waitWindow(w);
    r.then(QStringLiteral("o código de volta, mascarado"), [w, code] {
        auto* edit = qobject_cast<QLineEdit*>(Road::widget(w, QStringLiteral("EditCodigoAcesso")));
        if (!edit || edit->text() != code) throw RoadFailure("o código gravado não voltou ao abrir o Pgdas");
        if (edit->echoMode() != QLineEdit::Password) throw RoadFailure("o código de acesso aparece sem máscara");
    });
    r.screenshot(QStringLiteral("reaberto"));
    r.click(w, QStringLiteral("Fechar"));
}

// A Sintegra file written elsewhere (tests/road/sintegra_importacao.txt: one
// entry invoice of a supplier not yet registered, dated outside the working
// month) imported through Utilitários; the posting, its tax line and the
// new person are read back from the installation's database.
void sintegraImport(Road& r)
{
    const QString w = QStringLiteral("sysDlgImport_Export_Sintegra");
    const QString file = QStringLiteral(KELVANE_ROAD_SOURCE_DIR "/sintegra_importacao.txt");
    r.menu({QStringLiteral("Utilitários"), QStringLiteral("Importação do Sintegra")});
    r.waitDialog(w);
    chooseFile(r, w, QStringLiteral("fleImportExport"), file);
    r.screenshot(QStringLiteral("escolhido"));
    r.click(w, QStringLiteral("Gravar"));
    r.expectMessage(QStringLiteral("Integração Concluída !!!"), QStringLiteral("OK"), QStringLiteral("concluida"));
    r.then(QStringLiteral("o lançamento, a linha e a pessoa lidos de volta"), [] {
        const std::vector<db::Row> postings = readDatabase(QStringLiteral(
            "select l.LA_NOTA_FISCAL, l.LA_ESPECIE, l.LA_ENTRADA, l.LA_TOT_ICMS, l.LA_VALOR_CONTABIL, "
            "i.ID_CODIGO_FISCAL, i.IT_VALOR_BASE, i.IT_ALIQUOTA, i.IT_VALOR_IMPOSTO, p.RE_CGC, p.RE_RAZAO_SOCIAL "
            "from LANCAMENTO_ENTRADA l join ITEM_LANCAMENTO_ENTRADA i on i.ID_EMPRESA = l.ID_EMPRESA and "
            "i.ID_FILIAL = l.ID_FILIAL and i.ID_LANCAMENTO = l.ID_LANCAMENTO join REPRESENTANTE p on "
            "p.ID_EMPRESA = l.ID_EMPRESA and p.ID_REPRESENTANTE = l.ID_REPRESENTANTE where l.LA_IMPORTACAO = 'S'"));
        QStringList seen;
        for (const db::Row& row : postings) seen << rowText(row);
        const QString want = QStringLiteral(
            "4711|NFE|2021-06-15|120.000|1000.000|2.102|1000.000|12.00|120.000|33444566000161|33444566000161");
        if (seen != QStringList{want})
            throw RoadFailure(("a importação gravou " + seen.join(QStringLiteral(" / ")) + ", e não " + want).toStdString());
    });
    // The same file again is refused whole, the posting there named in the list.
    r.click(w, QStringLiteral("Gravar"));
    r.waitDialog(QStringLiteral("sysDlgErroImportacao"));
    r.then(QStringLiteral("a nota já lançada na lista"), [] {
        auto* list = qobject_cast<QTreeWidget*>(Road::widget(QStringLiteral("sysDlgErroImportacao"), QStringLiteral("lstErros")));
        if (!list || list->topLevelItemCount() != 1 || !list->topLevelItem(0)->text(0).contains(QStringLiteral("Já lançada")))
            throw RoadFailure("a segunda importação não listou a nota já lançada");
    });
    r.screenshot(QStringLiteral("repetida"));
    r.click(QStringLiteral("sysDlgErroImportacao"), QStringLiteral("Fechar"));
    // The cash-register days of a hand-made file (tests/road/sintegra_cupom.txt:
    // one 60M, a 17 % and an exempt totalizer): the company has no
    // "Cliente Consumidor" chosen, so the run stops saying where to choose
    // it and writes nothing.
    r.act(QStringLiteral("marcar \"Importar CF ( Só Cupom Fiscal )\""),
          [w] { return Road::widget(w, QStringLiteral("ck_CF")) != nullptr; },
          [w] {
              auto* cf = qobject_cast<QCheckBox*>(Road::widget(w, QStringLiteral("ck_CF")));
              if (!cf->isChecked()) QTest::mouseClick(cf, Qt::LeftButton);
              if (!cf->isChecked()) throw RoadFailure("a caixa dos cupons fiscais não ficou marcada");
          });
    chooseFile(r, w, QStringLiteral("fleImportExport"), QStringLiteral(KELVANE_ROAD_SOURCE_DIR "/sintegra_cupom.txt"));
    r.click(w, QStringLiteral("Gravar"));
    r.expectMessage(QStringLiteral("Propriedade Empresa"), QStringLiteral("OK"), QStringLiteral("cupom-sem-consumidor"));
    r.then(QStringLiteral("nenhum lançamento de ECF gravado"), [] {
        const QString n = readDatabase(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where LA_ESPECIE = 'ECF'"))
                              .at(0)
                              .at(0)
                              .toString();
        if (n != QStringLiteral("0")) throw RoadFailure(("a importação de cupons gravou " + n + " lançamento(s)").toStdString());
    });
    r.click(w, QStringLiteral("Cancelar"));
}

// An NF-e of a supplier not yet registered (tests/road/nfe_importacao.xml:
// its sale of 6.102 from São Paulo to the road's branch, the branch's entry
// of 2.102) imported through Movimentação >
// "Importar Nfe"; the posting, its line and the new participant are read
// back, and the same file again is refused.
void nfeImport(Road& r)
{
    const QString w = QStringLiteral("SysGerarNfe");
    const QString file = QStringLiteral(KELVANE_ROAD_SOURCE_DIR "/nfe_importacao.xml");
    r.menu({QStringLiteral("Movimentação"), QStringLiteral("Importar Nfe")});
    r.waitDialog(w);
    r.typeInto(w, QStringLiteral("edit"), QLatin1Char('"') + file + QLatin1Char('"'));
    r.screenshot(QStringLiteral("escolhido"));
    r.click(w, QStringLiteral("Importar"));
    r.expectMessage(QStringLiteral("Importação gerada com sucesso !"), QStringLiteral("OK"), QStringLiteral("gerada"));
    r.then(QStringLiteral("o lançamento, a linha e o participante lidos de volta"), [] {
        const std::vector<db::Row> postings = readDatabase(QStringLiteral(
            "select l.LA_NOTA_FISCAL, l.LA_ESPECIE, l.LA_ENTRADA, l.LA_TOT_ICMS, l.LA_VALOR_CONTABIL, "
            "i.ID_CODIGO_FISCAL, i.IT_VALOR_BASE, i.IT_ALIQUOTA, i.IT_VALOR_IMPOSTO, p.RE_CGC, p.RE_RAZAO_SOCIAL, "
            "m.MU_CODIGO_IBGE from LANCAMENTO_ENTRADA l join ITEM_LANCAMENTO_ENTRADA i on i.ID_EMPRESA = l.ID_EMPRESA "
            "and i.ID_FILIAL = l.ID_FILIAL and i.ID_LANCAMENTO = l.ID_LANCAMENTO join REPRESENTANTE p on "
            "p.ID_EMPRESA = l.ID_EMPRESA and p.ID_REPRESENTANTE = l.ID_REPRESENTANTE left join MUNICIPIO m on "
            "m.ID_MUNICIPIO = p.ID_MUNICIPIO where l.LA_CHAVE_NFE = '35210644555666000181550010000047121000047120'"));
        QStringList seen;
        for (const db::Row& row : postings) seen << rowText(row);
        const QString want = QStringLiteral(
            "4712|NFE|2021-06-16|60.000|500.000|2.102|500.000|12.00|60.000|44555666000181|ATACADO PAULISTA LTDA|3550308");
        if (seen != QStringList{want})
            throw RoadFailure(("a importação gravou " + seen.join(QStringLiteral(" / ")) + ", e não " + want).toStdString());
    });
    r.click(w, QStringLiteral("Importar"));
    r.expectMessage(QStringLiteral("NF-e já importada: 35210644555666000181550010000047121000047120"),
                    QStringLiteral("OK"), QStringLiteral("repetida"));
    r.click(w, QStringLiteral("Cancelar"));
}

// A product's rates typed as a person types them, with a comma: the
// database holds what was typed.
void productRates(Road& r)
{
    const QString w = QStringLiteral("TDlgCadProduto");
    const QString product = QStringLiteral("ARROZ TIPO 1 PACOTE 5 KG");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Produto / Serviço")});
    r.waitWindow(w);
    r.click(w, QStringLiteral("Novo"));
    r.typeInto(w, QStringLiteral("PR_NOME"), product);
    r.typeInto(w, QStringLiteral("PR_ICMS"), QStringLiteral("20,50"));
    r.typeInto(w, QStringLiteral("PR_PIS_S"), QStringLiteral("0,65"));
    r.then(QStringLiteral("as alíquotas como digitadas"), [w] {
        for (const auto& [field, typed] : {std::pair{"PR_ICMS", "20,50"}, std::pair{"PR_PIS_S", "0,65"}}) {
            auto* e = qobject_cast<QLineEdit*>(Road::widget(w, QString::fromLatin1(field)));
            if (!e || Currency::parse(e->text()) != Currency::parse(QString::fromLatin1(typed)))
                throw RoadFailure(QStringLiteral("%1 mostra \"%2\"").arg(QLatin1String(field), e ? e->text() : QString()).toStdString());
        }
    });
    r.screenshot(QStringLiteral("digitado"));
    r.click(w, QStringLiteral("Salvar"));
    r.expectSaved(w, QStringLiteral("PR_NOME"));
    r.then(QStringLiteral("o aviso da gravação"), [w] {
        auto* said = qobject_cast<QLabel*>(Road::widget(w, QStringLiteral("StatusMsg")));
        if (!said || !said->text().contains(QStringLiteral("Registro gravado")))
            throw RoadFailure("a janela não disse que gravou o produto");
    });
    r.screenshot(QStringLiteral("gravado"));
    r.then(QStringLiteral("as alíquotas lidas do banco"), [product] {
        const std::vector<db::Row> rows =
            readDatabase(QStringLiteral("select PR_ICMS, PR_PIS_S from PRODUTO where PR_NOME = '%1'").arg(product));
        if (rows.size() != 1 || rows[0].at(0).toCurrency() != *Currency::parse(QStringLiteral("20.50")) ||
            rows[0].at(1).toCurrency() != *Currency::parse(QStringLiteral("0.65")))
            throw RoadFailure(("o produto gravado tem " + (rows.empty() ? QString() : rowText(rows[0]))).toStdString());
    });
    r.click(w, QStringLiteral("Fechar"));
}

// The company window opened on the road's company.
void openRoadCompany(Road& r, const QString& c)
{
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Empresas/Filiais")});
    r.waitWindow(c);
    r.click(c, QStringLiteral("Localizar"));
    r.pick(c, QStringLiteral("cboFieldLocate"), QStringLiteral("Razão Social"));
    r.click(c, QStringLiteral("Localizar"));
    r.locate(c, kCompany);
}

// The company and branch of the walk's period, chosen from the menu: the
// choice waits for the pages open in the window to be closed, each by its
// "Fechar" as a person does.
void chooseBranch(Road& r, const QString& branch)
{
    r.act(QStringLiteral("fechar as páginas abertas"), nullptr, [] {
        for (QWidget* top : QApplication::topLevelWidgets())
          for (QTabWidget* pages : top->findChildren<QTabWidget*>(QStringLiteral("def_PageControl")))
            for (int i = pages->count() - 1; i >= 0; --i)
                for (QAbstractButton* b : pages->widget(i)->findChildren<QAbstractButton*>())
                    if (b->text().remove(u'&') == QStringLiteral("Fechar") && b->isVisible()) {
                        QTest::mouseClick(b, Qt::LeftButton);
                        break;
                    }
    });
    r.waitUntil(QStringLiteral("as páginas fechadas"), [] {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (QTabWidget* pages : top->findChildren<QTabWidget*>(QStringLiteral("def_PageControl")))
                if (pages->count() > 0) return false;
        return true;
    });
    const QString w = QStringLiteral("TsysDlgSelecaoEmpresa");
    r.menu({QStringLiteral("Utilitários"), QStringLiteral("Seleções do Sistema"), QStringLiteral("Selecionar Empresa")});
    r.waitDialog(w);
    r.pick(w, QStringLiteral("cboNomeEmpresa"), kCompany);
    r.pick(w, QStringLiteral("cboNomeFilial"), branch);
    r.pick(w, QStringLiteral("cboAno"), QString::number(workingMonth().year()));
    r.pick(w, QStringLiteral("cboMes"), QLocale(QLocale::Portuguese, QLocale::Brazil).standaloneMonthName(workingMonth().month()));
    r.click(w, QStringLiteral("Ok"));
}

// A branch saved without its state registration is refused, as the
// Sintegra's first record needs it; the branch keeps its registration.
void branchWithoutRegistration(Road& r)
{
    const QString c = QStringLiteral("TDlgCadEmpresa");
    openRoadCompany(r, c);
    r.click(c, QStringLiteral("Editar"));
    r.then(QStringLiteral("a página da filial"), tabPage(c, QStringLiteral("Detalhe Filial")));
    r.typeInto(c, QStringLiteral("FL_INSCRICAOESTADUAL"), QString());
    r.click(c, QStringLiteral("Salvar"));
    r.expectMessage(QStringLiteral("O campo [Inscrição Estadual] deve ser preenchido"), QStringLiteral("OK"),
                    QStringLiteral("recusada"));
    r.click(c, QStringLiteral("Cancelar"));
    // The change is given up; a question about it, if any, is answered "Sim".
    r.then(QStringLiteral("o cancelamento confirmado"), [] {
        for (int i = 0; i < 20; ++i) {
            if (QMessageBox* box = Road::messageBox()) {
                for (QAbstractButton* b : box->buttons())
                    if (b->text().remove(u'&') == QStringLiteral("Sim")) QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
            QTest::qWait(100);
        }
    });
    r.then(QStringLiteral("a inscrição gravada continua"), [] {
        expectRows(QStringLiteral("select distinct FL_INSCRICAOESTADUAL from FILIAL_DADOS where FL_NOME = 'MATRIZ SALVADOR'"),
                   {kRegistration}, "a inscrição da matriz");
    });
    r.click(c, QStringLiteral("Fechar"));
}

// A branch opened in the year before the working one: its register of
// entries of the working year prints at once, numbered with the branch.
void newBranchEntryRegister(Road& r)
{
    const QString c = QStringLiteral("TDlgCadEmpresa");
    const QString branch = QStringLiteral("FILIAL FEIRA DE SANTANA");
    openRoadCompany(r, c);
    r.then(QStringLiteral("a página da filial"), tabPage(c, QStringLiteral("Detalhe Filial")));
    r.click(c, QStringLiteral("Nova Filial"));
    r.typeInto(c, QStringLiteral("FL_NOME"), branch);
    r.typeInto(c, QStringLiteral("FL_CGC"), QStringLiteral("11.222.333/0002-62"));
    r.typeInto(c, QStringLiteral("FL_EXERCICIO_ABERTURA"),
               QDate(workingMonth().year() - 1, 7, 1).toString(QStringLiteral("dd/MM/yyyy")));
    r.pick(c, QStringLiteral("ID_REGIME"), kRegime);
    r.pick(c, QStringLiteral("ID_INFAZ"), QStringLiteral("INFAZ VAREJO SALVADOR"));
    municipality(r, c, QStringLiteral("ID_MUNICIPIO"), QStringLiteral("SALVADOR"), QStringLiteral("BA"),
                 QStringLiteral("2927408"));
    r.typeInto(c, QStringLiteral("FL_INSCRICAOESTADUAL"), QStringLiteral("ISENTO"));
    r.typeInto(c, QStringLiteral("FL_RESPONSAVEL"), QStringLiteral("MARIA DAS GRACAS"));
    r.typeInto(c, QStringLiteral("FL_CONTATO"), QStringLiteral("JOAO"));
    r.screenshot(QStringLiteral("filial"));
    r.click(c, QStringLiteral("Salvar"));
    expectEditSaved(r, c, QStringLiteral("a filial nova salva"));
    r.click(c, QStringLiteral("Fechar"));
    chooseBranch(r, branch);

    const QString w = QStringLiteral("TRpt_RegistroEntrada");
    const QString out = r.values().outputFolder;
    auto jobs = std::make_shared<int>(0);
    const auto count = [out] { return QDir(out).entryList({QStringLiteral("impressora-*.args")}).size(); };
    r.then(QStringLiteral("os trabalhos da impressora"), [jobs, count] { *jobs = int(count()); });
    r.menu({QStringLiteral("Relatórios"), QStringLiteral("Registros Entrada/Saída"), QStringLiteral("Entradas ( ICMS / IPI )")});
    r.waitWindow(w);
    r.click(w, QStringLiteral("Modo Texto"));
    printTo(r, w, QStringLiteral("Impressora"));
    r.act(QStringLiteral("imprimir"),
          [w] { return Road::widget(w, QStringLiteral("def_btnPrinter")) && !QApplication::activePopupWidget(); },
          [w] { QTest::mouseClick(qobject_cast<QAbstractButton*>(Road::widget(w, QStringLiteral("def_btnPrinter"))), Qt::LeftButton); });
    // The branch has no posting in the month: the book may send no page,
    // but it must not stop on its numbering (the message the new branch
    // met before).
    auto clock = std::make_shared<QElapsedTimer>();
    r.then(QStringLiteral("o relógio da impressão"), [clock] { clock->start(); });
    r.waitUntil(QStringLiteral("a impressão sem mensagem"), [jobs, count, clock] {
        if (QMessageBox* box = Road::messageBox()) throw RoadFailure(("a impressão disse: " + box->text()).toStdString());
        return int(count()) > *jobs || clock->elapsed() > 5000;
    });
    r.screenshot(QStringLiteral("impresso"));
    r.then(QStringLiteral("o livro lido de volta"), [out, jobs, count] {
        if (int(count()) > *jobs) {
            const QByteArray book = readBack(QDir(out).filePath(QStringLiteral("impressora-%1.prn").arg(*jobs + 1)));
            if (!book.contains("LIVRO DE REGISTRO DE ENTRADAS")) throw RoadFailure("o livro da filial nova não saiu");
        }
        expectRows(QStringLiteral("select distinct N.LV_ANO from NUMERO_FISCAL N join FILIAL_DADOS F on F.ID_EMPRESA = N.ID_EMPRESA and "
                                  "F.ID_FILIAL = N.ID_FILIAL join LIVRO_FISCAL L on L.ID_EMPRESA = N.ID_EMPRESA and "
                                  "L.ID_FILIAL = N.ID_FILIAL and L.ID_LIVRO = N.ID_LIVRO where F.FL_NOME = '%1' and "
                                  "L.LV_TIPO = '00' order by N.LV_ANO")
                       .arg(QStringLiteral("FILIAL FEIRA DE SANTANA")),
                   {QString::number(workingMonth().year() - 1), QString::number(workingMonth().year())},
                   "os anos numerados do livro de entradas da filial nova");
    });
    r.click(w, QStringLiteral("Fechar"));
    chooseBranch(r, QStringLiteral("MATRIZ SALVADOR"));
}

// Ursik writing into a folder the person chose in its window.
void ursikChosenFolder(Road& r)
{
    ursikInto(r, QDir(r.values().outputFolder).filePath(QStringLiteral("declaracoes")), true);
}

// The Brovik side of the integration: what the other product holds for
// the company it sells for, laid into the installation's demonstration
// Brovik database as that product would have it (its own ids: company 7,
// under the name the store keeps there: the Automação step before copied
// the road's company into that database under its fiscal name and id 1).
const QString kBrovikCompany = QStringLiteral("BAIA DE TODOS OS SANTOS COMERCIO - LOJA");

void layBrovikCompany()
{
    db::Connection c;
    c.open(db::Coordinates{QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../Dados")).filePath(
        QStringLiteral("BROVIK.FDB"))});
    const QDateTime now = QDateTime::currentDateTime();
    c.execute(QStringLiteral("insert into EMPRESA (ID_EMPRESA, EM_NOMERAZAO, EM_FANTASIA, ID_USUARIO, DT_UPDATE) "
                             "values (7, :nome, 'BAIA COMERCIAL', 6, :agora)"),
              {{QStringLiteral("nome"), kBrovikCompany}, {QStringLiteral("agora"), now}});
    c.execute(QStringLiteral("insert into FILIAL (ID_EMPRESA, ID_FILIAL, FL_NOME, ID_USUARIO, DT_UPDATE) "
                             "values (7, 1, 'MATRIZ SALVADOR', 6, :agora)"),
              {{QStringLiteral("agora"), now}});
    c.execute(QStringLiteral("insert into CENTRO_CUSTO (ID_EMPRESA, ID_CUSTO, CU_DESCRICAO, CU_OBSERVACAO, "
                             "ID_CUSTO_CONTABIL, ID_USUARIO, DT_UPDATE) values (7, 4, 'LOJA DA BAIA', 'VAREJO', null, "
                             "6, :agora)"),
              {{QStringLiteral("agora"), now}});
    // A purchase of the working month from the road's supplier (its CNPJ),
    // one interstate item with ICMS at 12 %.
    c.execute(QStringLiteral("insert into REPRESENTANTE (ID_EMPRESA, ID_REPRESENTANTE, RE_NOME, RE_CNPJ, RE_TIPO, "
                             "RE_TIPO_PESSOA, RE_SITUACAO, ID_USUARIO, DT_UPDATE) values (7, 20, :nome, :cnpj, 'A', 'J', "
                             "'A', 6, :agora)"),
              {{QStringLiteral("nome"), kSupplier},
               {QStringLiteral("cnpj"), QString(kSupplierCnpj).remove(QRegularExpression(QStringLiteral("\\D")))},
               {QStringLiteral("agora"), now}});
    c.execute(QStringLiteral("insert into PRODUTO (ID_EMPRESA, ID_PRODUTO, PR_NOME, PR_SITUACAO_ESTOQUE, ID_USUARIO, "
                             "DT_UPDATE) values (7, 1, 'ARROZ TIPO 1', '0', 6, :agora)"),
              {{QStringLiteral("agora"), now}});
    c.execute(QStringLiteral("insert into MOVIMENTACAO (ID_EMPRESA, ID_FILIAL, ID_DOCUMENTO, ID_REPRESENTANTE, ID_CUSTO, "
                             "MV_NUMERO_NOTA, MV_SERIE, MV_ESPECIE, MV_TIPO, MV_TIPO_MOVIMENTACAO, MV_DEPARTAMENTO, "
                             "MV_DATA_EMISSAO, MV_DATA_ENT_SAI, MV_TOTAL_PRODUTO, MV_TOTAL_DOCUMENTO, ID_USUARIO, "
                             "DT_UPDATE) values (7, 1, 1, 20, 4, 88001, '1', 'NF', 'D', 'D', 'L', :emissao, :entrada, "
                             "1000, 1000, 6, :agora)"),
              {{QStringLiteral("emissao"), workingMonth().addDays(4)},
               {QStringLiteral("entrada"), workingMonth().addDays(5)},
               {QStringLiteral("agora"), now}});
    c.execute(QStringLiteral("insert into ITEM_MOVIMENTACAO (ID_EMPRESA, ID_FILIAL, ID_DOCUMENTO, ID_ITEM, ID_PRODUTO, "
                             "ID_CODIGO_FISCAL, IT_TIPO, IT_QUANTIDADE, IT_VALOR_PRODUTO, IT_BASE_ICMS, IT_ICMS, "
                             "IT_VALOR_ICMS) values (7, 1, 1, 1, 1, '2.102', 'D', 100, 10, 1000, 12, 120)"));
    // A printer of the branch and its day of the working month: sales taxed
    // at 18 % less a deduction, exempt sales and cancelled coupons.
    c.execute(QStringLiteral("insert into ECF (ID_EMPRESA, ID_FILIAL, ID_ECF, ECF_DESCRICAO, ECF_NUMERO, "
                             "ECF_SERIE_FABRICACAO, ID_USUARIO, DT_UPDATE) values (7, 1, 1, 'CAIXA DA BAIA', '001', "
                             "'BA0000000771', 6, :agora)"),
              {{QStringLiteral("agora"), now}});
    c.execute(QStringLiteral("insert into ECF_ACUMULADO (ID_ECF_ACUMULADO, ID_EMPRESA, ID_FILIAL, ID_ECF, EC_EMISSAO, "
                             "EC_NUMERO_INICIAL, EC_NUMERO_FINAL, EC_ACUMULADO_TOTALIZADOR, EC_CONT_REDUCAO_Z, ID_USUARIO, "
                             "DT_UPDATE) values (1, 7, 1, 1, :dia, 301, 340, 15200, 12, 6, :agora)"),
              {{QStringLiteral("dia"), workingMonth().addDays(6)}, {QStringLiteral("agora"), now}});
    const char* accumulators[] = {"(1, 1, 'T', 500, 18)", "(1, 2, 'V', 20, 0)", "(1, 3, 'I', 35, 0)",
                                  "(1, 4, 'C', 7.5, 0)"};
    for (const char* values : accumulators)
        c.execute(QStringLiteral("insert into ECF_ACUMULADO_ITEM (ID_ECF_ACUMULADO, ID_ITEM, EI_SITUACAO, "
                                 "EI_VALOR_ACUMULADOR_PARCIAL, EI_ALIQUOTA) values ") +
                  QString::fromLatin1(values));
    c.close();
}

// The Brovik integration of the month: the integration centre reached from
// the utilities, the Brovik company and branch chosen by name, and a start
// over the working month; the fiscal company is then linked to its Brovik
// company and holds the Brovik cost centre and the Brovik purchase, once a
// first start with the Brovik printer day ("Cupom Fiscal") is refused whole.
void brovikIntegration(Road& r)
{
    const QString w = QStringLiteral("TsysDlgCentralIntegracao");
    r.then(QStringLiteral("a empresa no banco do Brovik"), [] { layBrovikCompany(); });
    r.menu({QStringLiteral("Utilitários"), QStringLiteral("Central de Integração")});
    r.waitWindow(w);
    r.screenshot(QStringLiteral("aberta"));
    r.click(w, QStringLiteral("Brovik"));
    r.pick(w, QStringLiteral("wwLkupNomeRazao"), kBrovikCompany);
    r.pick(w, QStringLiteral("wwLkNome_filial"), QStringLiteral("MATRIZ SALVADOR"));
    r.then(QStringLiteral("o período é o mês de trabalho e os códigos acompanham os nomes"), [w] {
        const QDate first = workingMonth();
        auto* from = qobject_cast<QDateEdit*>(Road::widget(w, QStringLiteral("dt_Inicial")));
        auto* to = qobject_cast<QDateEdit*>(Road::widget(w, QStringLiteral("dt_Final")));
        if (!from || !to || from->date() != first || to->date() != first.addMonths(1).addDays(-1))
            throw RoadFailure("o período não é o mês de trabalho");
        auto* company = qobject_cast<QComboBox*>(Road::widget(w, QStringLiteral("wwLkupId_empresa")));
        auto* branch = qobject_cast<QComboBox*>(Road::widget(w, QStringLiteral("wwLkupId_filial")));
        if (!company || company->currentText() != QStringLiteral("7") || !branch || branch->currentText() != QStringLiteral("1"))
            throw RoadFailure("os códigos da empresa e da filial não acompanharam os nomes");
    });
    r.screenshot(QStringLiteral("escolhida"));
    // "Cupom Fiscal" checked: the road's regime shows its ICMS on entries
    // only and the company has no default participant, so the printer day
    // cannot be posted; the run lists both and writes nothing of the month.
    r.click(w, QStringLiteral("Iniciar Integração"));
    r.waitDialog(QStringLiteral("sysDlgErroImportacao"));
    r.then(QStringLiteral("o dia do ECF recusado e nada do mês gravado"), [] {
        auto* list = qobject_cast<QTreeWidget*>(Road::widget(QStringLiteral("sysDlgErroImportacao"), QStringLiteral("lstErros")));
        QStringList seen;
        for (int i = 0; list && i < list->topLevelItemCount(); ++i) seen << list->topLevelItem(i)->text(0);
        const QString day = workingMonth().addDays(6).toString(QStringLiteral("dd/MM/yyyy"));
        if (seen.size() != 2 || !seen.at(0).contains(QStringLiteral("Código do imposto não existe")) ||
            !seen.at(1).startsWith(QStringLiteral("O dia %1 do ECF").arg(day)) ||
            !seen.at(1).contains(QStringLiteral("não tem participante")))
            throw RoadFailure(("a lista do dia do ECF é " + seen.join(QStringLiteral(" / "))).toStdString());
        expectRows(QStringLiteral("select count(*) from LANCAMENTO_ENTRADA where LA_NOTA_FISCAL = 88001"),
                   {QStringLiteral("0")}, "a compra do Brovik desfeita com o dia recusado");
        expectRows(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where LA_ESPECIE = 'ECF'"), {QStringLiteral("0")},
                   "o dia do ECF recusado");
    });
    r.screenshot(QStringLiteral("recusada"));
    r.click(QStringLiteral("sysDlgErroImportacao"), QStringLiteral("Fechar"));
    r.click(w, QStringLiteral("Cupom Fiscal"));
    r.click(w, QStringLiteral("Iniciar Integração"));
    r.expectMessage(QStringLiteral("Integração Concluída !!!"), QStringLiteral("OK"), QStringLiteral("concluida"));
    r.then(QStringLiteral("o vínculo com a empresa do Brovik e o centro de custo lidos de volta"), [] {
        expectRows(QStringLiteral("select ID_EMPRESA_BROVIK from EMPRESA where EM_NOMERAZAO = 'COMERCIAL BAIA DE TODOS "
                                  "OS SANTOS LTDA'"),
                   {QStringLiteral("7")}, "o vínculo com a empresa do Brovik");
        expectRows(QStringLiteral("select c.ID_CUSTO, c.CU_DESCRICAO, c.CU_OBSERVACAO, c.ID_CUSTO_CONTABIL from "
                                  "CENTRO_CUSTO c join EMPRESA e on e.ID_EMPRESA = c.ID_EMPRESA where "
                                  "e.ID_EMPRESA_BROVIK = 7 and c.ID_CUSTO = 4"),
                   {QStringLiteral("4|LOJA DA BAIA|VAREJO|0")}, "o centro de custo do Brovik");
        expectRows(QStringLiteral("select l.LA_ESPECIE, l.LA_SERIE, l.LA_IMPORTACAO, l.LA_TOT_ICMS, i.ID_CUSTO, p.RE_CGC, "
                                  "i.ID_CODIGO_FISCAL, i.IT_VALOR_BASE, i.IT_ALIQUOTA, i.IT_VALOR_IMPOSTO from "
                                  "LANCAMENTO_ENTRADA l join ITEM_LANCAMENTO_ENTRADA i on i.ID_EMPRESA = l.ID_EMPRESA and "
                                  "i.ID_FILIAL = l.ID_FILIAL and i.ID_LANCAMENTO = l.ID_LANCAMENTO join REPRESENTANTE p "
                                  "on p.ID_EMPRESA = l.ID_EMPRESA and p.ID_REPRESENTANTE = l.ID_REPRESENTANTE where "
                                  "l.LA_NOTA_FISCAL = 88001"),
                   {QStringLiteral("NF|1|S|120.000|4|11444777000161|2.102|1000.000|12.00|120.000")},
                   "a compra do Brovik lançada");
        expectRows(QStringLiteral("select count(*) from LANCAMENTO_SAIDA where LA_ESPECIE = 'ECF'"), {QStringLiteral("0")},
                   "o dia do ECF deixado de fora");
    });
    r.click(w, QStringLiteral("Fechar"));
}

// The page "Sped Fiscal" of Trindle: the road's SPED file of one purchase
// and one sale of the participants registered by the NF-e and NFCom imports
// becomes an entry and an exit with their ICMS lines, read back. The file is
// of the branch the page's list shows first (Feira de Santana's CNPJ in its
// 0000), which the import checks.
void spedFiscalImport(Road& r)
{
    const QString log = QStringLiteral("trindle-sped.log");
    auto sped = startDriver(r, QStringLiteral("o condutor do Trindle (Sped Fiscal)"), log,
                            {QStringLiteral("sped"), QStringLiteral(KELVANE_ROAD_SOURCE_DIR "/sped_fiscal.txt")});
    r.menu({QStringLiteral("Movimentação"), QStringLiteral("Importar NFS-e")});
    awaitDriver(r, QStringLiteral("o arquivo Sped importado e o Trindle fechado"), sped, log);
    r.then(QStringLiteral("os lançamentos do Sped lidos de volta"), [] {
        expectRows(QStringLiteral(
                       "select l.la_nota_fiscal, l.la_especie, l.la_emissao, l.la_entrada, "
                       "cast(l.la_valor_contabil * 100 as integer), cast(l.la_tot_icms * 100 as integer), "
                       "l.id_usuario, l.la_importacao, r.re_cgc, i.id_codigo_fiscal, "
                       "cast(i.it_valor_base * 100 as integer), cast(i.it_aliquota * 100 as integer), "
                       "cast(i.it_valor_imposto * 100 as integer) from lancamento_entrada l "
                       "join representante r on r.id_empresa = l.id_empresa and r.id_representante = l.id_representante "
                       "join item_lancamento_entrada i on i.id_empresa = l.id_empresa and i.id_filial = l.id_filial "
                       "and i.id_lancamento = l.id_lancamento where l.la_chave_nfe = 'ROADSPED1'"),
                   {QStringLiteral("4801|NFE|2025-06-16|2025-06-17|50000|6000|2|S|44555666000181|2.102|50000|1200|6000")},
                   "a entrada do Sped é");
        expectRows(QStringLiteral(
                       "select l.la_nota_fiscal_inicial, l.la_especie, l.la_saida, "
                       "cast(l.la_valor_contabil * 100 as integer), l.id_usuario, r.re_cgc, i.id_codigo_fiscal, "
                       "cast(i.it_valor_base * 100 as integer), cast(i.it_aliquota * 100 as integer), "
                       "cast(i.it_valor_imposto * 100 as integer), "
                       "case when l.id_centro_custo = i.id_custo and l.id_centro_custo > 0 then 'S' else 'N' end "
                       "from lancamento_saida l "
                       "join representante r on r.id_empresa = l.id_empresa and r.id_representante = l.id_representante "
                       "join item_lancamento_saida i on i.id_empresa = l.id_empresa and i.id_filial = l.id_filial "
                       "and i.id_lancamento = l.id_lancamento where l.la_chave_nfe = 'ROADSPED2'"),
                   {QStringLiteral("4802|NFE|2025-06-18|14990|2|98765432000198|5.307|14990|2050|3073|S")},
                   "a saída do Sped é");
    });
}

// The row of a list box clicked as a person does.
void clickListRow(Road& r, const QString& w, const QString& list, const QString& words)
{
    r.act(QStringLiteral("o item \"%1\" da lista %2").arg(words, list),
          [w, list] { return qobject_cast<QListWidget*>(Road::widget(w, list)) != nullptr; },
          [w, list, words] {
              auto* l = qobject_cast<QListWidget*>(Road::widget(w, list));
              for (int i = 0; i < l->count(); ++i)
                  if (l->item(i)->text().contains(words)) {
                      l->scrollToItem(l->item(i));
                      QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, l->visualItemRect(l->item(i)).center());
                      if (l->currentRow() != i) throw RoadFailure(("o item " + words + " não ficou escolhido").toStdString());
                      return;
                  }
              throw RoadFailure(("a lista " + list + " não tem " + words).toStdString());
          });
}

// A services-taken invoice of the working month from the road's supplier
// with an INSS withholding line, staged for R-2010 as the accountant does:
// the seed's "INSS RETIDO" (tax 20) added to the regime so the window offers
// it, the invoice typed and saved, then found on the search page and
// "Importar Notas para Reinf [ R2010 ]" chosen from that grid's menu.
void servicesTakenForReinf(Road& r)
{
    addRegimeTax(r, 5, QStringLiteral("INSS RETIDO"));
    r.then(QStringLiteral("o INSS retido no regime"), [] {
        expectRows(QStringLiteral("select count(*) from IMPOSTO_REGIME where ID_IMPOSTO = 20"), {QStringLiteral("1")},
                   "o INSS retido no regime");
    });

    const QString w = QStringLiteral("TDlgServicoEnt");
    r.menu({QStringLiteral("Movimentação"), QStringLiteral("NF de Serviços Tomados")});
    r.waitWindow(w);
    typeServiceInvoice(r, w, {QStringLiteral("Data Entrada"), day(12), kSupplier, QStringLiteral("1"),
                              QStringLiteral("7001"), QStringLiteral("5.000,00"), QStringLiteral("INSS RETIDO"),
                              QStringLiteral("5.000,00"), QStringLiteral("11,00"), QStringLiteral("550,00")});
    r.then(QStringLiteral("a nota e a linha do INSS lidas de volta"), [] {
        expectRows(QStringLiteral("select L.LA_NOTA_FISCAL_INICIAL, L.LA_VALOR_CONTABIL, I.IT_VALOR_BASE, "
                                  "I.IT_VALOR_IMPOSTO from LANCAMENTO_SERVICO_ENT L join ITEM_LANCAMENTO_SERVICO_ENT I "
                                  "on I.ID_EMPRESA = L.ID_EMPRESA and I.ID_FILIAL = L.ID_FILIAL and "
                                  "I.ID_LANCAMENTO = L.ID_LANCAMENTO where I.ID_IMPOSTO = 20"),
                   {QStringLiteral("7001|5000.000|5000.000|550.000")}, "a nota tomada com o INSS retido");
    });

    // The search page lists the invoice of the working month; the import is
    // on that grid's own menu. The form is on a new invoice already: given
    // up, the search is open to it.
    r.click(w, QStringLiteral("Cancelar"));
    r.waitUntil(QStringLiteral("a pesquisa disponível"), [w] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(u'&') == QStringLiteral("Sim")) b->click();
        for (QToolButton* b : Road::window(w)->findChildren<QToolButton*>())
            if (b->text().remove(u'&') == QStringLiteral("Localizar")) return b->isEnabled();
        return false;
    });
    // The import takes the search's dates: the month's invoices are searched
    // by their date, its first and last day typed in.
    r.click(w, QStringLiteral("Localizar"));
    r.pick(w, QStringLiteral("cboFieldLocate"), QStringLiteral("Data Entrada"));
    const QDate first = workingMonth();
    const QDate last = first.addMonths(1).addDays(-1);
    for (const auto& [field, date] : {std::pair{QStringLiteral("def_datInicial"), first},
                                      std::pair{QStringLiteral("def_datFinal"), last}}) {
        r.act(QStringLiteral("digitar ") + date.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" em ") + field,
              [w, field] {
                  auto* e = qobject_cast<QDateEdit*>(Road::widget(w, field));
                  return e && e->isVisible();
              },
              [w, field, date] {
                  auto* e = qobject_cast<QDateEdit*>(Road::widget(w, field));
                  QLineEdit* box = e->findChild<QLineEdit*>();
                  QTest::mouseClick(box, Qt::LeftButton, {},
                                    QPoint(box->fontMetrics().horizontalAdvance(QStringLiteral("1")), box->height() / 2));
                  QCoreApplication::processEvents();
                  QTest::keyClicks(e, date.toString(QStringLiteral("ddMMyyyy")));
                  if (e->date() != date)
                      throw RoadFailure(("a data da pesquisa ficou " + e->text()).toStdString());
              });
    }
    r.click(w, QStringLiteral("Executar Consulta"));
    const QString item = QStringLiteral("Importar Notas para Reinf [ R2010 ]");
    r.act(QStringLiteral("o menu da pesquisa"),
          [w] {
              QTableWidget* g = Road::grid(w, QStringLiteral("gridLocate"));
              return g && g->isVisible() && g->rowCount() > 0;
          },
          [w] {
              QTableWidget* g = Road::grid(w, QStringLiteral("gridLocate"));
              const QPoint at = g->visualRect(g->model()->index(0, 0)).center();
              QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, at);
              // The right button's menu, as the window system sends it.
              QCoreApplication::postEvent(g->viewport(), new QContextMenuEvent(QContextMenuEvent::Mouse, at,
                                                                               g->viewport()->mapToGlobal(at)));
          });
    r.act(QStringLiteral("escolher ") + item,
          [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
          [item] {
              auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
              for (QAction* a : menu->actions())
                  if (QString(a->text()).remove(u'&') == item) {
                      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                      return;
                  }
              throw RoadFailure(("o menu da pesquisa não tem " + item).toStdString());
          });
    r.expectMessage(QStringLiteral("Notas Importadas para tabela R-2010"), QStringLiteral("OK"), QStringLiteral("importadas"));
    r.then(QStringLiteral("a nota na tabela R-2010"), [] {
        expectRows(QStringLiteral("select PERAPUR, ID_NOTA, CNPJPRESTADOR, NRINSCESTAB, TPSERVICO, TIPO_ENVIO from R2010"),
                   {QStringLiteral("%1|7001|11444777000161|11222333000181|31|P")
                        .arg(workingMonth().toString(QStringLiteral("yyyy-MM")))},
                   "a linha R-2010 da nota");
    });
    r.click(w, QStringLiteral("Fechar"));
}

// The withholding events of the road's company: its R-1000 record typed on
// the company form's EFD-Reinf page, then the EFD-Reinf command of
// Utilitários with the certificate the installation's store took (the road's
// script made it and added it with the install tool), restricted production
// and the state saved on the certificate page; the screen closes to take
// them, and opened again sends R-2010 to the tests' TLS server that the
// road's script started on 127.0.0.1 with the library's settings naming it;
// the receipt of the recorded answer lands in the staging row. The period's
// R-4099 closing then goes too, and the stand-in rejects its event.
void efdReinf(Road& r)
{
    const QString c = QStringLiteral("TDlgCadEmpresa");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Empresas/Filiais")});
    r.waitWindow(c);
    r.click(c, QStringLiteral("Localizar"));
    r.pick(c, QStringLiteral("cboFieldLocate"), QStringLiteral("Razão Social"));
    r.click(c, QStringLiteral("Localizar"));
    r.locate(c, kCompany);
    r.click(c, QStringLiteral("Editar"));
    r.then(QStringLiteral("a página da filial"), tabPage(c, QStringLiteral("Detalhe Filial")));
    // The records open below the branch's fields when asked for.
    r.click(c, QStringLiteral("EFD-Reinf"));
    r.click(c, QStringLiteral("EFD - R1000"));
    r.pick(c, QStringLiteral("R1000_TPINSC"), QStringLiteral("CNPJ"));
    r.typeInto(c, QStringLiteral("R1000_NRINSC"), QStringLiteral("11222333000181"));
    r.typeInto(c, QStringLiteral("R1000_INIVALID_IDEPERIODO"), workingMonth().toString(QStringLiteral("yyyyMM")));
    r.pick(c, QStringLiteral("R1000_CLASSTRIB_INCLUSAO"), QStringLiteral("99 -"));
    r.pick(c, QStringLiteral("R1000_INDESCRITURACAO_INCLUSAO"), QStringLiteral("Empresa obrigada à ECD"));
    r.pick(c, QStringLiteral("R1000_INDDESONERACAO_INCLUSAO"), QStringLiteral("Não Aplicável"));
    r.pick(c, QStringLiteral("R1000_INDSITPJ_INCLUSAO"), QStringLiteral("Situação Normal"));
    r.pick(c, QStringLiteral("R1000_INDACORDOISENMULTA_INCLUSAO"), QStringLiteral("Sem acordo"));
    r.typeInto(c, QStringLiteral("R1000_NMCTT_INCLUSAO"), QStringLiteral("MARIA DAS GRACAS"));
    r.typeInto(c, QStringLiteral("R1000_CPFCTT_INCLUSAO"), kResponsibleCpf);
    r.screenshot(QStringLiteral("r1000"));
    r.click(c, QStringLiteral("Salvar"));
    expectEditSaved(r, c, QStringLiteral("a empresa salva"));
    r.click(c, QStringLiteral("Fechar"));
    r.then(QStringLiteral("o R-1000 lido de volta"), [] {
        expectRows(QStringLiteral("select TPINSC, NRINSC, INIVALID_IDEPERIODO, CLASSTRIB_INCLUSAO from R1000"),
                   {QStringLiteral("1|11222333000181|%1|99").arg(workingMonth().toString(QStringLiteral("yyyy-MM")))},
                   "o R-1000 gravado");
    });

    const QString w = QStringLiteral("FrmEFD");
    r.menu({QStringLiteral("Utilitários"), QStringLiteral("EFD-Reinf")});
    r.waitDialog(w);
    r.screenshot(QStringLiteral("aberta"));
    // A branch without settings opens on restricted production, and the
    // page "WebService" shows the hosts the road's settings name.
    r.then(QStringLiteral("a filial nova em produção restrita"), [w] {
        // The label over the pages says it; the list itself sits on the
        // certificate page, not shown yet.
        auto* ambiente = qobject_cast<QLabel*>(Road::widget(w, QStringLiteral("lb_status_ambiente")));
        if (!ambiente || !ambiente->text().startsWith(QStringLiteral("AMBIENTE DE HOMOLOGAÇÃO")))
            throw RoadFailure(("a tela abriu em " + (ambiente ? ambiente->text() : QString())).toStdString());
    });
    r.then(QStringLiteral("a página WebService"), tabPage(w, QStringLiteral("WebService")));
    r.then(QStringLiteral("o endereço da produção restrita na tela"), [w] {
        auto* host = qobject_cast<QLineEdit*>(Road::widget(w, QStringLiteral("edtHostHomologacao2")));
        if (!host || !host->text().startsWith(QStringLiteral("127.0.0.1:")))
            throw RoadFailure(("o endereço mostrado é " + (host ? host->text() : QString())).toStdString());
    });
    r.screenshot(QStringLiteral("webservice"));
    r.then(QStringLiteral("a página do certificado"), tabPage(w, QStringLiteral("Certificado")));
    r.click(w, QStringLiteral("Selecionar Certificado"));
    const QString picker = QStringLiteral("frmSelecionarCertificado");
    r.waitDialog(picker);
    r.act(QStringLiteral("o certificado da empresa na lista"),
          [picker] {
              QTableWidget* g = Road::grid(picker, QStringLiteral("StringGrid1"));
              return g && g->rowCount() > 0;
          },
          [picker] {
              QTableWidget* g = Road::grid(picker, QStringLiteral("StringGrid1"));
              if (g->rowCount() != 1)
                  throw RoadFailure(QStringLiteral("o repositório lista %1 certificados").arg(g->rowCount()).toStdString());
              QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(0, 0)).center());
          });
    r.screenshot(QStringLiteral("certificados"));
    r.click(picker, QStringLiteral("OK"));
    r.waitUntil(QStringLiteral("o número de série na tela"), [w] {
        auto* serie = qobject_cast<QLineEdit*>(Road::widget(w, QStringLiteral("edtNumSerie")));
        return serie && !serie->text().trimmed().isEmpty();
    });
    r.pick(w, QStringLiteral("cb_ambiente"), QStringLiteral("HOMOLOGAÇÃO"));
    r.pick(w, QStringLiteral("cb_UF"), QStringLiteral("BA"));
    r.screenshot(QStringLiteral("configuracao"));
    r.click(w, QStringLiteral("Configurações"));
    r.expectMessage(QStringLiteral("Sistema vai fechar para atualizar as configurações"), QStringLiteral("OK"));
    r.expectMessage(QStringLiteral("Configurações Gravadas..."), QStringLiteral("OK"));
    r.waitUntil(QStringLiteral("a tela fechada"), [w] { return Road::window(w) == nullptr; });

    r.menu({QStringLiteral("Utilitários"), QStringLiteral("EFD-Reinf")});
    r.waitDialog(w);
    r.then(QStringLiteral("a página do EFD-Reinf"), tabPage(w, QStringLiteral("EFD-Reinf")));
    clickListRow(r, w, QStringLiteral("rd_eventos"), QStringLiteral("R-2010"));
    r.screenshot(QStringLiteral("r2010"));
    r.click(w, QStringLiteral("Gerar e Enviar"));
    // No R-1000 of this company was accepted yet: the screen asks first.
    r.expectMessage(QStringLiteral("não tem evento R-1000 aceito"), QStringLiteral("Sim"),
                    QStringLiteral("sem-r1000"));
    // The invoice staged in the step before is built, signed, validated and
    // posted; the batch is consulted once, the recorded answer (its Ids those
    // of the batch received) carries the receipt, and the run ends, after its
    // pause, on the protocol page with the batch listed.
    r.waitUntil(QStringLiteral("a página \"Consulta Protocolo\" com o lote"),
                [w] {
                    if (QMessageBox* box = Road::messageBox())
                        throw RoadFailure(("o envio disse: " + box->text()).toStdString());
                    auto* pages = qobject_cast<QTabWidget*>(Road::widget(w, QStringLiteral("PgQuillon")));
                    QTableWidget* g = Road::grid(w, QStringLiteral("dbg_eventos_enviados"));
                    return pages && g && pages->tabText(pages->currentIndex()) == QStringLiteral("Consulta Protocolo")
                           && g->rowCount() == 1;
                },
                90000);
    r.then(QStringLiteral("o lote listado"), [w] {
        QTableWidget* g = Road::grid(w, QStringLiteral("dbg_eventos_enviados"));
        QStringList seen;
        for (int c : {1, 2, 4}) seen << (g->item(0, c) ? g->item(0, c)->text() : QString());
        if (seen != QStringList{QStringLiteral("LOTE-001"), QStringLiteral("2.202403.1234567"), QStringLiteral("2")})
            throw RoadFailure(("a página de protocolos lista " + seen.join(u'|')).toStdString());
    });
    r.screenshot(QStringLiteral("protocolos"));
    r.then(QStringLiteral("a página \"Visualizar Lotes\""), tabPage(w, QStringLiteral("Visualizar Lotes")));
    r.then(QStringLiteral("o lote enviado em \"Visualizar Lotes\""), [w] {
        QTableWidget* g = Road::grid(w, QStringLiteral("dbg_lotes"));
        QStringList seen;
        for (int c : {0, 1, 2}) seen << (g && g->rowCount() > 0 && g->item(0, c) ? g->item(0, c)->text() : QString());
        if (seen != QStringList{QStringLiteral("R-2010"), QStringLiteral("LOTE-001"), QStringLiteral("2")})
            throw RoadFailure(("\"Visualizar Lotes\" lista " + seen.join(u'|')).toStdString());
    });
    r.screenshot(QStringLiteral("lotes"));
    r.then(QStringLiteral("o recibo e o protocolo gravados"), [] {
        const QString month = workingMonth().toString(QStringLiteral("yyyy-MM"));
        expectRows(QStringLiteral("select PERAPUR, CNPJPRESTADOR, IDE_EVENTO_NRRECIBO, TIPO_ENVIO from R2010"),
                   {QStringLiteral("%1|11444777000161|1234-02-2010-2403-123|E").arg(month)}, "a linha R-2010 enviada");
        expectRows(QStringLiteral("select TP_EVENTO, NUM_LOTE, NUM_PROTOCOLO, COD_RETORNO, COD_RESPOSTA, TP_AMBIENTE, "
                                  "PERAPUR, LISTA_EVENTOS_ENVIADOS from EFD_REINF_PROTOCOLOS"),
                   {QStringLiteral("R-2010|LOTE-001|2.202403.1234567|2|0|1|%1|11444777000161").arg(month)},
                   "o protocolo do lote");
    });
    // The period's R-4099 closing next: the stand-in receives the batch and
    // its consult rejects the event with an occurrence. The run says so,
    // the batch's row is red with the events' result, and the panel of the
    // row lists the rejected event with the occurrence.
    r.then(QStringLiteral("a página do EFD-Reinf de novo"), tabPage(w, QStringLiteral("EFD-Reinf")));
    clickListRow(r, w, QStringLiteral("rd_eventos"), QStringLiteral("R-4099"));
    r.click(w, QStringLiteral("Gerar e Enviar"));
    r.expectMessage(QStringLiteral("não tem evento R-1000 aceito"), QStringLiteral("Sim"));
    r.waitUntil(QStringLiteral("a mensagem do envio do fechamento"), [] { return Road::messageBox() != nullptr; },
                90000);
    r.expectMessage(QStringLiteral("1 lote(s) processado(s) com eventos rejeitados: veja a página Consulta Protocolo."),
                    QStringLiteral("OK"), QStringLiteral("fechamento-rejeitado"));
    r.waitUntil(QStringLiteral("o lote do fechamento na página \"Consulta Protocolo\""), [w] {
        auto* pages = qobject_cast<QTabWidget*>(Road::widget(w, QStringLiteral("PgQuillon")));
        QTableWidget* g = Road::grid(w, QStringLiteral("dbg_eventos_enviados"));
        return pages && g && pages->tabText(pages->currentIndex()) == QStringLiteral("Consulta Protocolo")
               && g->rowCount() == 1 && g->item(0, 0) && g->item(0, 0)->text() == QStringLiteral("R-4099");
    });
    r.then(QStringLiteral("a linha do lote rejeitado"), [w] {
        QTableWidget* g = Road::grid(w, QStringLiteral("dbg_eventos_enviados"));
        QStringList seen;
        for (int c : {2, 4, 5}) seen << (g->item(0, c) ? g->item(0, c)->text() : QString());
        if (seen != QStringList{QStringLiteral("2.202403.7654321"), QStringLiteral("2"),
                                QStringLiteral("Lote processado com todos os eventos rejeitados (1).")})
            throw RoadFailure(("a página de protocolos lista " + seen.join(u'|')).toStdString());
        if (g->item(0, 0)->background().color() != QColor(255, 110, 110))
            throw RoadFailure(("a linha do lote rejeitado tem a cor " + g->item(0, 0)->background().color().name())
                                  .toStdString());
    });
    r.act(QStringLiteral("o painel do lote rejeitado"),
          [w] { return Road::grid(w, QStringLiteral("dbg_eventos_enviados")) != nullptr; },
          [w] {
              QTableWidget* g = Road::grid(w, QStringLiteral("dbg_eventos_enviados"));
              const QPoint ponto = g->visualItemRect(g->item(0, 1)).center();
              QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, ponto);
              QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, ponto);
          });
    r.waitUntil(QStringLiteral("o evento rejeitado e a ocorrência no painel"), [w] {
        auto* painel = qobject_cast<QPlainTextEdit*>(Road::widget(w, QStringLiteral("db_memo_log_eventos")));
        const QString texto = painel && painel->isVisible() ? painel->toPlainText() : QString();
        return texto.contains(QStringLiteral("Evento rejeitado: R-4099"))
               && texto.contains(QStringLiteral("MS1234 - O CPF do responsável pelas informações não consta do cadastro."));
    });
    r.screenshot(QStringLiteral("lote-rejeitado"));
    r.then(QStringLiteral("o resultado dos eventos gravado"), [] {
        expectRows(QStringLiteral("select TP_EVENTO, NUM_PROTOCOLO, COD_RETORNO, COD_RESPOSTA from EFD_REINF_PROTOCOLOS "
                                  "where TP_EVENTO = 'R-4099'"),
                   {QStringLiteral("R-4099|2.202403.7654321|2|2")}, "o protocolo do fechamento rejeitado");
    });
    r.act(QStringLiteral("fechar a tela"), [w] { return Road::window(w) != nullptr; },
          [w] { Road::window(w)->close(); });
    r.waitUntil(QStringLiteral("a tela fechada"), [w] { return Road::window(w) == nullptr; });
}

// The "Mensal" node of the working month in a declaration's month tree,
// clicked as a person does.
QTreeWidgetItem* workingMonthly(QTreeWidget* tree)
{
    QTreeWidgetItem* root = tree ? tree->topLevelItem(0) : nullptr;
    QTreeWidgetItem* month = root ? root->child(workingMonth().month() - 1) : nullptr;
    return month && month->childCount() > 0 ? month->child(0) : nullptr;
}

void chooseWorkingMonthly(Road& r, const QString& w)
{
    r.act(QStringLiteral("escolher \"Mensal\" do mês de trabalho"),
          [w] { return workingMonthly(qobject_cast<QTreeWidget*>(Road::widget(w, QStringLiteral("TreeViewMeses")))); },
          [w] {
              auto* tree = qobject_cast<QTreeWidget*>(Road::widget(w, QStringLiteral("TreeViewMeses")));
              QTreeWidgetItem* node = workingMonthly(tree);
              tree->scrollToItem(node);
              QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
              if (tree->currentItem() != node) throw RoadFailure("o \"Mensal\" do mês de trabalho não ficou escolhido");
          });
}

// A declaration file read back: lines ending in CR LF, without the last
// empty one.
QStringList declarationLines(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) throw RoadFailure(("sem o arquivo " + file).toStdString());
    const QByteArray bytes = f.readAll();
    if (!bytes.endsWith("\r\n") || bytes.count("\r\n") != bytes.count('\n'))
        throw RoadFailure(("as linhas de " + file + " não terminam em CR LF").toStdString());
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// Relatórios → "DME" on the road's branch: the assessed month's "Mensal",
// the accountant chosen, the company's DME password typed and confirmed,
// "&Gerar Disco" into the output folder, the "dme.rtm" preview looked at;
// the file read back: 00 with the accountant, 01 with the password at 122
// to 128, 05 and the trailer.
void dme(Road& r)
{
    const QString w = QStringLiteral("TRpt_DME");
    const QString file = QDir(r.values().outputFolder).filePath(QStringLiteral("ADME.TXT"));
    const QString password = QStringLiteral("Rd 2026");
    r.menu({QStringLiteral("Relatórios"), QStringLiteral("DME")});
    r.waitWindow(w);
    chooseWorkingMonthly(r, w);
    r.pick(w, QStringLiteral("cboContador"), kAccountant);
    r.typeInto(w, QStringLiteral("edtConfirmaSenha"), password);
    r.typeInto(w, QStringLiteral("edtSenha"), password);
    r.typeInto(w, QStringLiteral("EditArquivo"), QDir::toNativeSeparators(file));
    r.screenshot(QStringLiteral("principal"));
    r.then(QStringLiteral("a aba Estoque"), [w] {
        qobject_cast<QTabWidget*>(Road::widget(w, QStringLiteral("TabSet")))->setCurrentIndex(1);
    });
    r.screenshot(QStringLiteral("estoque"));
    r.click(w, QStringLiteral("Gerar Disco"));
    r.expectMessage(QStringLiteral("DME gerada com SUCESSO !"), QStringLiteral("OK"), QStringLiteral("gerada"));
    r.waitWindow(QStringLiteral("PreviewWindow"));
    r.act(QStringLiteral("a prévia desenhada"), nullptr, [] { QTest::qWait(500); });
    r.screenshot(QStringLiteral("dme-previa"));
    r.click(QStringLiteral("PreviewWindow"), QStringLiteral("Fechar"));
    r.waitUntil(QStringLiteral("a prévia fechada"), [] { return Road::window(QStringLiteral("PreviewWindow")) == nullptr; });
    r.then(QStringLiteral("o arquivo da DME lido de volta"), [file, password] {
        const QStringList lines = declarationLines(file);
        const auto line = [&lines](const char* type) {
            for (const QString& l : lines)
                if (l.startsWith(QLatin1String(type))) return l;
            throw RoadFailure(QStringLiteral("a DME não tem o registro %1").arg(QLatin1String(type)).toStdString());
        };
        if (!line("00").contains(kAccountant.left(35).trimmed()))
            throw RoadFailure("o registro 00 da DME não traz o contador");
        const QString identification = line("01");
        if (identification.size() != 128 || identification.mid(121, 7) != password)
            throw RoadFailure("o registro 01 da DME não traz a senha nas posições 122 a 128");
        if (!identification.contains(kRegistration))
            throw RoadFailure(("o registro 01 da DME não traz a inscrição da filial: " + identification).toStdString());
        if (line("05").size() != 43) throw RoadFailure("o registro 05 da DME não tem 43 posições");
        if (lines.last() != QStringLiteral("9900001"))
            throw RoadFailure(("o último registro da DME é " + lines.last()).toStdString());
    });
    r.click(w, QStringLiteral("Fechar"));
}

// The company's "Regime Tributário Padrão" and "Cliente Consumidor" chosen
// on its properties page (empty words: none), saved without touching the
// branch, and the working company chosen again so that the program takes
// its new properties.
void setCompanyDefaults(Road& r, const QString& regime, const QString& consumer, const QString& label)
{
    const QString c = QStringLiteral("TDlgCadEmpresa");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Empresas/Filiais")});
    r.waitWindow(c);
    r.click(c, QStringLiteral("Localizar"));
    r.pick(c, QStringLiteral("cboFieldLocate"), QStringLiteral("Razão Social"));
    r.click(c, QStringLiteral("Localizar"));
    r.locate(c, kCompany);
    r.click(c, QStringLiteral("Editar"));
    r.then(QStringLiteral("a página das propriedades"), tabPage(c, QStringLiteral("Propriedade Empresa")));
    r.pick(c, QStringLiteral("ID_REGIME"), regime);
    r.pick(c, QStringLiteral("ID_REPRESENTANTE"), consumer);
    r.screenshot(label);
    r.click(c, QStringLiteral("Salvar"));
    r.waitUntil(QStringLiteral("a empresa salva"), [c] {
        if (QMessageBox* box = Road::messageBox()) {
            // Only the company's page was changed: the branch's data stay as they are.
            if (!box->text().contains(QStringLiteral("alteração no cadastro da filial")))
                throw RoadFailure(("a empresa disse: " + box->text()).toStdString());
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(u'&') == QStringLiteral("Não")) QTest::mouseClick(b, Qt::LeftButton);
            return false;
        }
        QWidget* window = Road::window(c);
        if (!window) return false;
        for (QToolButton* b : window->findChildren<QToolButton*>())
            if (b->text().remove(u'&') == QStringLiteral("Salvar")) return !b->isEnabled();
        return false;
    });
    r.click(c, QStringLiteral("Fechar"));
    chooseCompany(r);
}

// The sender's only branch (left tree) dragged with the pointer onto the
// road's branch (right tree): xdotool presses, moves and releases the
// button on the display while the program runs its drag.
void dragBranch(Road& r, const QString& w)
{
    auto pointer = std::make_shared<QProcess>();
    r.act(QStringLiteral("a filial do arquivo arrastada sobre a filial da estrada"),
          [w] {
              auto* from = qobject_cast<QTreeWidget*>(Road::widget(w, QStringLiteral("EmpListTreeview")));
              auto* to = qobject_cast<QTreeWidget*>(Road::widget(w, QStringLiteral("EmpListSelect")));
              return from && to && from->topLevelItemCount() == 1 &&
                     !to->findItems(QStringLiteral("MATRIZ SALVADOR"), Qt::MatchEndsWith).isEmpty();
          },
          [w, pointer] {
              auto* from = qobject_cast<QTreeWidget*>(Road::widget(w, QStringLiteral("EmpListTreeview")));
              auto* to = qobject_cast<QTreeWidget*>(Road::widget(w, QStringLiteral("EmpListSelect")));
              QTreeWidgetItem* target = to->findItems(QStringLiteral("MATRIZ SALVADOR"), Qt::MatchEndsWith).first();
              const QPoint a = from->viewport()->mapToGlobal(from->visualItemRect(from->topLevelItem(0)).center());
              const QPoint b = to->viewport()->mapToGlobal(to->visualItemRect(target).center());
              const auto n = [](int v) { return QString::number(v); };
              QStringList moves{QStringLiteral("mousemove"), n(a.x()), n(a.y()), QStringLiteral("sleep"),
                                QStringLiteral("0.3"), QStringLiteral("mousedown"), QStringLiteral("1")};
              // Past the drag distance in small steps, then over the target.
              for (int k = 1; k <= 8; ++k)
                  moves << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mousemove")
                        << n(a.x() + (b.x() - a.x()) * k / 8) << n(a.y() + (b.y() - a.y()) * k / 8);
              moves << QStringLiteral("sleep") << QStringLiteral("0.5") << QStringLiteral("mousemove") << n(b.x() + 2)
                    << n(b.y()) << QStringLiteral("sleep") << QStringLiteral("0.5") << QStringLiteral("mouseup")
                    << QStringLiteral("1");
              pointer->start(QStringLiteral("xdotool"), moves);
              if (!pointer->waitForStarted(10000)) throw RoadFailure("o xdotool não partiu");
          });
    r.waitUntil(QStringLiteral("o ponteiro solto"), [pointer] { return pointer->state() == QProcess::NotRunning; });
    r.then(QStringLiteral("o ponteiro sem falha"), [pointer] {
        if (pointer->exitStatus() != QProcess::NormalExit || pointer->exitCode() != 0)
            throw RoadFailure(("o xdotool falhou: " + QString::fromLocal8Bit(pointer->readAllStandardError()))
                                  .toStdString());
    });
}

// The exchange-file import of "Exportação e Importação de dados": a file
// of another system (tests/road/importacao_lancamentos.exp, its dates
// moved into the working month) brings the road's branch an exit of two
// rates, a service provided and a fiscal printer's day (its reduction with
// a rate and a cancellations totaliser). The import needs the company's
// default regime and customer (the file's participants are all zeros), so
// the company gets them first, and the road's ICMS, shown on entries only,
// is shown on exits too; each through its window. The postings, the day's
// tax line and the branch's grand total are read back, and the month is to
// be assessed again. The company is left without defaults, as it was.
void exchangeImport(Road& r)
{
    const QString t = QStringLiteral("TDlgCadImposto");
    r.menu({QStringLiteral("Cadastro"), QStringLiteral("Impostos")});
    r.waitWindow(t);
    r.click(t, QStringLiteral("Localizar"));
    r.pick(t, QStringLiteral("cboFieldLocate"), QStringLiteral("Descrição"));
    r.click(t, QStringLiteral("Localizar"));
    r.locate(t, kIcms);
    r.click(t, QStringLiteral("Editar"));
    r.pick(t, QStringLiteral("IM_VISUALIZAR_LANCAMENTO"), QStringLiteral("Entradas e Saídas"));
    r.screenshot(QStringLiteral("icms-saidas"));
    r.click(t, QStringLiteral("Salvar"));
    expectEditSaved(r, t, QStringLiteral("o ICMS salvo"));
    r.click(t, QStringLiteral("Fechar"));
    setCompanyDefaults(r, kRegime, kPatient, QStringLiteral("consumidor"));

    // The file's dates are of a month "MMAAAA" whose last day is "UU".
    const QDate m = workingMonth();
    const QString file = QDir(r.values().outputFolder).filePath(QStringLiteral("importacao.exp"));
    r.then(QStringLiteral("o arquivo de importação no mês de trabalho"), [file, m] {
        QFile in(QStringLiteral(KELVANE_ROAD_SOURCE_DIR "/importacao_lancamentos.exp"));
        if (!in.open(QIODevice::ReadOnly)) throw RoadFailure("sem o arquivo importacao_lancamentos.exp");
        QString text = QString::fromLatin1(in.readAll()).remove(u'\r');
        text.replace(QStringLiteral("UUMMAAAA"), m.addMonths(1).addDays(-1).toString(QStringLiteral("ddMMyyyy")))
            .replace(QStringLiteral("MMAAAA"), m.toString(QStringLiteral("MMyyyy")))
            .replace(u'\n', QStringLiteral("\r\n"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(text.toLatin1()) < 0)
            throw RoadFailure(("não foi possível escrever " + file).toStdString());
    });

    const QString w = QStringLiteral("sysDlgExport_ImportFiscal");
    const QString next = QStringLiteral("Avançar >");
    r.menu({QStringLiteral("Utilitários"), QStringLiteral("Exportação e Importação de dados")});
    r.waitWindow(w);
    r.act(QStringLiteral("a ação \"Importar Lançamentos Fiscais\""),
          [w] { return qobject_cast<QListWidget*>(Road::widget(w, QStringLiteral("ExportType"))) != nullptr; },
          [w] {
              auto* list = qobject_cast<QListWidget*>(Road::widget(w, QStringLiteral("ExportType")));
              const QList<QListWidgetItem*> found =
                  list->findItems(QStringLiteral("Importar Lançamentos Fiscais"), Qt::MatchExactly);
              if (found.isEmpty()) throw RoadFailure("a lista de ações não tem \"Importar Lançamentos Fiscais\"");
              QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
          });
    r.screenshot(QStringLiteral("acao"));
    r.click(w, next);
    // The wizard shows the file read: its sending system, its branches.
    chooseFile(r, w, QStringLiteral("editArquivoImportacao"), file, [w] {
        if (QMessageBox* box = Road::messageBox()) throw RoadFailure(("o arquivo disse: " + box->text()).toStdString());
        auto* sender = qobject_cast<QLineEdit*>(Road::widget(w, QStringLiteral("editSistema")));
        return sender && sender->text() == QStringLiteral("BROVIK GESTAO");
    });
    r.screenshot(QStringLiteral("lido"));
    // The sender's branch dragged with the pointer onto the road's branch.
    dragBranch(r, w);
    r.waitUntil(QStringLiteral("a filial mapeada"), [w] {
        auto* to = qobject_cast<QTreeWidget*>(Road::widget(w, QStringLiteral("EmpListSelect")));
        const QList<QTreeWidgetItem*> found =
            to ? to->findItems(QStringLiteral("MATRIZ SALVADOR"), Qt::MatchEndsWith) : QList<QTreeWidgetItem*>{};
        return !found.isEmpty() && found.first()->childCount() == 1;
    }, 20000);
    r.screenshot(QStringLiteral("mapeada"));
    r.click(w, next);
    r.screenshot(QStringLiteral("pronto"));
    r.click(w, next);
    // A line refused shows its "Resumo da validação": the walk names it.
    r.waitUntil(QStringLiteral("a importação terminada"), [] {
        if (auto* list = qobject_cast<QTreeWidget*>(
                Road::widget(QStringLiteral("sysDlgErroImportacao"), QStringLiteral("lstErros")))) {
            QStringList seen;
            for (int i = 0; i < list->topLevelItemCount(); ++i) seen << list->topLevelItem(i)->text(0);
            throw RoadFailure(("a importação listou: " + seen.join(QStringLiteral("; "))).toStdString());
        }
        QMessageBox* box = Road::messageBox();
        return box && box->text().contains(QStringLiteral("Importação"));
    }, 60000);
    r.expectMessage(QStringLiteral("Importação efetuada com SUCESSO !"), QStringLiteral("OK"), QStringLiteral("importado"));
    r.then(QStringLiteral("os lançamentos, a linha do dia e o grande total lidos de volta"), [m] {
        const QString company = QStringLiteral("(select ID_EMPRESA from EMPRESA where EM_NOMERAZAO = '") + kCompany + "')";
        const QString consumer = QStringLiteral("(select ID_REPRESENTANTE from REPRESENTANTE where RE_RAZAO_SOCIAL = '") +
                                 kPatient + "' and ID_EMPRESA = " + company + ")";
        expectRows(QStringLiteral("select l.LA_TOT_ICMS, l.LA_IMPORTACAO, i.ID_CODIGO_FISCAL, i.IT_ALIQUOTA, "
                                  "i.IT_VALOR_IMPOSTO, i.IT_SUB_IPI, i.IT_SUB_PIS from LANCAMENTO_SAIDA l "
                                  "join ITEM_LANCAMENTO_SAIDA i on i.ID_EMPRESA = l.ID_EMPRESA and i.ID_FILIAL = "
                                  "l.ID_FILIAL and i.ID_LANCAMENTO = l.ID_LANCAMENTO where l.ID_EMPRESA = ") +
                       company + " and l.LA_NOTA_FISCAL_INICIAL = 7001 and l.ID_REPRESENTANTE = " + consumer +
                       " order by i.IT_ALIQUOTA",
                   {QStringLiteral("230.000|S|5.102|12.00|60.000|S|N"),
                    QStringLiteral("230.000|S|5.102|17.00|170.000|S|N")},
                   "a saída de duas alíquotas, do cliente consumidor");
        expectRows(QStringLiteral("select l.LA_SERIE, l.LA_TOT_ISS, l.LA_TIPO_NOTA, l.LA_SITUACAO, l.LA_IMPORTACAO, "
                                  "i.IT_VALOR_BASE, i.IT_ALIQUOTA, i.IT_VALOR_IMPOSTO from LANCAMENTO_SERVICO l join "
                                  "ITEM_LANCAMENTO_SERVICO i on i.ID_EMPRESA = l.ID_EMPRESA and i.ID_FILIAL = "
                                  "l.ID_FILIAL and i.ID_LANCAMENTO = l.ID_LANCAMENTO where l.ID_EMPRESA = ") +
                       company + " and l.LA_NOTA_FISCAL_INICIAL = 201 and l.ID_REPRESENTANTE = " + consumer,
                   {QStringLiteral("A|50.000|01|P|S|1000.000|5.00|50.000")}, "o serviço prestado");
        expectRows(QStringLiteral("select l.LA_SERIE, l.LA_TIPO, l.LA_NOTA_FISCAL_FINAL, l.LA_TOT_ICMS, e.ECF_DESCRICAO, "
                                  "i.ID_CODIGO_FISCAL, i.IT_ALIQUOTA, i.IT_VALOR_BASE, i.IT_VALOR_IMPOSTO, "
                                  "i.IT_OBSERVACAO from LANCAMENTO_SAIDA l join ECF e on e.ID_EMPRESA = l.ID_EMPRESA "
                                  "and e.ID_FILIAL = l.ID_FILIAL and e.ID_ECF = l.ID_ECF join ITEM_LANCAMENTO_SAIDA i "
                                  "on i.ID_EMPRESA = l.ID_EMPRESA and i.ID_FILIAL = l.ID_FILIAL and i.ID_LANCAMENTO = "
                                  "l.ID_LANCAMENTO where l.LA_ESPECIE = 'ECF' and l.ID_EMPRESA = ") +
                       company,
                   {QStringLiteral("IF|1|640|34.000|CAIXA DA ESTRADA|5.102|17.00|200.000|34.000|"
                                   "CANC.=5,00,GT=98.765,43,Z=31")},
                   "o dia do ECF");
        expectRows(QStringLiteral("select s.SD_ALIQUOTA, s.SD_VALOR from SALDO_FILIAL s join FILIAL f on f.ID_EMPRESA = "
                                  "s.ID_EMPRESA and f.ID_FILIAL = s.ID_FILIAL where s.SD_TIPO = '00' and f.FL_NOME = "
                                  "'MATRIZ SALVADOR' and s.ID_EMPRESA = ") +
                       company + " and s.SD_EXERCICIO = '" + m.toString(Qt::ISODate) + "'",
                   {QStringLiteral("31.000|98765.430")}, "o grande total e o contador Z da filial");
        expectRows(QStringLiteral("select s.ST_APURADO from SITUACAO_APURACAO s join FILIAL f on f.ID_EMPRESA = "
                                  "s.ID_EMPRESA and f.ID_FILIAL = s.ID_FILIAL where f.FL_NOME = 'MATRIZ SALVADOR' and "
                                  "s.ID_EMPRESA = ") +
                       company + " and s.ST_EXERCICIO = '" + m.toString(Qt::ISODate) + "'",
                   {QStringLiteral("0")}, "o mês a apurar de novo");
    });
    r.screenshot(QStringLiteral("fim"));
    r.click(w, QStringLiteral("Concluir"));
    r.waitUntil(QStringLiteral("o assistente fechado"), [w] { return Road::window(w) == nullptr; });
    setCompanyDefaults(r, QString(), QString(), QStringLiteral("sem-consumidor"));
}

// The last step: the program is left through its menu.
void leave(Road& r)
{
    r.menu({QStringLiteral("Sair"), QStringLiteral("Finalizar")});
    r.expectMessage(QStringLiteral("Deseja Sair do Programa?"), QStringLiteral("Sim"));
    // The reminder of the backups, shown when the program ends.
    r.waitDialog(QStringLiteral("Backup"));
    r.then(QStringLiteral("o aviso diz como fazer"), [] {
        auto* how = qobject_cast<QLabel*>(Road::widget(QStringLiteral("Backup"), QStringLiteral("lblComoFazer")));
        if (!how || !how->text().contains(QStringLiteral("gbak -b")) || !how->text().contains(QStringLiteral("FISCAL.FDB")))
            throw RoadFailure(("o aviso de backup não diz como: " + (how ? how->text() : QString())).toStdString());
    });
    r.screenshot(QStringLiteral("backup"));
    r.click(QStringLiteral("Backup"), QStringLiteral("Ok"));
}

}  // namespace

const std::vector<Step>& roadSteps()
{
    static const std::vector<Step> steps{
        {"primeiro-acesso", firstLogin},
        {"sem-empresa", noCompanyYet},
        {"infaz", taxOffice},
        {"receitas", revenueCodes},
        {"formulas", formulas},
        {"impostos", taxes},
        {"regime", regime},
        {"empresa", company},
        {"selecionar-empresa", chooseCompany},
        {"fornecedor", supplier},
        {"codigo-fiscal", fiscalCode},
        {"lancamento-entrada", entryDocument},
        {"apuracao", assessment},
        {"exportacao", exchangeExport},
        // The accountant checks what the assessment stored before the payment documents.
        {"listagens-apuracao-pdf", assessmentListingsPdf},
        {"guias", paymentDocuments},
        {"sintegra", sintegra},
        {"registro-entradas", entryRegister},
        {"contador", accountant},
        // The month just assessed and the accountant registered: the DME of the month.
        {"dme", dme},
        {"ursik", ursik},
        {"importar-nfse", trindle},
        {"sped-contribuicoes", spedContribuicoes},
        // Their stand-in printer queue comes first on the path from here on.
        {"registro-entradas-pdf", entriesBookPdf},
        {"conferencia-entradas-pdf", entriesCheckPdf},
        {"conferencia-entradas-texto", entriesCheckText},
        {"registro-saidas-pdf", exitsBookPdf},
        {"registro-servicos-pdf", servicesBookPdf},
        {"termo-pdf", termPdf},
        {"apuracao-icms-texto", icmsBookText},
        {"apuracao-icms-pdf", icmsBookPdf},
        {"impostos-subst-ipi", substitutionAndIpiTaxes},
        {"apuracao-subst-pdf", substitutionBookPdf},
        {"apuracao-ipi-pdf", ipiBookPdf},
        {"apuracao-icms-agrupado-pdf", groupedIcmsBookPdf},
        {"livro-especial-pdf", specialCreditBookPdf},
        {"servicos-prestados", servicesProvided},
        {"dms", dms},
        {"dmed", dmed},
        {"listagens-cadastros-pdf", registryListingsPdf},
        {"listagens-federais-pdf", federalListingsPdf},
        {"pgdas", pgdas},
        {"importacao-sintegra", sintegraImport},
        {"importar-nfe", nfeImport},
        {"aliquotas-produto", productRates},
        {"registro-entradas-filial-nova", newBranchEntryRegister},
        {"filial-sem-inscricao", branchWithoutRegistration},
        {"ursik-pasta", ursikChosenFolder},
        {"integracao-brovik", brovikIntegration},
        {"importar-sped", spedFiscalImport},
        {"servicos-tomados-reinf", servicesTakenForReinf},
        {"efd-reinf", efdReinf},
        // After the Brovik integration, whose cost centre 4 its file posts to;
        // last but the end, since its postings reopen the working month.
        {"importacao-lancamentos", exchangeImport},
        // It saves September and so reopens the months after it.
        {"receitas-mes-novo", revenuesOfAMonthNeverAssessed},
        {"sair", leave},
    };
    return steps;
}

}  // namespace fiscal::road
