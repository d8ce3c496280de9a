/* The records the desktop program passes by value to the events library
 * (Quillon_Show) and the contributions library (Sped_Show). Both sides of
 * the call are ours and include this header, so the layout is fixed here:
 * text fields are UTF-8, blank-padded to their full size and never
 * zero-terminated; numbers are native. The sizes are checked at compile
 * time so that a change on one side cannot go unnoticed. */
#ifndef FISCAL_RECORDS_H
#define FISCAL_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Generator kinds of TDadosSPED.TipoSped. */
enum { tpSpedPisCofis = 0 };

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
    double Exercicio; /* as in TDadosFB */
    int32_t TipoSped;
    char Server[60];
    char Database[255];
    char Nr_Insc[14];
    char DataTexto[10];
    char Layout[10]; /* not read by the library */
    char Reserved[7];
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
FISCAL_RECORDS_ASSERT(sizeof(TDadosSPED) == 368, "TDadosSPED layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosSPED, Server) == 12, "TDadosSPED layout changed");
FISCAL_RECORDS_ASSERT(offsetof(TDadosSPED, Layout) == 351, "TDadosSPED layout changed");

#undef FISCAL_RECORDS_ASSERT

#endif
