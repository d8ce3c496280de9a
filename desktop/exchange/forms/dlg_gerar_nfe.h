#pragma once
// "Importar Nfe": the user picks one NF-e XML file; our reader fills the
// model and the posting writer puts the issuer and the posting into the
// working branch's books, all or nothing. The message says which.

#include "dialogs/form_dialog.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::exchange {

// The file dialog's filter, in Qt's form, the XML files preselected.
QString filtroArquivoNfe();

class TSysGerarNfe : public core::FormDialog {
public:
    TSysGerarNfe(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int user, QWidget* parent = nullptr);

    // "Importar".
    void BtImportarClick();
    // How the file is chosen (the open-file dialog by default).
    std::function<QString()> escolheArquivo;

    QLabel* Label13;
    QLineEdit* edit;
    QToolButton* btArquivo;
    QPushButton* BtImportar;

private:
    core::TsysDataModules_Fiscal& fiscal_;
    int company_, branch_, user_;
};

}  // namespace fiscal::exchange
