#pragma once
// Block 0 of the EFD-Contribuições file: the filing (0000), the accountant,
// the regime of the contributions, and per establishment its participants,
// units, items, natures of operation and texts, then the accounts, cost
// centres and the revenue summary, closed by 0990. The registers, the lists
// that find participants, units, items, natures and accounts by key, and
// the block writer, whose field tables and rules write each record.

#include "fis_epc_bloco.h"
#include "fis_epc_blocos.h"
#include "fis_epc_lista.h"
#include "fis_variant.h"
#include "text/currency.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <memory>

namespace fiscal::sped {

struct TRegistro0000 {
    TFisVersaoLeiauteSPEDContribuicoes FCOD_VER = vlVersao100;
    TFisTipoEscrit FTIPO_ESCRIT = tpEscrOriginal;
    TFisIndSitEsp FIND_SIT_ESP = indSitAbertura;
    QString FNUM_REC_ANTERIOR;
    QDate FDT_INI;
    QDate FDT_FIN;
    QString FNOME;
    QString FCNPJ;
    QString FUF;
    std::int32_t FCOD_MUN = 0;
    QString FSUFRAMA;
    TFisIndNatPJ FIND_NAT_PJ = indNatPJSocEmpresariaGeral;
    TFisIndAtiv FIND_ATIV = indAtivIndustrial;
};

struct TRegistro0035 {
    QString FCOD_SCP;
    QString FDESC_SCP;
    QString FINF_COMP;
};

struct TRegistro0100 {
    QString FNOME;
    QString FCPF;
    QString FCRC;
    QString FCNPJ;
    QString FCEP;
    QString FEND;
    QString FNUM;
    QString FCOMPL;
    QString FBAIRRO;
    QString FFONE;
    QString FFAX;
    QString FEMAIL;
    std::int32_t FCOD_MUN = 0;
};

struct TRegistro0111 {
    Currency FREC_BRU_NCUM_TRIB_MI;
    Currency FREC_BRU_NCUM_NT_MI;
    Currency FREC_BRU_NCUM_EXP;
    Currency FREC_BRU_CUM;
    Currency FREC_BRU_TOTAL;
};

struct TRegistro0110 {
    TFisCodIncTrib FCOD_INC_TRIB = codEscrOpIncNaoCumulativo;
    TFisIndAproCred FIND_APRO_CRED = indMetodoApropriacaoDireta;
    TFisCodTipoCont FCOD_TIPO_CONT = codIndTipoConExclAliqBasica;
    TFisIndRegCum FIND_REG_CUM = codRegimeCaixa;
    TRegistro0111 FRegistro0111;
};

struct TRegistro0120 {
    QString FMES_DISPENSA;
    QString FINF_COMP;
};

struct TRegistro0145 {
    QString FCOD_INC_TRIB;
    Currency FVL_REC_TOT;
    Currency FVL_REC_ATIV;
    Currency FVL_REC_DEMAIS_ATIV;
    QString FINFO_COMPL;
};

struct TRegistro0205 {
    QString FDESCR_ANT_ITEM;
    QDate FDT_INI;
    QDate FDT_FIM;
    QString FCOD_ANT_ITEM;
};

struct TRegistro0206 {
    QString FCOD_COMB;
};

// Written only once COD_TAB names one of the incidence tables.
struct TRegistro0208 {
    TFisIndCodIncidencia FCOD_TAB = codIndiTabNaoTem;
    QString FCOD_GRU;
    QString FMARCA_COM;
};

struct TRegistro0150 {
    QString FCOD_PART;
    QString FNOME;
    QString FCOD_PAIS;
    QString FCNPJ;
    QString FCPF;
    QString FIE;
    std::int32_t FCOD_MUN = 0;
    QString FSUFRAMA;
    QString FEND;
    QString FNUM;
    QString FCOMPL;
    QString FBAIRRO;
};

struct TRegistro0190 {
    QString FUNID;
    QString FDESCR;
};

struct TRegistro0200 {
    QString FCOD_ITEM;
    QString FDESCR_ITEM;
    QString FCOD_BARRA;
    QString FCOD_ANT_ITEM;
    QString FUNID_INV;
    TFisTipoItem FTIPO_ITEM = tiMercadoriaRevenda;
    QString FCOD_NCM;
    QString FEX_IPI;
    QString FCOD_GEN;
    QString FCOD_LST;
    TFisVariant FALIQ_ICMS;
    TFisRegistroList<TRegistro0205> FRegistro0205;
    TRegistro0206 FRegistro0206;
    TRegistro0208 FRegistro0208;
};

struct TRegistro0400 {
    QString FCOD_NAT;
    QString FDESCR_NAT;
};

struct TRegistro0450 {
    QString FCOD_INF;
    QString FTXT;
};

struct TRegistro0500 {
    QDate FDT_ALT;
    TFisNaturezaConta FCOD_NAT_CC = ncgAtivo;
    TFisIndCTA FIND_CTA = indCTASintetica;
    QString FNIVEL;
    QString FCOD_CTA;
    QString FNOME_CTA;
    QString FCOD_CTA_REF;
    QString FCNPJ_EST;
};

// A participant is looked up by CNPJ when the value has 14 characters, by
// CPF when it has 11, and by its code otherwise; every lookup is exact.
class TRegistro0150List : public TFisRegistroList<TRegistro0150> {
public:
    bool LocalizaRegistro(const QString& Value);

private:
    TFisIndiceChave<TRegistro0150> FPorCNPJ{[](const TRegistro0150& r) { return r.FCNPJ; }};
    TFisIndiceChave<TRegistro0150> FPorCPF{[](const TRegistro0150& r) { return r.FCPF; }};
    TFisIndiceChave<TRegistro0150> FPorCodigo{[](const TRegistro0150& r) { return r.FCOD_PART; }};
};

class TRegistro0190List : public TFisRegistroList<TRegistro0190> {
public:
    bool LocalizaRegistro(const QString& Value) { return FPorUnidade.Contem(*this, Value); }

private:
    TFisIndiceChave<TRegistro0190> FPorUnidade{[](const TRegistro0190& r) { return r.FUNID; }};
};

class TRegistro0200List : public TFisRegistroList<TRegistro0200> {
public:
    bool LocalizaRegistro(const QString& Value) { return FPorCodigo.Contem(*this, Value); }

private:
    TFisIndiceChave<TRegistro0200> FPorCodigo{[](const TRegistro0200& r) { return r.FCOD_ITEM; }};
};

class TRegistro0400List : public TFisRegistroList<TRegistro0400> {
public:
    bool LocalizaRegistro(const QString& Value) { return FPorNatureza.Contem(*this, Value); }

private:
    TFisIndiceChave<TRegistro0400> FPorNatureza{[](const TRegistro0400& r) { return r.FCOD_NAT; }};
};

class TRegistro0500List : public TFisRegistroList<TRegistro0500> {
public:
    bool LocalizaRegistro(const QString& Value) { return FPorConta.Contem(*this, Value); }

private:
    TFisIndiceChave<TRegistro0500> FPorConta{[](const TRegistro0500& r) { return r.FCOD_CTA; }};
};

struct TRegistro0140 {
    QString FCOD_EST;
    QString FNOME;
    QString FCNPJ;
    QString FUF;
    QString FIE;
    std::int32_t FCOD_MUN = 0;
    QString FIM;
    QString FSUFRAMA;
    TRegistro0145 FRegistro0145;
    TRegistro0150List FRegistro0150;
    TRegistro0190List FRegistro0190;
    TRegistro0200List FRegistro0200;
    TRegistro0400List FRegistro0400;
    TFisRegistroList<TRegistro0450> FRegistro0450;
};

struct TRegistro0600 {
    QDate FDT_ALT;
    QString FCOD_CCUS;
    QString FCCUS;
};

// The revenue of the period by block; a REC_NRB_* value left without a
// value is written empty.
struct TRegistro0900 {
    double FREC_TOTAL_BLOCO_A = 0;
    TFisVariant FREC_NRB_BLOCO_A;
    double FREC_TOTAL_BLOCO_C = 0;
    TFisVariant FREC_NRB_BLOCO_C;
    double FREC_TOTAL_BLOCO_D = 0;
    TFisVariant FREC_NRB_BLOCO_D;
    double FREC_TOTAL_BLOCO_F = 0;
    TFisVariant FREC_NRB_BLOCO_F;
    double FREC_TOTAL_BLOCO_I = 0;
    TFisVariant FREC_NRB_BLOCO_I;
    double FREC_TOTAL_BLOCO_1 = 0;
    TFisVariant FREC_NRB_BLOCO_1;
    double FREC_TOTAL_PERIODO = 0;
    TFisVariant FREC_TOTAL_NRB_PERIODO;
};

struct TRegistro0001 : TOpenBlocos {
    TFisRegistroList<TRegistro0035> FRegistro0035;
    TFisRegistroList<TRegistro0100> FRegistro0100;
    TRegistro0110 FRegistro0110;
    TFisRegistroList<TRegistro0120> FRegistro0120;
    TFisRegistroList<TRegistro0140> FRegistro0140;
    TRegistro0500List FRegistro0500;
    TFisRegistroList<TRegistro0600> FRegistro0600;
    std::unique_ptr<TRegistro0900> FRegistro0900;  // created on the first request
};

struct TRegistro0990 {
    int FQTD_LIN_0 = 0;
};

// The checks of an account (0500) on the codes it writes: the nature must
// be one of the layout's and the kind "S" or "A".
void FisChecaConta(TFisTXTClass& w, const QString& COD_NAT_CC, const QString& IND_CTA);

class TBloco_0 : public TFisBlocoEPC<TRegistro0001, TRegistro0990, &TRegistro0990::FQTD_LIN_0> {
public:
    TBloco_0();
    ~TBloco_0() override;

