#pragma once
// The registers of the DeSTDA declaration (blocks 0, G and 9): one class per
// record, its fields under their layout names, its children owned by it.
// A new register has empty texts, zero numbers and dates (a null date is
// the zero date), unset optional amounts and every code at its first member.

#include "destda_blocos.h"
#include "fis_variant.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

namespace fiscal::destda {

using sped::TFisVariant;

// The error of an index outside a register list.
class EListError : public std::out_of_range {
public:
    explicit EListError(int index);
    QString message() const { return message_; }

private:
    QString message_;
};

// An owning list of registers of one type, in insertion order.
template <typename T>
class TRegistroList {
public:
    T* New()
    {
        items_.push_back(std::make_unique<T>());
        return items_.back().get();
    }
    T* Items(int index) const
    {
        check(index);
        return items_[static_cast<std::size_t>(index)].get();
    }
    // Replaces the item at the index; the list owns the new one.
    void SetItems(int index, std::unique_ptr<T> item)
    {
        check(index);
        items_[static_cast<std::size_t>(index)] = std::move(item);
    }
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }

private:
    void check(int index) const
    {
        if (index < 0 || index >= Count()) throw EListError(index);
    }
    std::vector<std::unique_ptr<T>> items_;
};

// Block 0
class TRegistro0000 {
public:
    QDate DT_INI, DT_FIN;
    QString NOME_EMPR, CNPJ, UF, IE;
    int COD_MUN = 0;
    QString IM, VAZIO1, SUFRAMA;
    TFisCodVer COD_VER = vlVersao2000;
    TFisCodFin COD_FIN = raOriginal;
    TFisConteudoArquivo COD_CTD = cn30;
    QString PAIS, FANTASIA, NIRE, CPF, VAZIO2;
};

class TRegistro0002 {
public:
    QString UF, IE_ST;
};
using TRegistro0002List = TRegistroList<TRegistro0002>;

class TRegistro0005 {
public:
    QString NOME_RESP;
    TFisAssinante COD_ASSIN = asDiretor;
    QString CPF_RESP, CEP, ENDR, NUM, COMPL, BAIRRO, CEP_CP;
    int CP = 0;
    QString FONE, FAX, EMAIL;
};

class TRegistro0030 {
public:
    TFisIndEntrada IND_ED = edDigitacao;
    TFisIndDocumentos IND_ARQ = dcGuiasInfEconFisc;
    TFisIndExigISS PRF_ISS = exISSSimplificado;
    TFisIndExigICMS PRF_ICMS = exICMSSimplificado;
    TFisSimNao PRF_RIDF = snSim, PRF_RUDF = snSim, PRF_LMC = snSim, PRF_RV = snSim, PRF_RI = snSim;
    TFisIndApresEC IND_EC = ecCompletaEmArquivoDig;
    TFisSimNao IND_ISS = snSim, IND_RT = snSim, IND_ICMS = snSim, IND_ST = snSim, IND_AT = snSim, IND_IPI = snSim,
               IND_RI = snSim;
};

class TRegistro0100 {
public:
    QString NOME;
    TFisAssinante COD_ASSIN = asDiretor;
    QString CNPJ, CPF, CRC, CEP, ENDR, NUM, COMPL, BAIRRO, UF;
    int COD_MUN = 0;
    QString CEP_CP;
    int CP = 0;
    QString FONE, FAX, EMAIL;
};

// A new 0001 declares a block without data.
class TRegistro0001 : public TOpenBlocos {
public:
    TRegistro0001() : TOpenBlocos(imSemDados) {}
    TRegistro0002List FRegistro0002;
    TRegistro0005 FRegistro0005;
    TRegistro0030 FRegistro0030;
    TRegistro0100 FRegistro0100;
};

class TRegistro0990 {
public:
    int QTD_LIN_0 = 0;
};

// Block G
class TRegistroG605 {
public:
    TFisIndSitDifAnt IND_SIT = dfAntEntAtivoPermanente;
    TFisVariant VL_TOT_ANTC_NF, VL_TOT_AJ_ANTC, VL_TOT_DA_ANTC;
};
using TRegistroG605List = TRegistroList<TRegistroG605>;

class TRegistroG600 {
public:
    TFisVariant VL_TOT_NF, VL_TOT_AJ, VL_TOT_DA;
    TRegistroG605List FRegistroG605List;
};

class TRegistroG615 {
public:
    QString UF;
    TFisVariant VL_TOT_ST_UF_NF, VL_TOT_AJ_ST_UF, VL_TOT_ST_UF_DEC;
};
using TRegistroG615List = TRegistroList<TRegistroG615>;

class TRegistroG610 {
public:
    TFisVariant VL_TOT_ST_NF, VL_TOT_AJ_ST, VL_TOT_ST_DEC;
    TRegistroG615List FRegistroG615List;
};

class TRegistroG625 {
public:
    QString UF;
    TFisIndTipoST IND_TP_ST = stOpSubsequentes;
    Currency VL_TOT_ST_NF, VL_TOT_AJ_ST, VL_TOT_DEC_ST;
};
using TRegistroG625List = TRegistroList<TRegistroG625>;

class TRegistroG620 {
public:
    TFisIndOper IND_OPER = tpEntradaAquisicao;
    TFisIndEmit IND_EMIT = edEmissaoPropria;
    Currency VL_TOT_ST_NF, VL_TOT_AJ_ST, VL_TOT_ST_DEC, VL_TOT_ST_COMB;
    TRegistroG625List FRegistroG625List;
};
using TRegistroG620List = TRegistroList<TRegistroG620>;

class TRegistroG020 {
public:
    TFisIndContGuias IND_GEF = igISS;
    QDate DT_INI, DT_FIN;
    TRegistroG600 FRegistroG600;
    TRegistroG610 FRegistroG610;
    TRegistroG620List FRegistroG620;
};

class TRegistroG001 : public TOpenBlocos {
public:
    TRegistroG001() : TOpenBlocos(imComDados) {}
    TRegistroG020 FRegistroG020;
};

class TRegistroG990 {
public:
    int QTD_LIN_G = 0;
};

// Block 9
class TRegistro9030 {
public:
    QString ARQ_LIN_BLC;
    int ARQ_QTD_LIN_BLC = 0;
};
using TRegistro9030List = TRegistroList<TRegistro9030>;

class TRegistro9020 {
public:
    TFisDeLeiauteArquivos LEIAUTE = laLFPD;
    QDate ARQ_DT_INI, ARQ_DT_FIN;
    QString ARQ_NOME_EMPR, ARQ_CNPJ, ARQ_UF, ARQ_IE;
    int ARQ_COD_MUN = 0;
    QString ARQ_IM, VAZIO, ARQ_SUFRAMA, ARQ_COD_VER, ARQ_COD_FIN, ARQ_COD_CTD, ARQ_PAIS, ARQ_CPF, ARQ_FANTASIA;
    int ARQ_QTD_LIN = 0;
    QString ARQ_NOME, ASS_HASH;
    TRegistro9030List FRegistro9030;
};
using TRegistro9020List = TRegistroList<TRegistro9020>;

class TRegistro9001 : public TOpenBlocos {
public:
    TRegistro9001() : TOpenBlocos(imComDados) {}
    TRegistro9020List FRegistro9020;
};

class TRegistro9900 {
public:
    QString REG_BLC;
    int QTD_REG_BLC = 0;
};
using TRegistro9900List = TRegistroList<TRegistro9900>;

class TRegistro9990 {
public:
    int QTD_LIN_9 = 0;
};

class TRegistro9999 {
public:
    int QTD_LIN = 0;
};

}  // namespace fiscal::destda
