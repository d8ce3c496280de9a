/*
 * Turns the raw record of a call into Qt values and reads and writes the library's settings file.
 * DecodificarDadosFB comes first, and ContextoDaChamada then combines its result with the company,
 * the branch and the choice of module. The settings go their own way: LerConfiguracaoQuillon fills
 * a TConfiguracaoQuillon that carries its own file path, and GravarAjustesReinf writes part of it
 * back to that path after ErroSoftwareHouse accepts it. Nothing is kept between calls.
 */
#include "quillon_chamada.h"

#include "db/stored_password.h"
#include "fis_quillon_exception.h"
#include "ini/ini_file.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace fiscal::events::telas {

namespace {

QString texto(const unsigned char* campo, int largura)
{
    return text::shortText(campo, largura);
}

// The array is taken by reference so that N is deduced; a pointer would lose the size. The width
// passed on is one less than the array: 256 bytes give 255.
template <std::size_t N>
QString aparado(const unsigned char (&campo)[N])
{
    return texto(campo, int(N - 1)).trimmed();
}

}  // namespace

TChamadaQuillon DecodificarDadosFB(const TDadosFB& dados)
{
    TChamadaQuillon c;
    c.server = aparado(dados.Server);
    c.database = aparado(dados.Database);
    c.schemas = aparado(dados.Schemas);
    c.arqQuillon = aparado(dados.Arq_Quillon);
    c.logs = aparado(dados.Logs);
    // The versions and the tax number are not trimmed, unlike the fields above, so blanks in them
    // reach the screens.
    c.versaoFolha = records::ShortText(dados.VersaoFolha);
    c.versaoFiscal = records::ShortText(dados.VersaoFiscal);
    c.nrInsc = records::ShortText(dados.Nr_Insc);
    c.decimo13 = dados.Decimo13 != 0;
    // Days since 1899-12-30; the time of day, if any, is dropped. Dates
    // outside the years 1900 to 9999 come from a broken record.
    const double dias = dados.Exercicio;
    // The isfinite test is needed because NaN compares false with both limits and would pass them.
    // Day 2 is 1 January 1900 and day 2958465 is 31 December 9999.
    if (!std::isfinite(dias) || dias < 2.0 || dias > 2958465.0)
        throw EFisException(QStringLiteral("A data do exercício recebida não é uma data válida."));
    // For example, 45292.75 is floored to 45292, which is 1 January 2024.
    c.exercicio = QDate(1899, 12, 30).addDays(qint64(std::floor(dias)));
    return c;
}

// The cast to unsigned keeps the result within 0 to 255 for negative arguments too: 258 (0x102)
// gives 2 and -1 gives 255.
int ModuloDaChamada(int32_t modulo)
{
    return int(static_cast<uint32_t>(modulo) & 0xFFu);
}

QString ArquivoConfiguracaoQuillon(const QString& raiz)
{
    QString r = raiz;
    if (!r.endsWith(QLatin1Char('/'))) r += QLatin1Char('/');
    return r + QStringLiteral("ZoltuFiscal/Quillon.ini");
}

TConfiguracaoQuillon LerConfiguracaoQuillon(const QString& raiz)
{
    TConfiguracaoQuillon c;
    c.arquivo = ArquivoConfiguracaoQuillon(raiz);
    // absolutePath leaves off the final slash, and LerFiscalIni and getCaminho append names
    // straight to this folder, so it is added here.
    c.pastaConfiguracao = QFileInfo(c.arquivo).absolutePath() + QLatin1Char('/');
    const IniFile ini(c.arquivo);
    const QString quillon = QLatin1String(kSecaoQuillon);
    // An exception from here leaves the function, so the caller never gets a half-filled
    // configuration.
    c.senhaBanco = db::storedDatabasePassword(ini, quillon, c.arquivo);
    auto ler = [&](const char* secao, const char* chave) {
        return ini.readString(QLatin1String(secao), QLatin1String(chave)).trimmed();
    };
    c.reinfSchemaHost = ler("Reinf", "ReinfSchemaHost");
    c.reinfSoapHost = ler("Reinf", "ReinfSoapHost");
    c.reinfHostProducao1 = ler("Reinf", "HostProducao1");
    c.reinfHostProducao2 = ler("Reinf", "HostProducao2");
    c.reinfHostHomologacao1 = ler("Reinf", "HostHomologacao1");
    c.reinfHostHomologacao2 = ler("Reinf", "HostHomologacao2");
    c.reinfServiceTable = ler("Reinf", "ReinfServiceTable");
    c.portalLogin = ler("Reinf", "PortalLogin");
    // The same key name, PortalLogin, is read from two sections: [Reinf] fills portalLogin and
    // [Folha] fills portalFolha.
    c.portalFolha = ler("Folha", "PortalLogin");
    c.pastaLogFolha = ler("Folha", "PastaLogs");
    c.softHouseCnpj = ler("SoftwareHouse", "CNPJ");
    c.softHouseRazao = ler("SoftwareHouse", "RazaoSocial");
    c.softHouseContato = ler("SoftwareHouse", "Contato");
    c.softHouseTelefone = ler("SoftwareHouse", "Telefone");
    c.softHouseEmail = ler("SoftwareHouse", "Email");
    c.pastaCertificados = ler("Certificado", "PastaCertificados");
    c.arquivoCA = ler("Certificado", "ArquivoCA");
    return c;
}

