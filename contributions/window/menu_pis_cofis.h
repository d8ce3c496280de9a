#pragma once
// The EFD-Contribuições generator's window: the layout version, the period,
// the file's name and folder, whether the month has movement, the PIS/Pasep
// and COFINS revenue codes, the written file and "Gerar Sped". It lives for
// one call of the library: the call makes it with its connection and
// destroys both before returning, so that nothing of the library outlives
// its unloading.

#include "dialogs/message_boxes.h"
#include "fennick_gerador.h"
#include "fennick_regras.h"
#include "settings/sys_data_modules.h"

#include <QDialog>
#include <QListWidget>
#include <QPoint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace fiscal::sped {

class TDateTimePicker;

// The folder in which the file is written, shown as the folder list of the
// desktop: the path down to the open folder, then its sub-folders; a
// double click (or Enter) opens a line's folder.
class TListaPastas : public QListWidget {
public:
    explicit TListaPastas(QWidget* parent = nullptr);
    const QString& Directory() const { return pasta_; }
    void setDirectory(const QString& pasta);

private:
    QString pasta_;
};

class TFrmPisCofis : public QDialog {
public:
    explicit TFrmPisCofis(QWidget* parent = nullptr);
    ~TFrmPisCofis() override;

    // Opens the connection (throws db::Error; the message never holds the
    // password).
    void Conectar(const TConexaoFennick& conexao);
    // The company, the branch and the exercise of the call; the period
    // becomes the exercise's month.
    void Preparar(int idEmpresa, int idFilial, const QDate& exercicio);

    int cID_Empresa() const { return leitor_.cID_Empresa; }
    int cID_Filial() const { return leitor_.cID_Filial; }
    const QDate& cExercicio() const { return leitor_.cExercicio; }
    db::Connection& FB_Connect() { return conexao_.connection(); }

    // The readers the generation uses.
    TContador getContador(int idContador) const { return leitor_.getContador(idContador); }
    TMunicipio getMunicipio(int idMunicipio) const { return leitor_.getMunicipio(idMunicipio); }
    TEmpPropriedade getPropriedade_emp() const { return leitor_.getPropriedade_emp(core::messagePresenter()); }
    static QString getDataAbreviada(const QDate& data) { return TLeitorFennick::getDataAbreviada(data); }

    // The choices of the window.
    TFisVersaoLeiauteSPEDContribuicoes VersaoLayout() const;
    QDate DataInicial() const;
    QDate DataFinal() const;
    QString NomeArquivo() const;
    QString PastaArquivo() const;
    QString DadosMovimento() const;
    // The selected revenue code; empty while none is selected.
    QString PisRecolher() const;
    QString CofinsRecolher() const;

    // The generation behind "Gerar Sped" and the path of the last file it
    // wrote (empty until one is written).
    TGeradorSpedPisCofins& Gerador() { return gerador_; }
    const QString& ArquivoGerado() const { return arquivoGerado_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void btn_EnviarClick();
    // Shows the written file in the memo, as it lies on the disk.
    void gerarSped(const QString& caminho);
    void Image1Click();

    core::ServerConnection conexao_;
    TLeitorFennick leitor_;
    TGeradorSpedPisCofins gerador_;
    QString arquivoGerado_;

    QComboBox* cb_versao = nullptr;
    TDateTimePicker* edt_data_ini = nullptr;
    TDateTimePicker* edt_data_fim = nullptr;
    QLineEdit* edt_nome_arq = nullptr;
    QComboBox* cb_dados_mov = nullptr;
    QComboBox* cb_pis_recolher = nullptr;
    QComboBox* cb_cofis_recolher = nullptr;
    TListaPastas* edt_dir_arq = nullptr;
    QPlainTextEdit* memoTXT = nullptr;
    // After "Gerar Sped": where the file went and its lines.
    QLabel* lbl_gerado = nullptr;
    QPushButton* btn_Enviar = nullptr;
    QToolButton* Image1 = nullptr;
    QWidget* faixa_ = nullptr;  // the title strip the window is dragged by
    bool arrastando_ = false;
    QPoint origemArraste_;
};

}  // namespace fiscal::sped
