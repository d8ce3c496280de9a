#pragma once
// The page walk of the step-by-step wizards. Each action of a wizard (a
// row of the table) walks its own sequence of pages; a step the action does
// not use holds -1 and is skipped. The walk never leaves the row, and
// picking another action keeps the step. No widget here: the wizard form
// shows the page this walk says.

#include <QString>
#include <array>
#include <initializer_list>

namespace fiscal::exchange {

class WizardPages {
public:
    static constexpr int kAcoes = 11;
    static constexpr int kPassos = 11;
    static constexpr int kSemPagina = -1;

    WizardPages();

    // The pages of an action in order (at most kPassos); the later steps
    // are left unused. An action or a count out of range is a fault of the
    // calling form and raises std::out_of_range.
    void DefinePaginas(int acao, std::initializer_list<int> paginas);

    int acao() const { return acao_; }
    // Switching the row keeps the step and the page shown.
    void setAcao(int acao);
    int passo() const { return passo_; }
    // The page index at a step of a row (kSemPagina when unused).
    int pagina(int acao, int passo) const;
    // The page the notebook shows.
    int paginaMostrada() const { return mostrada_; }

    int ultimaPagina() const { return ultima_; }
    void setUltimaPagina(int pagina) { ultima_ = pagina; }
    bool naUltimaPagina() const { return mostrada_ == ultima_; }

    // To the next (previous) used step of the row and its page; false, with
    // nothing changed, when there is none up to the last (first) step.
    bool ProximaPagina();
    bool PaginaAnterior();

    // What the buttons show: "< &Voltar" enabled past the first step, and
    // "&Concluir" in place of "&Avançar >" on the last page.
    bool voltarHabilitado() const { return passo_ > 0; }
    QString textoAvancar() const;

private:
    bool moveTo(int passo);

    std::array<std::array<int, kPassos>, kAcoes> paginas_;
    int acao_ = 0;
    int passo_ = 0;
    int mostrada_ = 0;
    int ultima_ = 0;
};

QString textoBotaoVoltar();    // "< &Voltar"
QString textoBotaoAvancar();   // "&Avançar >"
QString textoBotaoConcluir();  // "&Concluir"

}  // namespace fiscal::exchange
