#pragma once
// The enumerations that the import program's window, its settings and the
// import engine share, each stored in one byte with its values in this
// order, and the rule that turns the window's document tab and kind choice
// into the import kind.

#include <cstdint>

namespace fiscal::trindle {

// The target database.
enum class TTipoSystema : std::uint8_t {
    tpAutomacao = 0,  // the Brovik database, module "Automação"
    tpFiscal = 1,
    tpFennick = 2,
    tpBrovik = 3,
};

// What the notes are for the chosen branch.
enum class TTipoImportacao : std::uint8_t {
    tpTomadorServico = 0,
    tpPrestadorServico = 1,
    tpNotasEntrada = 2,
    tpNotasSaida = 3,
    tpConhecimentoTransporte = 4,
};

// The document kind.
enum class TTipoXML : std::uint8_t {
    tpNFSe = 0,
    tpNFe = 1,
    tpCTe = 2,
    tpNFCe = 3,
    tpNFSeMod62 = 4,  // NFCom
};

enum class TTipoRegime : std::uint8_t {
    trNehum = 0,
    trRegimeNormal = 1,
    trSimplesNacional = 2,
    trLucroReal = 3,
    trNormalLucroPresumido = 4,
};

// The kind item of the system page's radio group that stands for CT-e.
inline constexpr int kItemCTe = 2;

// The import kind after the document tab changed to abaAtiva (0 is the
// tab of the services taken), given the current item of the kind radio
// group (-1: none). CT-e makes entry or exit documents, every other kind
// services taken or provided; with no item the kind stays as it was.
TTipoImportacao tipoImportacao(int abaAtiva, int itemTipo, TTipoImportacao atual);

}  // namespace fiscal::trindle
