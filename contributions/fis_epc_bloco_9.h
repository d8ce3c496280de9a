#pragma once
// Block 9 of the EFD-Contribuições file: 9001, one 9900 line per record
// type with the number of its lines in the file, 9990 with the lines of the
// block and 9999 with the lines of the file. The block does not count the
// other blocks: the file component reports each block's counts here as it
// writes them, then block 9's own, and sets the file's total.

#include "fis_epc_bloco.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace fiscal::sped {

struct TRegistro9900 {
    QString fREG_BLC;
    std::int32_t fQTD_REG_BLC = 0;
};

using TRegistro9900List = TFisRegistroList<TRegistro9900>;

struct TRegistro9001 : TOpenBlocos {
    // Kept as the layout has it; the entries live in the writer's list.
    TRegistro9900List FRegistro9900;
};

struct TRegistro9990 {
    int fQTD_LIN_9 = 0;
};

struct TRegistro9999 {
    int fQTD_LIN = 0;
};

class TBloco_9 : public TFisBlocoEPC<TRegistro9001, TRegistro9990, &TRegistro9990::fQTD_LIN_9> {
public:
    TBloco_9();
    ~TBloco_9() override;

    // 9001, the empty 9900 list, 9990 and 9999 with their counts at 0.
    void CriaRegistros() override;
    void LiberaRegistros() override;

    TRegistro9001& Registro9001() const { return RegistroX001(); }
    TRegistro9900List& Registro9900() const { return *FRegistro9900; }
    TRegistro9990& Registro9990() const { return RegistroX990(); }
    TRegistro9999& Registro9999() const { return *FRegistro9999; }

    // How the other blocks report their counts, in the order their lines
    // reach the file: one entry for a record type and its number of lines,
    // or one for each counter of a block that is above 0, in the block's
    // order (a block's Contadores()).
    TRegistro9900& AdicionaContagem(const QString& REG_BLC, int QTD_REG_BLC);
    void AdicionaContadores(const std::vector<TFisContador>& Contadores);
    // The last entries, those of block 9 itself, added once every other
    // block has reported: 9900 counts every entry (its own included) and
    // the 9990 and 9999 lines that follow them; 9990 and 9999 one each.
    void AdicionaContagensDoBloco9();

    // Called in this order by the file component; each does nothing when its
    // register is absent.
    void WriteRegistro9001();
    void WriteRegistro9900();
    void WriteRegistro9990();
    void WriteRegistro9999();

private:
    bool Criado() const { return FRegistroX001 && FRegistroX990; }

    std::unique_ptr<TRegistro9900List> FRegistro9900;
    std::unique_ptr<TRegistro9999> FRegistro9999;
};

}  // namespace fiscal::sped
