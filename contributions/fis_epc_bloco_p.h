#pragma once
// Block P of the EFD-Contribuições file: the social-security contribution
// on gross revenue, assessed per establishment and activity (P100, with its
// complements and processes) and consolidated by revenue code with its
// adjustments (P200). Written without data it is "|P001|1|" and "|P990|2|".
// The block belongs to periods before 2025: for a later one it writes
// nothing at all, P990 included, so that no line is counted that the file
// does not hold.

#include "fis_epc_bloco.h"
#include "fis_epc_lista.h"
#include "text/currency.h"

#include <QDate>
#include <QString>

namespace fiscal::sped {

// Every register keeps its record name in fREG for the caller; the writer
// writes the name itself.

struct TRegistroP110 {
    QString fREG;
    QString fNUM_CAMPO;
    QString fCOD_DET;
    Currency fDET_VALOR;
    QString fINF_COMPL;
};

struct TRegistroP199 {
    QString fREG;
    QString fNUM_PROC;
    QString fIND_PROC;
};

struct TRegistroP100 {
    QString fREG;
    QDate fDT_INI;
    QDate fDT_FIM;
    Currency fVL_REC_TOT_EST;
    QString fCOD_ATIV_ECON;
    Currency fVL_REC_ATIV_ESTAB;
    Currency fVL_EXC;
    Currency fVL_BC_CONT;
    Currency fALIQ_CONT;
    Currency fVL_CONT_APU;
    QString fCOD_CTA;
    QString fINFO_COMPL;
    TFisRegistroList<TRegistroP110> fRegistroP110;
    TFisRegistroList<TRegistroP199> fRegistroP199;
};

struct TRegistroP010 {
    QString fREG;
    QString fCNPJ;
    TFisRegistroList<TRegistroP100> fRegistroP100;
};

struct TRegistroP210 {
    QString fREG;
    QString fIND_AJ;
    Currency fVL_AJ;
    QString fCOD_AJ;
    QString fNUM_DOC;
    QString fDESCR_AJ;
    QDate fDT_REF;
};

struct TRegistroP200 {
    QString fREG;
    QString fPER_REF;
    Currency fVL_TOT_CONT_APU;
    Currency fVL_TOT_AJ_REDUC;
    Currency fVL_TOT_AJ_ACRES;
    Currency fVL_TOT_CONT_DEV;
    QString fCOD_REC;
    TFisRegistroList<TRegistroP210> fRegistroP210;
};

struct TRegistroP001 : TOpenBlocos {
    TFisRegistroList<TRegistroP010> fRegistroP010;
    TFisRegistroList<TRegistroP200> fRegistroP200;
};

struct TRegistroP990 {
    int fQTD_LIN_P = 0;
};

class TBloco_P : public TFisBlocoEPC<TRegistroP001, TRegistroP990, &TRegistroP990::fQTD_LIN_P> {
public:
    TBloco_P();

    // The first period without block P.
    static QDate FimDoBloco() { return QDate(2025, 1, 1); }
    bool NoPeriodo() const { return DT_INI() < FimDoBloco(); }

    TRegistroP001& RegistroP001() const { return RegistroX001(); }
    TRegistroP990& RegistroP990() const { return RegistroX990(); }
    TRegistroP001& RegistroP001New() { return RegistroX001(); }

    TRegistroP010& RegistroP010New() { return RegistroX001().fRegistroP010.New(); }
    TRegistroP200& RegistroP200New() { return RegistroX001().fRegistroP200.New(); }
    // Under the last entry of their parent; without one the model's message
    // that the parent is missing is raised and nothing is added.
    TRegistroP100& RegistroP100New() { return UltimoP010("P100").fRegistroP100.New(); }
    TRegistroP110& RegistroP110New() { return UltimoP100("P110").fRegistroP110.New(); }
    TRegistroP199& RegistroP199New() { return UltimoP100("P199").fRegistroP199.New(); }
    TRegistroP210& RegistroP210New() { return UltimoP200("P210").fRegistroP210.New(); }

    int RegistroP010Count() { return Contador(QStringLiteral("P010")); }
    int RegistroP100Count() { return Contador(QStringLiteral("P100")); }
    int RegistroP110Count() { return Contador(QStringLiteral("P110")); }
    int RegistroP199Count() { return Contador(QStringLiteral("P199")); }
    int RegistroP200Count() { return Contador(QStringLiteral("P200")); }
    int RegistroP210Count() { return Contador(QStringLiteral("P210")); }

    void WriteRegistroP001()
    {
        if (NoPeriodo()) WriteRegistroX001();
    }
    void WriteRegistroP990()
    {
        if (NoPeriodo()) WriteRegistroX990();
    }

protected:
    void WriteRegistrosDoBloco() override;

private:
    TRegistroP010& UltimoP010(const char* Filho) const;
    TRegistroP100& UltimoP100(const char* Filho) const;
    TRegistroP200& UltimoP200(const char* Filho) const;
};

}  // namespace fiscal::sped
