#pragma once
// A host for libQuillon.so, standing in for the payroll product and the
// desktop program alike: it loads the given library for one call, fills
// the record from its arguments, calls Quillon_Show found by name and frees
// the library afterwards.
#include "fiscalwin/fiscal_records.h"

#include <QDate>
#include <QString>

namespace fiscal::test {

struct QuillonCall {
    int32_t company = 1;
    int32_t branch = 1;
    QString server;
    QString database;
    QString schemas;
    QString envioResposta;
    QString arqQuillon;
    QString logs;
    QString versaoFolha;
    QString versaoFiscal;
    QString nrInsc;
    double exercicio = 0.0;  // days since 1899-12-30
    bool decimo13 = false;
    int32_t modulo = tpFiscal;
    int32_t abaEventos = 0;
    int32_t eventosAuto = -1;
};

// Days since 1899-12-30.
double quillonDate(const QDate& date);
// The record of the call; the bytes behind the lengths are not zero, as
// they need not be.
TDadosFB quillonRecord(const QuillonCall& call);
// False, with the loader's text in error, when the library or its export
// cannot be found.
bool callQuillon(const QString& library, const QuillonCall& call, QString* error = nullptr);

}  // namespace fiscal::test