    // 0000, 0001 and 0990 with the counters at 0.
    void CriaRegistros() override;
    void LiberaRegistros() override;

    TRegistro0000& Registro0000() const { return *FRegistro0000; }
    TRegistro0001& Registro0001() const { return RegistroX001(); }
    TRegistro0990& Registro0990() const { return RegistroX990(); }
    // The layout version of the filing, which the other blocks follow.
    TFisVersaoLeiauteSPEDContribuicoes CodVer() const { return FRegistro0000->FCOD_VER; }

    // The registers that exist from the start (or with their parent).
    TRegistro0000& Registro0000New() { return *FRegistro0000; }
    TRegistro0001& Registro0001New() { return RegistroX001(); }
    TRegistro0110& Registro0110New() { return RegistroX001().FRegistro0110; }
    TRegistro0111& Registro0111New() { return RegistroX001().FRegistro0110.FRegistro0111; }
    // Top-level lists of 0001.
    TRegistro0035& Registro0035New() { return RegistroX001().FRegistro0035.New(); }
    TRegistro0100& Registro0100New() { return RegistroX001().FRegistro0100.New(); }
    TRegistro0120& Registro0120New() { return RegistroX001().FRegistro0120.New(); }
    TRegistro0140& Registro0140New() { return RegistroX001().FRegistro0140.New(); }
    TRegistro0500& Registro0500New() { return RegistroX001().FRegistro0500.New(); }
    TRegistro0600& Registro0600New() { return RegistroX001().FRegistro0600.New(); }
    // The records of the last establishment, which must exist.
    TRegistro0145& Registro0145New() { return RegistroX001().FRegistro0140.Last().FRegistro0145; }
    TRegistro0150& Registro0150New();
    TRegistro0190& Registro0190New();
    TRegistro0200& Registro0200New();
    TRegistro0400& Registro0400New();
    TRegistro0450& Registro0450New();
    // The records of the last item of the last establishment.
    TRegistro0205& Registro0205New();
    TRegistro0206& Registro0206New() { return RegistroX001().FRegistro0140.Last().FRegistro0200.Last().FRegistro0206; }
    TRegistro0208& Registro0208New() { return RegistroX001().FRegistro0140.Last().FRegistro0200.Last().FRegistro0208; }
    TRegistro0900& Registro0900New() { return FisSobDemanda(RegistroX001().FRegistro0900); }

    // Called by the file component in this order; 0001 writes every record
    // below it.
    void WriteRegistro0000();
    void WriteRegistro0001() { WriteRegistroX001(); }
    void WriteRegistro0990() { WriteRegistroX990(); }

protected:
    void WriteRegistrosDoBloco() override;

private:
    TRegistro0140& Ultimo0140(const char* registro);
    void WriteRegistro0110(TRegistro0110& r);
    void WriteRegistro0140(TRegistro0140& r);
    void WriteRegistro0200(TRegistro0200& r);

    std::unique_ptr<TRegistro0000> FRegistro0000;
};

}  // namespace fiscal::sped
