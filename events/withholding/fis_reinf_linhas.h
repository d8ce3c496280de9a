#pragma once
// How the withholding writers spell their row tables; for their .cpp files
// only, which undefine the macros after their tables.
#include "fis_reinf_evento.h"

// The rows of a table over the group type G, read from x: FR_C always,
// FR_CS when cond (over x and the layout v) holds, FR_V from the layout
// desde on. The including file undefines them after its tables.
#define FR_C(tipo, tag, mn, mx, oc, expr) {tipo, tag, mn, mx, oc, [](const G& x) -> TFisValor { return expr; }}
#define FR_CS(tipo, tag, mn, mx, oc, expr, cond)                         \
    {tipo, tag, mn, mx, oc, [](const G& x) -> TFisValor { return expr; }, \
     [](const G& x, TVersaoReinf v) -> bool {                            \
         (void)x;                                                        \
         (void)v;                                                        \
         return cond;                                                    \
     }}
#define FR_V(tipo, tag, mn, mx, oc, expr, desde) FR_CS(tipo, tag, mn, mx, oc, expr, VersaoAPartirDe(v, desde))
