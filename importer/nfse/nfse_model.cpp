/*
 * Gives the note model its layout names, its text cutting for the fixed-size party fields, and
 * range-checked access to a note's service lines.
 */
#include "nfse_model.h"

#include "nfse_convert.h"

#include "text/fixed_fields.h"

namespace fiscal::nfse {

QString nomeLayout(TLayoutMunicipios layout)
{
    switch (layout) {
    case TLayoutMunicipios::tpSalvador: return QStringLiteral("Salvador");
    case TLayoutMunicipios::tpFeiraSantana: return QStringLiteral("Feira de Santana");
    case TLayoutMunicipios::tpSimoesFilhos: return QStringLiteral("Simões Filho");
    case TLayoutMunicipios::tpVitoriaConquista: return QStringLiteral("Vitória da Conquista");
    case TLayoutMunicipios::tpLauroFreitas: return QStringLiteral("Lauro de Freitas");
    case TLayoutMunicipios::tpBeloHorizonte: return QStringLiteral("Belo Horizonte");
    case TLayoutMunicipios::tpPojuca: return QStringLiteral("Pojuca");
    case TLayoutMunicipios::tpConde: return QStringLiteral("Conde");
    }
    // Reached only by a value outside the enumerators, such as a cast 8, which gives "leiaute 8".
    return QStringLiteral("leiaute %1").arg(static_cast<int>(layout));
}

QString cortarCaracteres(const QString& texto, int n) { return text::FirstCharacters(texto, n); }

const TServicoNFSe& TNFSe::getServicoNFSe(int Index) const
{
    // Checked while still signed, since -1 cast to size_t would become a huge index; with 3 lines,
    // 0 to 2 pass and 3 throws.
    if (Index < 0 || Index >= static_cast<int>(Servicos.size()))
        throw Erro(QStringLiteral("A nota %1 não tem o serviço %2 (tem %3).")
                       .arg(QString::number(NFSe_ID), QString::number(Index), QString::number(Servicos.size())));
    return Servicos[static_cast<std::size_t>(Index)];
}

TServicoNFSe& TNFSe::getServicoNFSe(int Index)
{
    // Shares the const overload's range check; the cast only removes the const added here, as this
    // object is not const.
    return const_cast<TServicoNFSe&>(static_cast<const TNFSe&>(*this).getServicoNFSe(Index));
}

}  // namespace fiscal::nfse
