#pragma once
// The check-listing forms: one parameter dialog on the book base for the
// five members (entries, exits, services provided, services taken, service
// payments), each a thin class naming its member. The rules live in
// conferencia::Escolhas and the queries in conferencia.h.

#include "books/listings/conferencia.h"
#include "books/registro_form.h"
#include "dialogs/sel_many.h"

#include <functional>
#include <map>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace fiscal::books {

class TRpt_Conferencia : public TRpt_RegistroForm {
    Q_OBJECT
public:
    TRpt_Conferencia(conferencia::Membro membro, core::TsysControl& settings, core::TsysDataModules_Fiscal& fiscal,
                     QWidget* parent = nullptr);
    ~TRpt_Conferencia() override;

    void PrepareReport() override;
    // The text layouts of the member ("Sintético" on 80 columns,
    // "Analítico" on 132), to the preview or the printer.
    void PrintTextSynthetic() override;
    void PrintTextAnalytic() override;

    // The connection the entries' summary reads (TarvelConection); the
    // form's own database until one is given.
    void setConexaoResumo(db::Connection* c) { conexaoResumo_ = c; }
    // How a selection dialog is shown: modally unless a test puts its own.
    std::function<void(core::SelManyDialog&)> mostraSelecao;

    // ---- Click handlers ------------------------------------------------
    void rgTpRelatorioClick();
    void CheckAgrupaClick();
    void rgAgrupamentoClick();
    void BtnUFClick();
    void BtmunicipioClick();
    void BtCentroCustoClick();
    void CkEstadoClick();
    void CkMunicipioClick();
    void btnImpostoClick();
    void btnRepresentanteClick();
    void btnCodFiscalClick();

    // ---- Template handlers ----------------------------------------------
    // A detail band of the documents: the tax-line pipeline moves to the
    // row's document and the payment-kind label of the event is set.
    void detalheDocumento(const QString& evento, report::LayoutContext& c);
    void grupoMunicipio(report::LayoutContext& c);
    void grupoEstado(report::LayoutContext& c);
    void ppSummaryBand1BeforePrint(report::LayoutContext& c);
    void ppSummaryBand1AfterPrint(report::LayoutContext& c);
    QString rotulo(const QString& nome) const { return rotulos_.value(nome); }

    const conferencia::MembroConferencia& membro() const { return escolhas_.m; }
    conferencia::Escolhas& escolhas() { return escolhas_; }
    const conferencia::Dados& dados() const { return dados_; }
    const std::vector<db::Row>& dia() const { return dia_; }
    const conferencia::Contexto contexto() const;
    core::SelManyDialog* selecao(conferencia::Selecao s) const;
    const report::DataSet& plDocumentos() const { return plDocumentos_; }
    const report::DataSet& plItem() const { return plItem_; }
    const report::DataSet& plTotais() const { return plTotais_; }
    const report::DataSet& plDia() const { return plDia_; }

    QGroupBox* GroupPeriodo = nullptr;
    QDateEdit* per_Inicial = nullptr;
    QDateEdit* per_Final = nullptr;
    QGroupBox* rgOrdem = nullptr;
    QButtonGroup* rgOrdemItens = nullptr;
    QGroupBox* GroupSelecao = nullptr;
    QPushButton* btnImposto = nullptr;
    QPushButton* btnRepresentante = nullptr;
    QPushButton* btnCodFiscal = nullptr;
    QPushButton* BtnUF = nullptr;
    QPushButton* Btmunicipio = nullptr;
    QPushButton* BtCentroCusto = nullptr;
    QCheckBox* CheckAgrupa = nullptr;
    QGroupBox* rgAgrupamento = nullptr;
    QButtonGroup* rgAgrupamentoItens = nullptr;
    QCheckBox* CkEstado = nullptr;
    QCheckBox* CkMunicipio = nullptr;
    QGroupBox* GroupModelo = nullptr;
    QLineEdit* RptName = nullptr;
    QToolButton* btnRptName = nullptr;

private:
    void montaControles();
    void bindTemplate();
    void leControles();
    void aplicaControles();
    // Creates (once) and shows the selection; its checked keys are kept.
    void escolhe(conferencia::Selecao s, const QString& sql, const db::Params& params, const QString& chave,
                 const QString& exibidos);
    void procuraModelo();
    void imprimeTexto(bool analitico);
    void preencheDocumentos();
    void grupo(report::LayoutContext& c, bool porEstado);
    const db::Row* documento(int row) const;

    conferencia::Escolhas escolhas_;
    conferencia::Dados dados_;
    std::vector<db::Row> dia_;
    db::Connection* conexaoResumo_ = nullptr;
    std::map<conferencia::Selecao, std::unique_ptr<core::SelManyDialog>> dialogos_;
    report::DataSet plDocumentos_, plItem_, plTotais_, plDia_;
    QHash<QString, QString> rotulos_;
    // The group sums, read once per listing for municipalities and states.
    std::optional<QHash<QString, conferencia::SomaGrupo>> somaMunicipios_, somaEstados_;
    // The summary's sum: base + exempt + other of each group printed, by
    // group, so laying the pages out again gives the same figure.
    QHash<QString, Currency> somaResumo_;
    int linhaItens_ = -1;
};

class TRpt_ConfEntrada : public TRpt_Conferencia {
    Q_OBJECT
public:
    TRpt_ConfEntrada(core::TsysControl& s, core::TsysDataModules_Fiscal& f, QWidget* p = nullptr)
        : TRpt_Conferencia(conferencia::Membro::Entrada, s, f, p) {}
};

class TRpt_ConfSaida : public TRpt_Conferencia {
    Q_OBJECT
public:
    TRpt_ConfSaida(core::TsysControl& s, core::TsysDataModules_Fiscal& f, QWidget* p = nullptr)
        : TRpt_Conferencia(conferencia::Membro::Saida, s, f, p) {}
};

class TRpt_ConfServico : public TRpt_Conferencia {
    Q_OBJECT
public:
    TRpt_ConfServico(core::TsysControl& s, core::TsysDataModules_Fiscal& f, QWidget* p = nullptr)
        : TRpt_Conferencia(conferencia::Membro::Servico, s, f, p) {}
};

class TRpt_ConfServicoTomado : public TRpt_Conferencia {
    Q_OBJECT
public:
    TRpt_ConfServicoTomado(core::TsysControl& s, core::TsysDataModules_Fiscal& f, QWidget* p = nullptr)
        : TRpt_Conferencia(conferencia::Membro::ServicoTomado, s, f, p) {}
};

class TRpt_ConfPagServicos : public TRpt_Conferencia {
    Q_OBJECT
public:
    TRpt_ConfPagServicos(core::TsysControl& s, core::TsysDataModules_Fiscal& f, QWidget* p = nullptr)
        : TRpt_Conferencia(conferencia::Membro::PagServicos, s, f, p) {}
};

}  // namespace fiscal::books
