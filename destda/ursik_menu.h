#pragma once
// Ursik's one window: the company, the file name, the period and the 20
// indicator lists on three pages, and "Gerar Ursik". The work is
// TGeradorUrsik's; the window gathers the choices, runs it through the
// action runner (so that an error is shown and the window stays) and says
// when the file was written.

#include "db/database.h"
#include "ursik_conexao.h"
#include "ursik_gerador.h"

#include <QWidget>
#include <array>
#include <memory>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace fiscal::destda {

class TFrmMenu : public QWidget {
    Q_OBJECT
public:
    // pastaPrograma: where "Fiscal.ini" is read and the file is written.
    explicit TFrmMenu(QString pastaPrograma, QWidget* parent = nullptr);
    ~TFrmMenu() override;

    // The period the window starts on: the first to the last day of the
    // month (the desktop program's working month).
    void MesDeTrabalho(const QDate& mes);
    // "MM/aaaa", as the desktop program passes it; invalid otherwise.
    static QDate LeMes(const QString& texto);

    // What the window asks for now.
    TPedidoUrsik Pedido() const;
    // The path of the last file written (empty before the first).
    const QString& UltimoArquivo() const { return ultimoArquivo_; }

private:
    // Connects and fills the company list; an error is shown and the window
    // opens without companies.
    void FormCreate();
    void Button1Click();
    void EscolhePasta();

    QString pasta_;
    db::Connection ConFB;
    std::unique_ptr<TGeradorUrsik> gerador_;
    QComboBox* cbEmpresa = nullptr;
    QLineEdit* edt_Arquivo = nullptr;
    QLineEdit* edt_Pasta = nullptr;
    QDateEdit* edt_data_inicial = nullptr;
    QDateEdit* edt_data_final = nullptr;
    QTabWidget* PgRegistros = nullptr;
    QPushButton* Button2 = nullptr;
    std::array<QComboBox*, luQuantidade> listas_{};
    QString ultimoArquivo_;
};

}  // namespace fiscal::destda
