/*
 * Builds a service line by copying fields out of a note already read; the note is left unchanged,
 * so putting the line into its Servicos is up to the caller.
 */
#include "nfse_linha.h"

namespace fiscal::nfse {

TServicoNFSe linhaDaNota(const TNFSe& nota, const QString& servicoId, const QString& servico)
{
    TServicoNFSe linha;
    linha.NFSe_ID = nota.NFSe_ID;
    linha.Chave_NFSe = nota.Chave_NFSe;
    linha.Servico_ID = servicoId;
    linha.Servico = servico;
    linha.Unidade = QStringLiteral("UND");
    linha.ISS_Retido = nota.ISS_Retido;
    // The amounts are copies, so the note's values must be final before the call; later changes to
    // the note do not reach the line.
    linha.Valor_Servico = nota.Valor_Servicos;
    linha.ValorISS_Retido = nota.ValorISS_Retido;
    linha.ValorISS = nota.ValorISS;
    linha.ValorINSS = nota.ValorINSS;
    linha.BaseCalculo = nota.BaseCalculo;
    linha.Aliquota = nota.Aliquota;
    linha.ValorPIS = nota.ValorPIS;
    linha.ValorCofins = nota.ValorCofins;
    linha.ValorCSLL = nota.ValorCSLL;
    linha.ValorIR = nota.ValorIR;
    linha.ValorLiquido = nota.ValorLiquido;
    linha.ValorTotalServico = nota.ValorTotalServico;
    linha.ValorTotalDeducoes = nota.ValorTotalDeducoes;
    linha.ValorOutrasRetencoes = nota.ValorOutrasRetencoes;
    return linha;
}

}  // namespace fiscal::nfse
