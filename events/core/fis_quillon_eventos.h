#pragma once
// The whole set of a component's payroll events: the four containers, the
// list of the files the last save wrote, and the taking in of event texts
// made elsewhere, single events or whole batches, from a text or a file.
// Every operation runs over the containers in the order initial events,
// tables, non-periodic events, periodic events; the errors of the
// containers and events pass through unchanged.

#include "fis_quillon_containers.h"

#include <QString>

#include <array>

namespace fiscal::events {

class TEventos {
public:
    explicit TEventos(TFisQuillon* AOwner);
    TEventos(const TEventos&) = delete;
    TEventos& operator=(const TEventos&) = delete;

    TIniciais& Iniciais() { return iniciais_; }
    TTabelas& Tabelas() { return tabelas_; }
    TNaoPeriodicos& NaoPeriodicos() { return naoPeriodicos_; }
    TPeriodicos& Periodicos() { return periodicos_; }
    // The files the last save wrote, one entry per event in save order.
    TGeradosCollection& Gerados() { return gerados_; }
    const TGeradosCollection& Gerados() const { return gerados_; }

    // Clears the four containers, then Gerados.
    void Clear();
    int Count() const;
    void Gerar();
    void Assinar();
    void Validar();
    // Gerar, Assinar, then Validar.
    void GerarXMLs();
    // Clears Gerados, then saves every event of the four containers.
    void SaveToFiles();

    // Takes in every event of the text: the events of a batch document
    // (each `evento`'s root event element), or else each piece ending with
    // the root element's exact closing tag, text after the last one
    // dropped. Each event is offered to the four containers in turn. With
    // the file setting Salvar on, each event held is written once in this
    // call, when it is first held, and Gerados ends listing every event of
    // the set, as a save of the whole set would. True when the last event
    // offered was taken; false when the text holds none.
    bool LoadFromString(const QString& AXMLString);
    // The file's lines joined with CR LF (the last one too), read as UTF-8,
    // to LoadFromString. A file that cannot be read, or whose bytes are not
    // UTF-8, throws EFisException naming it, and nothing is taken. With
    // ArqXML false nothing is read and the answer is false.
    bool LoadFromFile(const QString& CaminhoArquivo, bool ArqXML = true);

private:
    // The containers in the order of every operation.
    std::array<TContainerEventosQuillon*, 4> containers()
    {
        return {&iniciais_, &tabelas_, &naoPeriodicos_, &periodicos_};
    }
    std::array<const TContainerEventosQuillon*, 4> containers() const
    {
        return {&iniciais_, &tabelas_, &naoPeriodicos_, &periodicos_};
    }

    TFisQuillon* owner_;
    TIniciais iniciais_;
    TTabelas tabelas_;
    TNaoPeriodicos naoPeriodicos_;
    TPeriodicos periodicos_;
    TGeradosCollection gerados_;
};

}  // namespace fiscal::events
