/* The records the desktop program passes by value to the events library
 * (Quillon_Show) and the contributions library (Sped_Show). Both sides of
 * the call are ours and include this header, so the layout is fixed here
 * and checked at compile time, so that a change on one side cannot go
 * unnoticed. The C part depends on nothing.
 *
 * Each text is a short text: a length byte followed by up to its width of
 * Windows-1252 characters; the bytes behind the length mean nothing.
 * Numbers are little-endian, dates are days since 1899-12-30.
 *
 * TDadosFB: 1408 bytes, the layout the payroll product calls the events
 * library with as well, so every byte has its place, padding included.
 *
 * TDadosSPED keeps the layout the contributions library has always been
 * called with: 360 bytes at natural alignment. */
#ifndef FISCAL_RECORDS_H
#define FISCAL_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Generator kinds of TDadosSPED.TipoSped (TpSPED, one byte). */
enum { tpSpedPisCofis = 0, tpFennick = 1 };

/* Screen kinds of Quillon_Show (TpSistema: only the low byte of the
 * argument is read). */
enum { tpFolha = 0, tpFiscal = 1 };

typedef struct TDadosFB {
    unsigned char Server[61];         /* up to 60: database server, trimmed by the library */
    unsigned char Database[256];      /* up to 255: database path on that server */
    unsigned char Schemas[256];       /* up to 255: folder of the schema files, ends with "/" */
    unsigned char Envio_Resposta[256];/* up to 255: sent batches and answers; not read */
    unsigned char Arq_Quillon[256];   /* up to 255: folder of event files */
    unsigned char Logs[256];          /* up to 255: folder of logs */
    unsigned char VersaoFolha[11];    /* up to 10: version of the payroll product */
    unsigned char VersaoFiscal[11];   /* up to 10: version of the desktop program */
    unsigned char Padding1[1];        /* not read */
    int32_t Tp_Insc;                  /* inscription kind of the branch; not read */
    unsigned char Nr_Insc[15];        /* up to 14: the branch's CNPJ, not trimmed */
    unsigned char Padding2[1];        /* not read */
    double Exercicio;                 /* day 1 of the working month */
    unsigned char Decimo13;           /* 1: the 13th-salary payroll run */
    unsigned char Reserved[11];       /* not read */
    unsigned char Padding3[4];        /* not read */
} TDadosFB;

typedef struct TDadosSPED {
    unsigned char Server[61];    /* up to 60: server host, blank-padded by the caller */
    unsigned char Database[256]; /* up to 255: database path or alias on the server, blank-padded */
    unsigned char Layout[4];     /* up to 3: not filled by the caller, not read */
    unsigned char Nr_Insc[15];   /* up to 14: the branch's CNPJ */
    double Exercicio;            /* day 1 of the working month, days since 1899-12-30 */
    unsigned char DataTexto[11]; /* up to 10: the exercise date as text */
    unsigned char TipoSped;      /* tpSpedPisCofis or tpFennick */
    /* 4 bytes of padding up to the double's alignment */
} TDadosSPED;

/* Exports, C linkage. Nothing is returned and nothing on the heap crosses. */
typedef void (*Quillon_ShowFn)(int32_t company, int32_t branch, TDadosFB data, int32_t tpSistema,
                               int32_t page, int32_t preselectedEvent);
typedef void (*Sped_ShowFn)(int32_t company, int32_t branch, TDadosSPED data);

#ifdef __cplusplus
}
#define FISCAL_RECORDS_ASSERT static_assert
#else
#define FISCAL_RECORDS_ASSERT _Static_assert
#endif

FISCAL_RECORDS_ASSERT(sizeof(TDadosFB) == 1408, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Server) == 0, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Database) == 61, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Schemas) == 317, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Envio_Resposta) == 573, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Arq_Quillon) == 829, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Logs) == 1085, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, VersaoFolha) == 1341, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, VersaoFiscal) == 1352, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Padding1) == 1363, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Tp_Insc) == 1364, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Nr_Insc) == 1368, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Padding2) == 1383, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Exercicio) == 1384, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Decimo13) == 1392, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Reserved) == 1393, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Padding3) == 1404, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(sizeof(TDadosSPED) == 360, "TDadosSPED layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosSPED, Server) == 0, "TDadosSPED layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosSPED, Database) == 61, "TDadosSPED layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosSPED, Layout) == 317, "TDadosSPED layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosSPED, Nr_Insc) == 321, "TDadosSPED layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosSPED, Exercicio) == 336, "TDadosSPED layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosSPED, DataTexto) == 344, "TDadosSPED layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosSPED, TipoSped) == 355, "TDadosSPED layout changed");

#undef FISCAL_RECORDS_ASSERT

#ifdef __cplusplus
#include "text/cp1252.h"

#include <QString>
#include <cstddef>

/* The short texts of the records, for the two sides of the call. */
namespace fiscal::records {

template <std::size_t N>
void SetShortText(unsigned char (&field)[N], const QString& text)
{
    text::setShortText(field, int(N - 1), text);
}
// Padded with blanks to the field's full width, as the caller sends the
// server and the database.
template <std::size_t N>
void SetPaddedShortText(unsigned char (&field)[N], const QString& text)
{
    text::setShortText(field, int(N - 1), text.leftJustified(qsizetype(N - 1), QLatin1Char(' '), true));
}
template <std::size_t N>
QString ShortText(const unsigned char (&field)[N])
{
    return text::shortText(field, int(N - 1));
}

}  // namespace fiscal::records
#endif

#endif
