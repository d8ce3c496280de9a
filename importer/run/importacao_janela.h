#pragma once
// The import run as the window hands it: the window's choices read from
// its rules, the boxes, the file name, the bar and the events bound to the
// window's own, and the viewer's list left in ListaErros.

#include "app/trindle_janela.h"
#include "processa_notas.h"

#include <memory>

namespace fiscal::trindle {

// The choices of the window at the click: the lists' selected values, the
// tax page, the pages and tabs, and the checked files of the list the
// import kind takes.
EscolhasImportacao escolhasDaJanela(TrindleJanela& janela);

class ImportacaoJanela : public TImportacaoNotas {
public:
    void importar(TrindleJanela& janela) override;
    // The run of the window's connection, kept from click to click.
    ProcessaNotasXML* execucao() { return run_.get(); }

private:
    std::unique_ptr<ProcessaNotasXML> run_;
};

}  // namespace fiscal::trindle
