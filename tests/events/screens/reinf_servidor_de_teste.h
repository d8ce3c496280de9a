#pragma once
// The withholding component as the sending tests use it: the tests' client
// certificate, the official schemas, the tests' TLS server on 127.0.0.1 as
// the restricted-production host, nothing saved, and a fixed clock and draw
// so that batch and event identities are the same on every run.

#include "fis_reinf_eventos.h"
#include "fis_reinf_webservices.h"
#include "test_certificates.h"

#include <QDateTime>
#include <QString>

namespace fiscal::test {

inline void ConfigurarParaServidorDeTeste(events::reinf::TFisReinf& componente, int porta)
{
    using namespace fiscal::events::reinf;
    const auto& pki = testPki();
    TConfiguracoesReinf& conf = componente.Configuracoes();
    conf.Certificados().SetArquivoPFX(pki.client.pkcs12File);
    conf.Certificados().SetSenha(QString::fromLatin1(kTestPkcs12Password));
    conf.Arquivos().SetPathSchemas(QStringLiteral(FISCAL_SCHEMAS_DIR "/Reinf"));
    conf.Geral().SetIdContribuinte(QStringLiteral("99888777000166"));
    conf.Geral().SetSalvar(false);
    conf.Arquivos().SetSalvar(false);
    conf.Servicos().SetSchemaHost(QStringLiteral("www.reinf.esocial.gov.br"));
    conf.Servicos().SetHost(fiscal::events::TFisTipoAmbiente::taHomologacao, TLinhaServicosReinf::lsReinf2,
                            QStringLiteral("127.0.0.1:%1").arg(porta));
    conf.Servicos().SetArquivoCA(pki.caFile);
    componente.SetRelogio([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    componente.SetSorteio([](int) { return 0; });
}

}  // namespace fiscal::test
