#pragma once
// A Salvador file of many notes for the tests of the import run, made at
// the test's time: the repository keeps no file of thousands of notes.

#include "import_seed.h"
#include "testsupport.h"

#include <QByteArray>
#include <QString>

namespace fiscal::test {

// A Salvador file of n services taken by the seed's branch, ten by each
// provider, none of them a party of the seed: a new provider comes every
// ten notes all along the file.
inline QByteArray arquivoDeNotas(int n)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ConsultarNfseResposta><ListaNfse>\n";
    for (int i = 1; i <= n; ++i) {
        const int p = (i - 1) / 10;
        const QString prestador = test::cnpjComDigitos(QStringLiteral("7%1%2").arg(p, 3, 10, QChar(u'0')).arg(1, 8, 10, QChar(u'0')));
        x += QStringLiteral(
                 "<CompNfse><Nfse><InfNfse><Numero>2026%1</Numero><CodigoVerificacao>CARGA%2</CodigoVerificacao>"
                 "<DataEmissao>2026-03-10</DataEmissao><OptanteSimplesNacional>2</OptanteSimplesNacional>"
                 "<Servico><Valores><ValorServicos>100.00</ValorServicos><IssRetido>2</IssRetido>"
                 "<ValorIss>5.00</ValorIss><BaseCalculo>100.00</BaseCalculo><Aliquota>0.05</Aliquota></Valores>"
                 "<ItemListaServico>07.10</ItemListaServico><Discriminacao>Carga %2</Discriminacao></Servico>"
                 "<PrestadorServico><IdentificacaoPrestador><Cnpj>%3</Cnpj></IdentificacaoPrestador>"
                 "<RazaoSocial>Prestador %4</RazaoSocial><Endereco><Endereco>Rua A</Endereco>"
                 "<CodigoMunicipio>2919207</CodigoMunicipio><Uf>BA</Uf></Endereco></PrestadorServico>"
                 "<TomadorServico><IdentificacaoTomador><CpfCnpj><Cnpj>%5</Cnpj></CpfCnpj></IdentificacaoTomador>"
                 "<RazaoSocial>Comercio Exemplo Ltda</RazaoSocial></TomadorServico></InfNfse></Nfse></CompNfse>\n")
                 .arg(i, 11, 10, QChar(u'0'))
                 .arg(i, 5, 10, QChar(u'0'))
                 .arg(prestador)
                 .arg(p)
                 .arg(QString::fromLatin1(test::seed::kBranchCnpj))
                 .toUtf8();
    }
    return x + "</ListaNfse></ConsultarNfseResposta>\n";
}

}  // namespace fiscal::test
