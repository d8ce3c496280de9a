#pragma once
// "Assistente de Exportação": the Sintegra import's dialog. It takes the
// file and the payment kind, runs the import with a progress bar over the
// records and shows the outcome: "Integração Concluída !!!", the
// "Resumo da validação" list of what stopped the run (or of the warnings of
// a run that went in), or the error that undid it.

#include "dialogs/form_dialog.h"
#include "sintegra/sintegra_import.h"

#include <QDate>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace fiscal::exchange {
class TsysDlgErroImportacao;
}

namespace fiscal::sintegra {

// The file dialog's filter, in Qt's form, and its default extension.
QString filtroArquivoSintegra();  // "Arquivo de exportação (*.txt);;Todos os arquivos (*.*)"
QString extensaoArquivoSintegra();  // "exp"

class TsysDlgImport_Export_Sintegra : public core::FormDialog {
public:
    TsysDlgImport_Export_Sintegra(core::TsysDataModules& data, core::TsysDataModules_Fiscal& fiscal, int company,
                                  int branch, int user, const QDate& workingMonth, QWidget* parent = nullptr);

    // "Gravar".
    void SpeedButton2Click();
    // The file picker.
    void SpeedButton1Click();

    // How the error list is shown (modal by default; tests look at it).
    std::function<void(exchange::TsysDlgErroImportacao&)> mostraLista;
    // How the file is chosen (the open-file dialog by default).
    std::function<QString()> escolheArquivo;
    const RetornoImportacao& ultimoRetorno() const { return ultimo_; }

    QLabel *labDataInicial, *labDataFinal, *Label13, *Label7;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
    QLineEdit* fleImportExport;
    QToolButton* SpeedButton1;
    QComboBox* Cbpagamento;
    QCheckBox* ck_CF;
    QPushButton* SpeedButton2;
    QProgressBar* progresso;

private:
    // With "Importar CF ( Só Cupom Fiscal )" ticked: the cash-register days.
    void ImportaCupons(exchange::TsysDlgErroImportacao& lista, const OpcoesImportacao& opcoes);

    core::TsysDataModules& data_;
    core::TsysDataModules_Fiscal& fiscal_;
    int company_, branch_, user_;
    QDate month_;
    QString tipoPagamento_;
    RetornoImportacao ultimo_;
};

}  // namespace fiscal::sintegra
