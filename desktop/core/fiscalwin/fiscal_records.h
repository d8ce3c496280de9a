/* The records the desktop program passes by value to the events library
 * (Quillon_Show) and the contributions library (Sped_Show). Both sides of
 * the call are ours and include this header, so the layout is fixed here
 * and checked at compile time, so that a change on one side cannot go
 * unnoticed.
 *
 * TDadosFB: text fields are UTF-8, blank-padded to their full size and
 * never zero-terminated; numbers are native.
 *
 * TDadosSPED keeps the layout the contributions library has always been
 * called with: 360 bytes at natural alignment, each text a short text (a
 * length byte followed by up to its width of Windows-1252 characters; the
 * bytes behind the length mean nothing). */
#ifndef FISCAL_RECORDS_H
#define FISCAL_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Generator kinds of TDadosSPED.TipoSped (TpSPED, one byte). */
enum { tpSpedPisCofis = 0, tpFennick = 1 };

/* Screen kinds of Quillon_Show. */
enum { TpSistemaReinf = 1 };

typedef struct TDadosFB {
    double Exercicio; /* day 1 of the working month, days since 1899-12-30 */
    char Server[60];
    char Database[255];
    char Schemas[255];
    char Envio_Resposta[255];
    char Arq_Quillon[255];
    char Logs[255];
    char VersaoFiscal[10];
    char Nr_Insc[14];
    char Reserved[1]; /* keeps the size a multiple of 8 without hidden padding */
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

FISCAL_RECORDS_ASSERT(sizeof(TDadosFB) == 1368, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Server) == 8, "TDadosFB layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosFB, Nr_Insc) == 1353, "TDadosFB layout changed");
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

/* The short texts of TDadosSPED, for the two sides of the call. */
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