// Reports the first rule that fails, in the order CNPJ, name, contact, telephone, e-mail. The
// values are trimmed again because they may come from a screen and not from the file, and a field
// of blanks must count as empty.
QString ErroSoftwareHouse(const TConfiguracaoQuillon& c, bool obrigatoria)
{
    const QString cnpj = c.softHouseCnpj.trimmed(), razao = c.softHouseRazao.trimmed(),
                  contato = c.softHouseContato.trimmed(), telefone = c.softHouseTelefone.trimmed(),
                  email = c.softHouseEmail.trimmed();
    const bool vazia = cnpj.isEmpty() && razao.isEmpty() && contato.isEmpty() && telefone.isEmpty() && email.isEmpty();
    if (vazia && !obrigatoria) return {};
    const QString onde = QStringLiteral(" da Software House (página WebService do EFD-Reinf).");
    // Checks the shape only: fourteen digits, so "12.345.678/0001-95" is refused for its
    // punctuation. The check digits are not verified.
    static const QRegularExpression cnpjValido(QStringLiteral("^\\d{14}$"));
    if (!cnpjValido.match(cnpj).hasMatch())
        return QStringLiteral("Informe o CNPJ (14 dígitos, sem pontuação)") + onde;
    if (razao.isEmpty() || razao.size() > 115) return QStringLiteral("Informe a Razão Social (até 115 caracteres)") + onde;
    if (contato.isEmpty() || contato.size() > 70) return QStringLiteral("Informe o Contato (até 70 caracteres)") + onde;
    // Telephone and e-mail have an upper limit only, so either may be empty even when the group is
    // required.
    if (telefone.size() > 13) return QStringLiteral("O Telefone tem até 13 caracteres") + onde;
    if (email.size() > 60) return QStringLiteral("O E-mail tem até 60 caracteres") + onde;
    return {};
}

void GravarAjustesReinf(const TConfiguracaoQuillon& c)
{
    // Passing false lets a person clear the whole group and still save the hosts. The check comes
    // before the file is opened, so a refusal changes nothing.
    const QString erro = ErroSoftwareHouse(c, false);
    if (!erro.isEmpty()) throw EFisException(erro);
    IniFile ini(c.arquivo);
    auto gravar = [&](const char* secao, const char* chave, const QString& valor) {
        ini.writeString(QLatin1String(secao), QLatin1String(chave), valor.trimmed());
    };
    // Only these nine keys are written. The password, the schema and SOAP hosts, the portals and
    // the certificate settings in c are ignored here, so changes to them are not saved.
    gravar("Reinf", "HostProducao1", c.reinfHostProducao1);
    gravar("Reinf", "HostProducao2", c.reinfHostProducao2);
    gravar("Reinf", "HostHomologacao1", c.reinfHostHomologacao1);
    gravar("Reinf", "HostHomologacao2", c.reinfHostHomologacao2);
    gravar("SoftwareHouse", "CNPJ", c.softHouseCnpj);
    gravar("SoftwareHouse", "RazaoSocial", c.softHouseRazao);
    gravar("SoftwareHouse", "Contato", c.softHouseContato);
    gravar("SoftwareHouse", "Telefone", c.softHouseTelefone);
    gravar("SoftwareHouse", "Email", c.softHouseEmail);
    if (!ini.save())
        throw EFisException(QStringLiteral("Não foi possível gravar o arquivo ") + c.arquivo + QStringLiteral(": ")
                            + ini.errorString());
}

TContextoTela ContextoDaChamada(const TChamadaQuillon& chamada, int idEmpresa, int idFilial, bool folha)
{
    // The values are matched to TContextoTela by position, and several neighbours are QStrings, so
    // a swapped pair would still compile. The same flag picks both the module name and the
    // version, which keeps the two in step.
    return {idEmpresa,
            idFilial,
            chamada.exercicio,
            chamada.decimo13,
            folha ? QStringLiteral("Folha") : QStringLiteral("Fiscal"),
            folha ? chamada.versaoFolha : chamada.versaoFiscal,
            chamada.nrInsc,
            chamada.schemas};
}

}  // namespace fiscal::events::telas
