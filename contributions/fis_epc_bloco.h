#pragma once
// The pattern of every EFD-Contribuições block writer: the block's opening
// record (X001) and closing record (X990), one line counter per record type
// in layout order, the link to block 0, and the steps that add records and
// write them depth first. The block writers add their registers' tables and
// the rules that are their own.

#include "fis_epc_blocos.h"
#include "fis_epc_campos.h"
#include "fis_epc_lista.h"
#include "fis_sped.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace fiscal::sped {

class TBloco_0;

// How many records of one type the block has written.
struct TFisContador {
    QString Registro;
    int Count = 0;
};

// The field table that writes one item of a list.
template <typename R>
using TFisCamposDoItem = std::function<const TFisCampos<R>&(const R&)>;

// The parent of a block 0 record that must have one: the list's last item,
// or the block's message when the list is empty.
[[noreturn]] void FisSemRegistroPai(const QString& registro, const QString& pai);
template <typename L>
auto& FisUltimoPai(L& lista, const QString& registro, const QString& pai)
{
    if (lista.IsEmpty()) FisSemRegistroPai(registro, pai);
    return lista.Last();
}

// A child created on first request: later requests return the same one.
template <typename R>
R& FisSobDemanda(std::unique_ptr<R>& filho)
{
    if (!filho) filho = std::make_unique<R>();
    return *filho;
}

// TX001 derives from TOpenBlocos and owns the block's top-level lists; TX990
// holds the block's line count in the member QtdLin.
template <typename TX001, typename TX990, int TX990::*QtdLin>
class TFisBlocoEPC : public TFisSPED {
public:
    // Bloco is the block's letter or digit ("A"); Registros the record types
    // below X001 other than X990, in layout order; an incremental block (A,
    // C, I) can be written in several passes.
    TFisBlocoEPC(const QString& Bloco, std::initializer_list<const char*> Registros, bool Incremental = false)
        : FBloco(Bloco), FIncremental(Incremental)
    {
        for (const char* r : Registros) FContadores.push_back({QString::fromLatin1(r), 0});
        TFisBlocoEPC::CriaRegistros();
    }
    ~TFisBlocoEPC() override { TFisBlocoEPC::LiberaRegistros(); }

    // The block's fixed registers, empty, and every counter at 0.
    void CriaRegistros() override
    {
        FRegistroX001 = std::make_unique<TX001>();
        FRegistroX990 = std::make_unique<TX990>();
        for (TFisContador& c : FContadores) c.Count = 0;
    }
    // Frees the fixed registers and with them the block's whole tree.
    void LiberaRegistros() override
    {
        FRegistroX001.reset();
        FRegistroX990.reset();
    }
    void LimpaRegistros() override
    {
        LiberaRegistros();
        FConteudo.clear();
        CriaRegistros();
    }

    TX001& RegistroX001() const { return *FRegistroX001; }
    TX990& RegistroX990() const { return *FRegistroX990; }
    // The opening record exists from the start: New returns it.
    TX001& RegistroX001New() { return *FRegistroX001; }

    int QtdLinhas() const { return (*FRegistroX990).*QtdLin; }
    const std::vector<TFisContador>& Contadores() const { return FContadores; }
    // The counter of one record type of this block.
    int& Contador(const QString& Registro)
    {
        for (TFisContador& c : FContadores)
            if (c.Registro == Registro) return c.Count;
        throw EFisEPCErro(QStringLiteral("O registro %1 não pertence ao bloco %2.").arg(Registro, FBloco));
    }

    TBloco_0* Bloco_0() const { return FBloco_0; }
    void SetBloco_0(TBloco_0* Value) { FBloco_0 = Value; }

    // The X001 line with IND_MOV and, for a block with data, its records. An
    // incremental block writes the X001 line only in its first pass.
    void WriteRegistroX001()
    {
        if (!FIncremental || QtdLinhas() == 0) {
            Add(LFill(FBloco + QStringLiteral("001")) + LFill(FisCodigoToStr(FRegistroX001->FIND_MOV)));
            ++LinhasDoBloco();
        }
        if (FRegistroX001->FIND_MOV == imComDados) WriteRegistrosDoBloco();
    }
    // The X990 line, which counts itself.
    void WriteRegistroX990()
    {
        ++LinhasDoBloco();
        Add(LFill(FBloco + QStringLiteral("990")) + LFill(QtdLinhas(), 0));
    }

protected:
    // The block's top-level record types, in layout order.
    virtual void WriteRegistrosDoBloco() {}

