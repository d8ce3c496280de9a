#pragma once
// The service notes that the importer reads from NFS-e and NFCom files: the
// note (TNFSe) with its service lines (TServicoNFSe) and its two parties,
// and the municipal layouts the notes come in. The layout readers fill
// them; the writers of the fiscal and the Brovik databases read them.

#include "text/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace fiscal::nfse {

// The municipal layouts, in the order of the main window's list "Layout dos
// Municipios", whose item index is the value.
enum class TLayoutMunicipios : std::uint8_t {
    tpSalvador = 0,
    tpFeiraSantana = 1,
    tpSimoesFilhos = 2,
    tpVitoriaConquista = 3,
    tpLauroFreitas = 4,
    tpBeloHorizonte = 5,
    tpPojuca = 6,
    tpConde = 7,
};
inline constexpr int kQuantidadeLayouts = 8;

// The municipality's name as the list shows it ("Simões Filho").
QString nomeLayout(TLayoutMunicipios layout);

// The first n characters of a text; a character outside the basic plane
// counts once and is never split.
QString cortarCaracteres(const QString& texto, int n);

// A text of a party record: it keeps at most N characters (not bytes) of
// what it is given, as the record's column in the databases holds.
template <int N>
class TextoFixo {
public:
    static constexpr int capacidade = N;

    TextoFixo() = default;
    TextoFixo(const QString& texto) { *this = texto; }  // NOLINT: assigned like a QString
    TextoFixo& operator=(const QString& texto)
    {
        texto_ = cortarCaracteres(texto, N);
        return *this;
    }
    const QString& texto() const { return texto_; }
    operator const QString&() const { return texto_; }  // NOLINT
    bool isEmpty() const { return texto_.isEmpty(); }
    bool operator==(const QString& outro) const { return texto_ == outro; }

private:
    QString texto_;
};

// What the provider and the taker records share, with the capacity of each
// text.
struct TDadosParte {
    TextoFixo<14> CPF_CNPJ;
    TextoFixo<60> RazaoSocial;
    TextoFixo<40> Fantasia;
    TextoFixo<20> InscricaoMunicipal;
    TextoFixo<20> InscricaoEstadual;
    TextoFixo<60> Endereco;
    TextoFixo<22> Compelmento;  // the address complement, spelled so in every reader and writer
    TextoFixo<14> Telefone;
    TextoFixo<60> Email;
    TextoFixo<60> Numero;
    TextoFixo<20> Bairro;
    TextoFixo<8> CEP;
    std::int32_t Municipio_ID = 0;  // IBGE code where the layout gives one
    TextoFixo<30> Municipio;
    TextoFixo<2> UF;
};

// The provider of the service. Prestador_ID is its id in the target
// database: 0 from the reader, filled by the engine.
struct TPrestadorServico : TDadosParte {
    std::int32_t Prestador_ID = 0;
};

// The taker of the service.
struct TTomadorServico : TDadosParte {
    std::int32_t Tomador_ID = 0;
};

// One service line of a note.
struct TServicoNFSe {
    std::int32_t NFSe_ID = 0;
    QString Chave_NFSe;
    QString Servico_ID;  // the municipal item code
    QString Servico;     // the description
    QString CFOP;
    QString ISS_Retido;
    Currency Valor_Servico;
    Currency Quantidade;
    QString Unidade;
    Currency ValorISS;
    Currency ValorINSS;
    Currency ValorIssqn;
    Currency ValorDesconto;
    Currency ValorISS_Retido;
    Currency BaseCalculo;
    Currency Aliquota;  // percent: 5 is 5 %
    Currency ValorPIS;
    Currency ValorCofins;
    Currency ValorIR;
    Currency ValorCSLL;
    Currency ValorLiquido;
    Currency ValorICMS;
    Currency ValorOutras;
    Currency ValorOutrasRetencoes;
    Currency ValorTotalServico;
    Currency ValorTotalDeducoes;
};

// Why a note cannot be posted: the element as the document names it and
// what is wrong with its value.
struct RecusaCampo {
    QString campo;
    QString motivo;
};

// One service note as read from its file.
struct TNFSe {
    TLayoutMunicipios LayoutNF = TLayoutMunicipios::tpSalvador;
    std::int32_t NFSe_ID = 0;  // the note number (see ValidaNFSe_ID)
    // The note's key as its layout reads it (verification code, note id or
    // NFCom access key): how the engine knows a note already imported.
    QString Chave_NFSe;
    QDate DataEmissao;  // null: the document gives no date
    QString Serie;
    QString NaturezaOperacao;
    QString RegimeEspecialTributacao;
    QString SituacaodaNota;
    QString OptanteSimplesNacional;
    QString IncentivadorCultural;
    TPrestadorServico PrestadorServico;
    TTomadorServico TomadorServico;
    // Where a layout reads the issuing body: its municipality code, then its
    // state.
    QStringList OrgaoGerador;
    QString ISS_Retido;       // as the document gives it
    QString Tipo_ISS_Retido;  // as each layout derives it ("SIM"/"NÃO", "S"/"N", ...)
    Currency Valor_Servicos;
    Currency ValorISS;
    Currency ValorINSS;
    Currency ValorIssqn;
    Currency ValorDesconto;
    Currency ValorISS_Retido;
    Currency BaseCalculo;
    Currency Aliquota;  // percent: 5 is 5 %
    Currency ValorPIS;
    Currency ValorCofins;
    Currency ValorIR;
    Currency ValorIRPF;
    Currency ValorCSLL;
    Currency ValorLiquido;
    Currency ValorICMS;
    Currency ValorOutrasRetencoes;
    Currency ValorOutras;
    Currency ValorTotalICMS;
    Currency ValorTotalOutras;
    Currency ValorTotalServico;
    Currency ValorTotalDeducoes;
    std::vector<TServicoNFSe> Servicos;
    bool Cancelamento = false;
    // The values the layout found missing or unreadable, in reading order;
    // the note is read on as its layout says, and the run refuses to post
    // a note that has any.
    std::vector<RecusaCampo> Recusas;

    // Service line Index (from 0); an index outside the list is an error.
    const TServicoNFSe& getServicoNFSe(int Index) const;
    TServicoNFSe& getServicoNFSe(int Index);
};

}  // namespace fiscal::nfse
