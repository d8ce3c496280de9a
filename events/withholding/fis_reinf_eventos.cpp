/*
 * Holds one list of events per kind and runs generation, signing, validation and saving over them.
 * Row l of kTiposListaReinf describes list l, and paraCada relies on that pairing to hand each
 * event over with its row and its position. Kinds that the layout in force lacks are skipped by
 * that walk, though their events stay in the lists. TEventos wraps the set, refreshes the
 * contributor kind before each operation and records the files it saves. An exception from any
 * event ends the walk, leaving later events untouched.
 */
#include "fis_reinf_eventos.h"

#include <utility>

namespace fiscal::events::reinf {

namespace {

// Hides the concrete collection type so that lists of different kinds fit in one array. Colecao
// must return the TListaDoTipo<Tipo> itself, because TReinfEventos::Lista casts the reference back
// to that type without a check.
template <TTipoEvento Tipo>
class TListaDe : public TListaEventosReinf {
public:
    explicit TListaDe(TFisReinf* fis) : colecao_(fis) {}
    TReinfCollection& Colecao() override { return colecao_; }
    TReinfEvento& Evento(int indice) override { return colecao_.Items(indice).Evento(); }

private:
    TListaDoTipo<Tipo> colecao_;
};

// Expands to one assignment per row, so listas[I] always gets the type named by row I. An index
// sequence is needed because the kind is a template argument, which a run-time loop variable
// cannot be.
template <std::size_t... I>
void criarListas(std::array<std::unique_ptr<TListaEventosReinf>, kListasReinf>& listas, TFisReinf* fis,
                 std::index_sequence<I...>)
{
    ((listas[I] = std::make_unique<TListaDe<kTiposListaReinf[I].tipo>>(fis)), ...);
}

// The walk over the kinds the layout has.
template <typename F>
void paraCada(TReinfEventos& eventos, TVersaoReinf versao, F&& f)
{
    for (int l = 0; l < kListasReinf; ++l) {
        if (ForaDoLeiaute(kTiposListaReinf[static_cast<std::size_t>(l)].tipo, versao))
            continue;
        TListaEventosReinf& lista = eventos.ListaNaOrdem(l);
        // The position handed to f starts again at 0 for each kind; SaveToFiles puts it in the
        // file name.
        for (int i = 0; i < lista.Count(); ++i)
            f(kTiposListaReinf[static_cast<std::size_t>(l)], lista.Evento(i), i);
    }
}

}  // namespace

// The pointer leads into a constant table that lives as long as the program, so callers may keep
// it and must not free it.
const TTipoListaReinf* LinhaTipoReinf(TTipoEvento tipo)
{
    for (const TTipoListaReinf& linha : kTiposListaReinf)
        if (linha.tipo == tipo)
            return &linha;
    return nullptr;
}

const TTipoListaReinf* LinhaTipoReinf(const QString& codigo)
{
    // The match is exact and case-sensitive: "R-2010" finds its row, while "R2010" and "r-2010"
    // give nullptr.
    for (const TTipoListaReinf& linha : kTiposListaReinf)
        if (codigo == QLatin1String(linha.codigo))
            return &linha;
    return nullptr;
}

TReinfEventos::TReinfEventos(TFisReinf* AFisReinf) : fisReinf_(AFisReinf)
{
    criarListas(listas_, AFisReinf, std::make_index_sequence<kListasReinf>{});
}

TListaEventosReinf& TReinfEventos::lista(TTipoEvento tipo)
{
    for (std::size_t l = 0; l < std::size(kTiposListaReinf); ++l)
        if (kTiposListaReinf[l].tipo == tipo)
            return *listas_[l];
    throw EFisReinfException(QStringLiteral("Tipo de evento sem lista: ") + TipoEventoToStr(tipo));
}

void TReinfEventos::Clear()
{
    // Only the contents go; the list objects stay, so references obtained through Lista remain
    // usable.
    for (auto& l : listas_)
        l->Colecao().Clear();
}

int TReinfEventos::Count() const
{
    // Counts every list, including a kind the layout lacks: with R-2070 events held under 2.x, the
    // total is higher than the number of events the walks visit.
    int total = 0;
    for (const auto& l : listas_)
        total += l->Count();
    return total;
}

void TReinfEventos::Gerar()
{
    const TVersaoReinf versao = fisReinf_->Configuracoes().Geral().VersaoDF();
    // Logged ahead of the walk, which skips these kinds silently. Empty lists give no line.
    for (const TTipoListaReinf& t : kTiposListaReinf)
        if (ForaDoLeiaute(t.tipo, versao) && lista(t.tipo).Count() > 0)
            fisReinf_->GerarLog(QStringLiteral("%1 evento(s) %2 não gerado(s): o leiaute %3 do EFD-Reinf não tem esse "
                                               "evento.")
                                    .arg(lista(t.tipo).Count())
                                    .arg(TipoEventoToStr(t.tipo), VersaoReinfToStr(versao)));
    paraCada(*this, versao, [](const TTipoListaReinf&, TReinfEvento& evento, int) {
        // The base event writes nothing: its document is the one taken in.
        if (evento.GerarXML())
            evento.SetXML(evento.XML());
    });
}

void TReinfEventos::Assinar()
{
    paraCada(*this, fisReinf_->Configuracoes().Geral().VersaoDF(), [](const TTipoListaReinf& tipo, TReinfEvento& evento, int) {
        // Generation and taking a document in already sign it: a second
        // signature would make a document no schema takes.
        if (evento.XML().contains(QStringLiteral("<Signature"), Qt::CaseInsensitive))
            return;
        // The signed element's name comes from the kind's row, whereas TReinfEvento::Validar works
        // it out from the document's text.
        evento.SetXML(evento.Assinar(evento.XML(), QString::fromLatin1(tipo.raiz)));
    });
}

void TReinfEventos::Validar()
{
    paraCada(*this, fisReinf_->Configuracoes().Geral().VersaoDF(),
             [](const TTipoListaReinf& tipo, TReinfEvento& evento, int) { evento.Validar(tipo.schema); });
}

TEventos::TEventos(TFisReinf* AFisReinf) : fisReinf_(AFisReinf), reinfEventos_(AFisReinf) {}

// Refreshes the public copy only; GerarIdeContri and GerarChaveReinf read the settings directly.
void TEventos::lerTipoContribuinte() { TipoContribuinte = fisReinf_->Configuracoes().Geral().TipoContribuinte(); }

void TEventos::Clear()
{
    reinfEventos_.Clear();
    // The records describe files of events that are now gone, so they are dropped too; the files
    // themselves are not touched.
    Gerados.clear();
}

void TEventos::Gerar()
{
    lerTipoContribuinte();
    reinfEventos_.Gerar();
}

void TEventos::Assinar()
{
    lerTipoContribuinte();
    reinfEventos_.Assinar();
}

void TEventos::Validar()
{
    lerTipoContribuinte();
    reinfEventos_.Validar();
}

void TEventos::GerarXMLs()
{
    // Each step needs the result of the one before, and an exception in one keeps the following
    // ones from running.
    Gerar();
    Assinar();
    Validar();
}

void TEventos::SaveToFiles()
{
    // Emptied first and filled after each save, so if a save throws, the list holds just the files
    // written by this call.
    Gerados.clear();
    const TConfiguracoesReinf& conf = fisReinf_->Configuracoes();
    QString pasta = conf.Arquivos().PathSalvar().trimmed();
    // A save path that is blank after trimming counts as unset, and the folder is then built from
    // the contributor and the date on the component's clock.
    if (pasta.isEmpty())
        pasta = conf.Arquivos().GetPathReinf(conf.Geral().IdContribuinte(), fisReinf_->Agora().date());
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    paraCada(reinfEventos_, conf.Geral().VersaoDF(), [&](const TTipoListaReinf& tipo, TReinfEvento& evento, int posicao) {
        // Only the Id's digits reach the name: no text of a document can
        // lead the file out of the folder.
        const QString id = DigitosReinf(evento.Id);
        // The position keeps names apart when two events of a kind have the same Id digits, as can
        // happen once letters are dropped, or have no Id: the third event of a kind ends in "-2".
        const QString nome = pasta + id + QLatin1Char('-') + TipoEventoToStr(tipo.tipo) + QLatin1Char('-') +
                             QString::number(posicao);
        evento.SaveToFile(nome + QStringLiteral(".xml"));
        Gerados.push_back({tipo.tipo, nome, evento.XML(), id});
    });
}

}  // namespace fiscal::events::reinf
