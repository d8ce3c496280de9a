#pragma once
// What the tests of the EFD-Contribuições blocks share: the settings the
// file component gives every block writer, and the text of the model's
// error that an action raises.

#include "fis_epc_blocos.h"
#include "fis_txt_class.h"

#include <QString>

#include <functional>

namespace fiscal::sped::teste {

inline void comoOComponente(TFisTXTClass& w)
{
    w.SetDelimitador("|");
    w.SetCurMascara("#0.00");
    w.SetTrimString(true);
    w.SetReplaceDelimitador(false);
}

inline QString erroDe(const std::function<void()>& acao)
{
    try {
        acao();
    } catch (const EFisEPCErro& e) {
        return e.message();
    } catch (const EFisTXTClassErro& e) {
        return e.message();
    }
    return "<nenhum erro>";
}

}  // namespace fiscal::sped::teste
