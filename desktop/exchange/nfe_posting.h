#pragma once
// The NF-e posting writer: one NF-e read by the reader (nfe_reader.h) goes
// into the working company's books. Its issuer is updated or registered
// with its municipality, and one entry or exit posting is written, with
// one ICMS, ICMS ST or IPI line per item, through the import postings the
// other imports share (fiscal/import_postings.h). The first digit of the
// document's CFOP tells entry from exit.
//
// One document is one transaction: a failure leaves nothing of it, not
// even the issuer's municipality, and says why in Portuguese.
//
// ISSQN items are kept apart (issqnPendentes) and not written: how a
// document with service tax becomes a service posting is not settled.

#include "exchange/nfe_model.h"

#include <QString>
#include <vector>

namespace fiscal::core {
class TsysDataModules_Fiscal;
}

namespace fiscal::exchange {

class TLoadNfe {
public:
    // The fiscal data module holds the regime loaded for the working
    // branch and month; the four tax ids are read from it once.
    TLoadNfe(core::TsysDataModules_Fiscal& fiscal, int company, int branch, int user);

    // Writes the document, all or nothing. Throws ErroNfe, with nothing
    // written, for a date or number that does not convert, a CFOP of no
    // direction, a regime without the document's taxes, a company without
    // cost centre, a CFOP without accounting configuration or an access
    // key already posted in the branch ("NF-e já importada: <chave>").
    void GravaNfe(const ModeloNfe& modelo);

    // The participant of the working company with the document number
    // (a CNPJ, or "000" + CPF); 0 when none.
    int LocalizaRepresentante(const QString& numero);
    // The municipality of the IBGE code, else of the name, registered when
    // none matches; 0 for no code and a blank name.
    int LocalizaMunicipio(const QString& codigo, const QString& uf, const QString& nome);

    int idIcms() const { return icms_; }
    int idIpi() const { return ipi_; }
    int idSubst() const { return subst_; }
    int idIss() const { return iss_; }

    // The ISSQN items of the last document, not written.
    const std::vector<TISSQN>& issqnPendentes() const { return issqn_; }

private:
    void GravaRepresentante(const TIdentificacaoEmitenteNfe& emitente);
    void GravaLancamento(const ModeloNfe& modelo);
    int propriedade(const char* campo);

    core::TsysDataModules_Fiscal& fiscal_;
    int company_, branch_, user_;
    int icms_ = 0, ipi_ = 0, subst_ = 0, iss_ = 0;
    std::vector<TISSQN> issqn_;
};

}  // namespace fiscal::exchange
