#pragma once
// The base of the block writers: the period, whether the block has been
// written, and the steps that build and clear the block's records.

#include "fis_txt_class.h"

#include <QDate>

namespace fiscal::sped {

class TFisSPED : public TFisTXTClass {
public:
    TFisSPED() = default;

    const QDate& DT_INI() const { return FDT_INI; }
    void SetDT_INI(const QDate& Value) { FDT_INI = Value; }
    const QDate& DT_FIN() const { return FDT_FIN; }
    void SetDT_FIN(const QDate& Value) { FDT_FIN = Value; }
    bool Gravado() const { return FGravado; }
    void SetGravado(bool Value) { FGravado = Value; }

    virtual void CriaRegistros() {}
    virtual void LiberaRegistros() {}
    // Frees the records, empties the lines and creates the records again.
    virtual void LimpaRegistros();

private:
    QDate FDT_INI;
    QDate FDT_FIN;
    bool FGravado = false;
};

}  // namespace fiscal::sped
