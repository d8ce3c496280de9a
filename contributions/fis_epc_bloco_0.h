#pragma once
// Registers of block 0 that other blocks and the generator look up: the
// participants (0150), units (0190), items (0200), operation natures (0400)
// and accounts (0500), with the lists that find them by key.

#include "fis_epc_blocos.h"
#include "fis_epc_lista.h"
#include "fis_variant.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace fiscal::sped {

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
};

struct TRegistro0400 {
    QString FCOD_NAT;
    QString FDESCR_NAT;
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

}  // namespace fiscal::sped