    int& LinhasDoBloco() { return (*FRegistroX990).*QtdLin; }

    // One record's line from its field table, counted in X990.
    template <typename R>
    void WriteLinha(const QString& Registro, const R& r, const TFisCampos<R>& Campos)
    {
        Add(FisMontaLinha(*this, Registro, r, Campos));
        ++LinhasDoBloco();
    }

    // A list of one record type: for each item its checks (Prepara, which
    // reports through Check and may adjust the register), its line, then its
    // children, each child type in full before the next. The counter grows
    // by the item count after the list. Esvazia frees the items once
    // written, so that a later pass writes only what is added after.
    template <typename R>
    void WriteLista(TFisRegistroList<R>* Lista, const QString& Registro, const TFisCampos<R>& Campos,
                    const std::type_identity_t<std::function<void(R&)>>& Filhos = {},
                    const std::type_identity_t<std::function<void(R&)>>& Prepara = {},
                    bool Esvazia = false)
    {
        WriteListaPorItem(
            Lista, Registro, [&Campos](const R&) -> const TFisCampos<R>& { return Campos; }, Filhos, Prepara, Esvazia);
    }

    // The same, for a record whose fields are written by another table
    // according to the item (a cancelled document writes fewer values);
    // CamposDoItem is asked after the item's checks.
    template <typename R>
    void WriteListaPorItem(TFisRegistroList<R>* Lista, const QString& Registro,
                           const std::type_identity_t<TFisCamposDoItem<R>>& CamposDoItem,
                           const std::type_identity_t<std::function<void(R&)>>& Filhos = {},
                           const std::type_identity_t<std::function<void(R&)>>& Prepara = {},
                           bool Esvazia = false)
    {
        if (!Lista) return;
        for (int i = 0; i < Lista->Count(); ++i) WriteItem(Lista->GetItem(i), Registro, CamposDoItem, Filhos, Prepara);
        Contador(Registro) += Lista->Count();
        if (Esvazia) Lista->Clear();
    }

    // The X010 list of an incremental block: the entries added since the
    // last pass, or, when none was added, the children of the last one
    // written. Children added to an earlier entry after a pass are not
    // written: records of a pass go under the last entry.
    template <typename R>
    void WriteListaIncremental(TFisRegistroList<R>& Lista, const QString& Registro, const TFisCampos<R>& Campos,
                               const std::type_identity_t<std::function<void(R&)>>& Filhos = {},
                               const std::type_identity_t<std::function<void(R&)>>& Prepara = {})
    {
        int& escritos = Contador(Registro);
        if (Lista.Count() > escritos) {
            const TFisCamposDoItem<R> campos = [&Campos](const R&) -> const TFisCampos<R>& { return Campos; };
            for (int i = escritos; i < Lista.Count(); ++i) WriteItem(Lista.GetItem(i), Registro, campos, Filhos, Prepara);
            escritos = Lista.Count();
        } else {
            // The last entry written; a block with data but no entry at all
            // has none, and gives the list's index error.
            R& ultimo = Lista.GetItem(escritos - 1);
            if (Filhos) Filhos(ultimo);
        }
    }

    // A single child: written once when present and its condition holds.
    template <typename R>
    void WriteUnico(R* r, const QString& Registro, const TFisCampos<R>& Campos, bool Condicao = true)
    {
        if (!r || !Condicao) return;
        WriteLinha(Registro, *r, Campos);
        ++Contador(Registro);
    }

    std::unique_ptr<TX001> FRegistroX001;
    std::unique_ptr<TX990> FRegistroX990;
    TBloco_0* FBloco_0 = nullptr;

private:
    template <typename R>
    void WriteItem(R& r, const QString& Registro, const std::type_identity_t<TFisCamposDoItem<R>>& CamposDoItem,
                   const std::function<void(R&)>& Filhos, const std::function<void(R&)>& Prepara)
    {
        if (Prepara) Prepara(r);
        WriteLinha(Registro, r, CamposDoItem(r));
        if (Filhos) Filhos(r);
    }

    QString FBloco;
    bool FIncremental;
    std::vector<TFisContador> FContadores;
};

}  // namespace fiscal::sped
