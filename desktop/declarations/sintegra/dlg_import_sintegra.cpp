/*
 * Builds the import form and, on "Gravar", turns its fields into an OpcoesImportacao for one of
 * two runs: SintegraImport, or ImportaCupons when the cash-register box is ticked. Both runs fill
 * the same error list and leave their outcome in ultimo_, and a switch over it decides whether a
 * message, the list or nothing is shown. The file picker and the list display go through two
 * std::function members set in the constructor, so a caller can replace them before a click.
 * Company, branch, user and month are fixed at construction, while the regime is asked for at each
 * run.
 */
#include "sintegra/dlg_import_sintegra.h"

#include "dialogs/dlg_erro_importacao.h"
#include "dialogs/message_boxes.h"
#include "fiscal/dm_fiscal.h"
#include "sintegra/cupom_fiscal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace fiscal::sintegra {

QString filtroArquivoSintegra()
{
    return QStringLiteral("Arquivo de exportação (*.txt);;Todos os arquivos (*.*)");
}

QString extensaoArquivoSintegra()
{
    return QStringLiteral("exp");
}

// The working month is kept as its first day, whatever day is passed: 17/03/2024 becomes
// 01/03/2024. That day fills both date boxes and later goes to the run as opcoes.referencia.
TsysDlgImport_Export_Sintegra::TsysDlgImport_Export_Sintegra(core::TsysDataModules& data,
                                                             core::TsysDataModules_Fiscal& fiscal, int company,
                                                             int branch, int user, const QDate& workingMonth,
                                                             QWidget* parent)
    : core::FormDialog(parent), data_(data), fiscal_(fiscal), company_(company), branch_(branch), user_(user),
      month_(QDate(workingMonth.year(), workingMonth.month(), 1))
{
    setObjectName(QStringLiteral("sysDlgImport_Export_Sintegra"));
    setWindowTitle(QStringLiteral("Assistente de Exportação"));
    setHeading(QStringLiteral("Importação do Sintegra"));
    setDescription(QStringLiteral("Os registros 50, 51, 53 e 70 do arquivo viram lançamentos de entrada e de saída "
                                  "da filial atual; nada é gravado se houver erro."));

    auto* grid = new QGridLayout;
    labDataInicial = new QLabel(QStringLiteral("Data Inicial"), this);
    DateTimePicker1 = new QDateEdit(month_, this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    labDataFinal = new QLabel(QStringLiteral("Data Final"), this);
    DateTimePicker2 = new QDateEdit(month_, this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setCalendarPopup(true);
    DateTimePicker2->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    Label13 = new QLabel(QStringLiteral("Importar dados de:"), this);
    fleImportExport = new QLineEdit(this);
    fleImportExport->setObjectName(QStringLiteral("fleImportExport"));
    // Read-only, so a user can change the path through the picker but not by typing.
    fleImportExport->setReadOnly(true);
    fleImportExport->setMinimumWidth(360);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setAutoRaise(true);
    SpeedButton1->setToolTip(QStringLiteral("Escolher o arquivo"));
    Label7 = new QLabel(QStringLiteral("Forma Pa&gto."), this);
    Cbpagamento = new QComboBox(this);
    Cbpagamento->setObjectName(QStringLiteral("Cbpagamento"));
    Cbpagamento->addItems({QStringLiteral("A vista"), QStringLiteral("A Prazo")});
    // Starts at "A Prazo", so a run with the box untouched sends the payment kind "1".
    Cbpagamento->setCurrentIndex(1);
    Label7->setBuddy(Cbpagamento);
    ck_CF = new QCheckBox(QStringLiteral("Importar CF ( Só Cupom Fiscal )"), this);
    ck_CF->setObjectName(QStringLiteral("ck_CF"));
    progresso = new QProgressBar(this);
    progresso->setObjectName(QStringLiteral("progresso"));
    progresso->setValue(0);
    progresso->setTextVisible(true);

    grid->addWidget(labDataInicial, 0, 0);
    grid->addWidget(DateTimePicker1, 0, 1);
    grid->addWidget(labDataFinal, 0, 2);
    grid->addWidget(DateTimePicker2, 0, 3);
    grid->addWidget(Label13, 1, 0);
    grid->addWidget(fleImportExport, 1, 1, 1, 3);
    grid->addWidget(SpeedButton1, 1, 4);
    grid->addWidget(Label7, 2, 0);
    grid->addWidget(Cbpagamento, 2, 1);
    grid->addWidget(ck_CF, 2, 2, 1, 3);
    grid->addWidget(progresso, 3, 0, 1, 5);
    body()->addLayout(grid);

    SpeedButton2 = new QPushButton(QStringLiteral("Gravar"), this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    addButton(SpeedButton2);

    // These defaults are set before the clicks are connected. A replacement for mostraLista
    // receives the filled list dialog and need not open it.
    mostraLista = [](exchange::TsysDlgErroImportacao& dlg) { dlg.exec(); };
    // Returns an empty string when the user cancels, which SpeedButton1Click reads as no new
    // choice.
    escolheArquivo = [this] {
        QFileDialog dialog(this, QStringLiteral("Importar dados de:"), QString(), filtroArquivoSintegra());
        dialog.setDefaultSuffix(extensaoArquivoSintegra());
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { SpeedButton2Click(); });
}

void TsysDlgImport_Export_Sintegra::SpeedButton1Click()
{
    // An unset hook counts as a cancelled choice. In both cases the path already in the field
    // stays, so reopening the picker and cancelling loses nothing.
    const QString arquivo = escolheArquivo ? escolheArquivo() : QString();
    if (!arquivo.isEmpty()) fleImportExport->setText(arquivo);
}

void TsysDlgImport_Export_Sintegra::SpeedButton2Click()
{
    // Tested before any list or options exist, so a click without a file has no effect but the
    // message. ultimo_ then still holds the outcome of the run before.
    if (fleImportExport->text().trimmed().isEmpty()) {
        core::ShowErrorMessage(textoSemArquivo());
        return;
    }
    // With neither item chosen the payment kind written last stays.
    if (Cbpagamento->currentIndex() == 0) tipoPagamento_ = QStringLiteral("0");
    else if (Cbpagamento->currentIndex() == 1) tipoPagamento_ = QStringLiteral("1");

    // The list is new at each click, so messages of an earlier run don't mix in. It lives on the
    // stack with this dialog as parent, and emCurso, declared after it, is destroyed first and so
    // never outlives the list it was given.
    exchange::TsysDlgErroImportacao lista(this);
    exchange::ListaErrosEmCurso emCurso(lista.lista());
    OpcoesImportacao opcoes;
    opcoes.empresa = company_;
    opcoes.filial = branch_;
    opcoes.usuario = user_;
    opcoes.regime = fiscal_.currentRegime();
    opcoes.tipoPagamento = tipoPagamento_;
    opcoes.referencia = month_;
    // The cash-register run takes the same options and list but neither the confirmation nor the
    // progress callback, so it leaves before SintegraImport is set up.
    if (ck_CF->isChecked()) {
        ImportaCupons(lista, opcoes);
        return;
    }
    SintegraImport run(data_, fiscal_, lista.lista(), opcoes);
    // Needed for a file whose CNPJ or state registration differs from the branch's: without this
    // callback Executa takes the answer as No and ends as Cancelada.
    run.confirma = [](const QString& pergunta) { return core::ConfirmYesNo(pergunta); };
    // Executa calls this at each hundredth record and at the last one, so 250 records give 100,
    // 200 and 250. Events are processed to repaint the bar while the run holds the thread; user
    // input is left out so that no click can reach the dialog in the middle of the transaction.
    run.progresso = [this](int feitos, int total) {
        progresso->setMaximum(total);
        progresso->setValue(feitos);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    progresso->setValue(0);
    // Executa turns what derives from std::exception into the result Falhou, so after such a
    // failure the cursor and the button are still restored below.
    SpeedButton2->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ultimo_ = run.Executa(fleImportExport->text());
    QApplication::restoreOverrideCursor();
    SpeedButton2->setEnabled(true);

    // A finished run may still have entries in its list, such as cancelled documents that were
    // left out, so the list follows the message when it isn't empty. ComErros carries no message
    // of its own, since the list is the explanation. Cancelada stays silent because the user has
    // just answered No. The outcomes that wrote nothing set the bar back to zero.
    switch (ultimo_.resultado) {
    case ResultadoImportacao::Concluida:
        core::ShowWarningMessage(ultimo_.mensagem);
        if (lista.lista().count() > 0) mostraLista(lista);
        break;
    case ResultadoImportacao::ComErros:
        progresso->setValue(0);
        mostraLista(lista);
        break;
    case ResultadoImportacao::Falhou:
    case ResultadoImportacao::SemDireito:
    case ResultadoImportacao::SemArquivo:
        progresso->setValue(0);
        core::ShowErrorMessage(ultimo_.mensagem);
        break;
    case ResultadoImportacao::Cancelada:
        progresso->setValue(0);
        break;
    }
}

// Runs the cash-register import with the button disabled and the wait cursor on, as
// SpeedButton2Click does for the other one. The bar stays at zero because this import reports no
// progress.
void TsysDlgImport_Export_Sintegra::ImportaCupons(exchange::TsysDlgErroImportacao& lista,
                                                  const OpcoesImportacao& opcoes)
{
    progresso->setValue(0);
    SpeedButton2->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ultimo_ = ImportaCupomFiscal(fiscal_, lista.lista(), opcoes, fleImportExport->text());
    QApplication::restoreOverrideCursor();
    SpeedButton2->setEnabled(true);
    switch (ultimo_.resultado) {
    case ResultadoImportacao::Concluida:
        // The number of postings is added on a second line, for example "3 lançamento(s) de ECF
        // gravado(s).".
        core::ShowWarningMessage(ultimo_.mensagem + QStringLiteral("\n%1 lançamento(s) de ECF gravado(s).")
                                                        .arg(ultimo_.lancamentos));
        break;
    case ResultadoImportacao::ComErros:
        mostraLista(lista);
        break;
    default:
        core::ShowErrorMessage(ultimo_.mensagem);
        break;
    }
}

}  // namespace fiscal::sintegra
