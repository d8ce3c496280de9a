/*
 * Collects the 9900 counts and writes block 9 from them. Counts enter through AdicionaContagem,
 * one by one or from a block's counters, and the write methods turn the list into lines.
 * AdicionaContagensDoBloco9 must be the last to report, and WriteRegistro9900 must run before
 * WriteRegistro9990, because it adds to the line total that 9990 prints.
 */
#include "fis_epc_bloco_9.h"

#include "fis_epc_campos.h"

namespace fiscal::sped {

namespace {

const TFisCampos<TRegistro9900>& Campos9900()
{
    using R = TRegistro9900;
    static const TFisCampos<R> campos = {CampoTexto("REG_BLC", &R::fREG_BLC),
                                         CampoInteiro("QTD_REG_BLC", &R::fQTD_REG_BLC)};
    return campos;
}

}  // namespace

TBloco_9::TBloco_9()
    : TFisBlocoEPC(QStringLiteral("9"), {}),
      FRegistro9900(std::make_unique<TRegistro9900List>()),
      FRegistro9999(std::make_unique<TRegistro9999>())
{
}

TBloco_9::~TBloco_9()
{
    TBloco_9::LiberaRegistros();
}

void TBloco_9::CriaRegistros()
{
    TFisBlocoEPC::CriaRegistros();
    // New objects replace the old ones, so counts added before this call are lost.
    FRegistro9900 = std::make_unique<TRegistro9900List>();
    FRegistro9999 = std::make_unique<TRegistro9999>();
}

void TBloco_9::LiberaRegistros()
{
    TFisBlocoEPC::LiberaRegistros();
    FRegistro9900.reset();
    FRegistro9999.reset();
}

TRegistro9900& TBloco_9::AdicionaContagem(const QString& REG_BLC, int QTD_REG_BLC)
{
    TRegistro9900& r = FRegistro9900->New();
    r.fREG_BLC = REG_BLC;
    r.fQTD_REG_BLC = QTD_REG_BLC;
    return r;
}

void TBloco_9::AdicionaContadores(const std::vector<TFisContador>& Contadores)
{
    for (const TFisContador& c : Contadores)
        if (c.Count > 0) AdicionaContagem(c.Registro, c.Count);
}

void TBloco_9::AdicionaContagensDoBloco9()
{
    // The argument is read before any of the three entries is added, and the 3 stands for them:
    // with 10 entries in the list it gives 13, the number of 9900 lines that WriteRegistro9900
    // will write.
    AdicionaContagem(QStringLiteral("9900"), FRegistro9900->Count() + 3);
    AdicionaContagem(QStringLiteral("9990"), 1);
    AdicionaContagem(QStringLiteral("9999"), 1);
}

void TBloco_9::WriteRegistro9001()
{
    if (Criado()) WriteRegistroX001();
}

void TBloco_9::WriteRegistro9900()
{
    if (!FRegistro9900 || !Criado()) return;
    // The lines are counted at once, with the 9990 and 9999 that follow.
    for (int i = 0; i < FRegistro9900->Count(); ++i)
        Add(FisMontaLinha(*this, QStringLiteral("9900"), FRegistro9900->GetItem(i), Campos9900()));
    LinhasDoBloco() += FRegistro9900->Count() + 2;
}

void TBloco_9::WriteRegistro9990()
{
    if (Criado()) Add(LFill("9990") + LFill(QtdLinhas(), 0));
}

void TBloco_9::WriteRegistro9999()
{
    if (FRegistro9999) Add(LFill("9999") + LFill(FRegistro9999->fQTD_LIN, 0));
}

}  // namespace fiscal::sped
