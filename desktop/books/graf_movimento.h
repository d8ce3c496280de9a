#pragma once
// "Gráfico de Movimentações": the working branch's entries, exits or
// services of a year, month by month, by quarter or by half-year, by value
// or by number of postings, as bars or a pie, shown and printed through the
// template "grafico.rtm". The rules, the data and the drawing live in
// GraficoMovimento; the dialog only binds.

#include "db/database.h"
#include "dialogs/form_dialog.h"
#include "report/report.h"

#include <QDate>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTabBar;
class QTemporaryFile;

namespace fiscal::core {
class TsysControl;
}

namespace fiscal::books {

enum class AbaGrafico { Entradas = 0, Saidas = 1, Servicos = 2 };

// One point of the chart: the period's last day, its value, its label.
struct PontoGrafico {
    QDate mes;
    double valor = 0;
    QString rotulo;  // the month's Portuguese name
};

class GraficoMovimento {
public:
    static QString procedimento(AbaGrafico aba);
    static QString titulo(AbaGrafico aba);  // "GRÁFICO DAS ENTRADAS", ...
    // The years offered: from 1995 through the year after the current one.
    static QStringList anos(int anoCorrente = QDate::currentDate().year());
    // "28" or "29": the days of February of the year.
    static QString ultimoDiaFevereiro(int ano);

    // The measure, kept for the whole run: quantity until "&Valor".
    static bool quantidade();
    static void setQuantidade(bool porQuantidade);

    // The procedure's parameters for the choices.
    static db::Params parametros(int empresa, int filial, int ano, int periodo, bool porQuantidade);

    // Runs the tab's procedure in a transaction started when none is
    // active (committed when this started it, rolled back on an error).
    static std::vector<PontoGrafico> carrega(db::Connection& c, AbaGrafico aba, const db::Params& parametros);
    // Nothing moved in the year: nothing to chart.
    static bool semMovimento(const std::vector<PontoGrafico>& pontos);

    // The bars in the area, one per point, their heights following the
    // values (the largest fills the area's height); none is negative.
    static std::vector<QRectF> barras(const std::vector<PontoGrafico>& pontos, const QRectF& area);
    // The chart as a picture: bars or pie, with the title and the labels.
    static QImage desenha(const std::vector<PontoGrafico>& pontos, bool pizza, const QString& titulo,
                          bool porQuantidade, QSize tamanho = QSize(960, 540));
};

class TsysFormGrafMovimento : public core::FormDialog {
    Q_OBJECT
public:
    TsysFormGrafMovimento(core::TsysControl& control, db::Connection& database, QWidget* parent = nullptr);
    ~TsysFormGrafMovimento() override;

    AbaGrafico aba() const;
    bool pizza() const;
    const std::vector<PontoGrafico>& pontos() const { return pontos_; }
    const QImage& grafico() const { return grafico_; }
    report::Report& relatorio() { return report_; }
    // The picture file the last print read, while the dialog lives.
    QString arquivoGrafico() const;

    // "&Gerar": the data, the chart, and its print to the screen.
    void Gerar();

    QTabBar* PageControl1 = nullptr;  // "&Entradas", "&Saídas", "Ser&viços"
    QLabel* Panel1 = nullptr;         // the chart's caption
    QComboBox* cboAnoEstatistica = nullptr;
    QComboBox* cboTipo = nullptr;
    QListWidget* lstTipoGrafico = nullptr;
    QPushButton* btnQuantidade = nullptr;
    QPushButton* btnValor = nullptr;
    QPushButton* btnGerar = nullptr;
    QLabel* Chart = nullptr;

private:
    void abaMudou();
    void recarrega();
    void redesenha();
    void imprime();

    core::TsysControl& control_;
    db::Connection& database_;
    report::Report report_;
    std::vector<PontoGrafico> pontos_;
    bool aberto_ = false;
    QImage grafico_;
    std::unique_ptr<QTemporaryFile> arquivo_;
    report::DataSet plGrafico_;
    report::DataSet def_plEmpresa_;
};

}  // namespace fiscal::books
