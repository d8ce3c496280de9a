/*
 * Keeps a table of page numbers, one row per action, and walks the current row over its used
 * steps. DefinePaginas fills a row, setAcao picks one, and ProximaPagina and PaginaAnterior search
 * from the current step and hand the hit to moveTo.
 */
#include "exchange/wizard_pages.h"

#include <stdexcept>
#include <string>

namespace fiscal::exchange {

namespace {

void checkAcao(int acao)
{
    if (acao < 0 || acao >= WizardPages::kAcoes)
        throw std::out_of_range("acao do assistente fora da tabela de paginas: " + std::to_string(acao));
}

}  // namespace

QString textoBotaoVoltar() { return QStringLiteral("< &Voltar"); }
QString textoBotaoAvancar() { return QStringLiteral("&Avançar >"); }
QString textoBotaoConcluir() { return QStringLiteral("&Concluir"); }

WizardPages::WizardPages()
{
    for (auto& row : paginas_) row.fill(kSemPagina);
}

void WizardPages::DefinePaginas(int acao, std::initializer_list<int> paginas)
{
    checkAcao(acao);
    // Both checks come before the fill, so a refused call leaves the old row intact.
    if (paginas.size() > static_cast<std::size_t>(kPassos))
        throw std::out_of_range("mais paginas do que passos no assistente: " + std::to_string(paginas.size()));
    auto& row = paginas_[acao];
    row.fill(kSemPagina);
    int passo = 0;
    for (int p : paginas) row[passo++] = p;
}

void WizardPages::setAcao(int acao)
{
    checkAcao(acao);
    acao_ = acao;
}

int WizardPages::pagina(int acao, int passo) const
{
    checkAcao(acao);
    if (passo < 0 || passo >= kPassos) return kSemPagina;
    return paginas_[acao][passo];
}

bool WizardPages::moveTo(int passo)
{
    // No range check here: both callers pass a step they have just found in use.
    passo_ = passo;
    mostrada_ = paginas_[acao_][passo];
    return true;
}

bool WizardPages::ProximaPagina()
{
    // With a row 3, -1, 5 the walk goes from step 0 to step 2 and shows page 5.
    for (int p = passo_ + 1; p < kPassos; ++p)
        if (paginas_[acao_][p] != kSemPagina) return moveTo(p);
    return false;
}

bool WizardPages::PaginaAnterior()
{
    for (int p = passo_ - 1; p >= 0; --p)
        if (paginas_[acao_][p] != kSemPagina) return moveTo(p);
    return false;
}

QString WizardPages::textoAvancar() const { return naUltimaPagina() ? textoBotaoConcluir() : textoBotaoAvancar(); }

}  // namespace fiscal::exchange
