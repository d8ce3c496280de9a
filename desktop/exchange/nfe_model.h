#pragma once
// The NF-e object model: what the NF-e reader (nfe_reader.h) fills from one
// XML file and the posting writer reads. Only the fields the writer uses
// are here. Every value is kept as the file writes it; money and rate texts
// carry "." before the decimals and no thousands separator, and are read
// with LerValor.

#include "text/currency.h"

#include <QString>
#include <optional>
#include <stdexcept>
#include <vector>

namespace fiscal::exchange {

// A text of the model that does not convert. The message is Portuguese.
class ErroNfe : public std::runtime_error {
public:
    explicit ErroNfe(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The text, or "0" when it is empty.
QString ValorOuZero(const QString& texto);
// A money or rate text: empty counts as "0", every "." becomes the decimal
// comma, and the result is a value of four decimals (more are rounded half
// away from zero). A text that is no number gives nullopt.
std::optional<Currency> ConverteValor(const QString& texto);
// The same, throwing ErroNfe for a text that is no number.
Currency LerValor(const QString& texto);

// The identification of the document.
struct TIdentificacaoNFE {
    QString Especie;           // "NFE"
    QString Serie;
    QString Numero;            // digits
    QString DataEmissao;       // "yyyy-mm-dd"
    QString DataEntradaSaida;  // "yyyy-mm-dd"; the issue date when the file has none
    QString ChaveAcesso;       // the 44 digits of the access key; empty when the file names none
    // The recipient's CNPJ or "000" + its CPF; empty when the file names
    // neither.
    QString CnpjDestinatario;

    bool operator==(const TIdentificacaoNFE&) const = default;
};

// The issuer, who becomes the posting's participant.
struct TIdentificacaoEmitenteNfe {
    // The 14-digit CNPJ or, for a natural person, "000" followed by the CPF;
    // empty when the file gives neither.
    QString Cnpj;
    QString Cpf;  // the CPF of a natural person, 11 digits
    QString RazaoSocial;
    QString Logradouro;
    QString Numero;
    QString Complemento;
    QString Bairro;
    QString Municipio;
    QString CodigoMunicipio;  // IBGE code
    QString Cep;
    QString Telefone;
    QString InscricaoEstadual;
    QString Uf;

    bool operator==(const TIdentificacaoEmitenteNfe&) const = default;
};

// The products: only the CFOP of the first item, whose first digit tells
// entry from exit.
struct TProdutoServicoNFe {
    QString Cfop;

    bool operator==(const TProdutoServicoNFe&) const = default;
};

inline const QString kIcmsNormal = QStringLiteral("0");
inline const QString kIcmsSubst = QStringLiteral("1");

// The ICMS of the items. The root object holds two lists; an item has the
// same fields and empty lists.
struct TIcmsNormal_Subst {
    QString Tipo;  // kIcmsNormal or kIcmsSubst
    QString BaseIcms;
    QString AliquotaIcms;
    QString ValorIcms;
    QString BaseIcmsSt;
    QString ValorIcmsSt;
    QString Cfop;  // of the item's det

    // Files the item by this object's own Tipo at the moment of the call:
    // kIcmsNormal into Lista, kIcmsSubst into ListaSubst, anything else
    // nowhere.
    void Adiciona(TIcmsNormal_Subst item);
    const std::vector<TIcmsNormal_Subst>& Lista() const { return normal_; }
    const std::vector<TIcmsNormal_Subst>& ListaSubst() const { return subst_; }

    bool operator==(const TIcmsNormal_Subst&) const = default;

private:
    std::vector<TIcmsNormal_Subst> normal_;
    std::vector<TIcmsNormal_Subst> subst_;
};

// The IPI of the items.
struct TImpostosobreProdIndust {
    QString BaseIpi;
    QString AliquotaIpi;
    QString ValorIpi;
    QString Cfop;

    void Adiciona(TImpostosobreProdIndust item) { itens_.push_back(std::move(item)); }
    const std::vector<TImpostosobreProdIndust>& Lista() const { return itens_; }

    bool operator==(const TImpostosobreProdIndust&) const = default;

private:
    std::vector<TImpostosobreProdIndust> itens_;
};

// The service tax of the items.
struct TISSQN {
    bool PossuiIssqn = false;  // on the root: some item carries ISSQN
    QString BaseIss;
    QString AliquotaIss;
    QString ValorIss;
    QString Cfop;

    void Adiciona(TISSQN item) { itens_.push_back(std::move(item)); }
    const std::vector<TISSQN>& Lista() const { return itens_; }

    bool operator==(const TISSQN&) const = default;

private:
    std::vector<TISSQN> itens_;
};

// The document's totals.
struct TTotalImposto {
    QString ValorIcms;
    QString ValorIcmsSt;
    QString ValorIpi;
    QString ValorOutro;

    bool operator==(const TTotalImposto&) const = default;
};

// The seven root objects of one document.
struct ModeloNfe {
    TIdentificacaoNFE Identificacao;
    TIdentificacaoEmitenteNfe Emitente;
    TProdutoServicoNFe Produto;
    TIcmsNormal_Subst Icms;
    TImpostosobreProdIndust Ipi;
    TISSQN Issqn;
    TTotalImposto Total;

    bool operator==(const ModeloNfe&) const = default;
};

}  // namespace fiscal::exchange
