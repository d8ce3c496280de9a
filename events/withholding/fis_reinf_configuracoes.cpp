/*
 * Turns the settings in force into a service address. TConfiguracoesReinf picks the layout number
 * and the environment, and TServicosConfReinf looks them up in an INI table and puts the
 * configured host into the address found. The table is parsed again at each lookup, so a changed
 * table or host takes effect on the next call. Version numbers are compared as whole hundredths,
 * and failed lookups show as empty addresses. The free functions at the end convert version
 * numbers and service names to the forms used in schema file names.
 */
#include "fis_reinf_configuracoes.h"

#include "ini/ini_file.h"

#include <QtMath>

#include <optional>

namespace fiscal::events::reinf {

namespace {

const QString kMarcaHost1 = QStringLiteral("{HOST_REINF1}");
const QString kMarcaHost2 = QStringLiteral("{HOST_REINF2}");

// The layout numbers compare as whole hundredths, as the keys write them.
int centesimos(double versao)
{
    // Rounding matters because a product such as 1.15 * 100 can land just below 115, and
    // truncation would then miss an equal version.
    return qRound(versao * 100.0);
}

QString duasCasas(double versao)
{
    return QString::number(versao, 'f', 2);
}

// The version of a key "<servico>_<n.nn>", when it is one.
std::optional<int> versaoDaChave(const QString& chave, const QString& servico)
{
    // The underscore belongs to the prefix, so a bare service name, or a longer name that merely
    // begins the same way, is not taken for a versioned key.
    const QString prefixo = servico + QLatin1Char('_');
    if (!chave.startsWith(prefixo, Qt::CaseInsensitive))
        return std::nullopt;
    bool ok = false;
    const double versao = chave.mid(prefixo.size()).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return centesimos(versao);
}

}  // namespace

QString TArquivosConfReinf::GetPathReinf(const QString& cnpj, const QDate& data) const
{
    const QString base = pathReinf_.isEmpty() ? PathSalvar() : pathReinf_;
    return GetPath(base, QStringLiteral("Reinf"), cnpj, data);
}

TLinhaServicosReinf LinhaDaVersao(TVersaoReinf versao)
{
    // This relies on the declaration order of TVersaoReinf: whatever is declared after v1_05_01
    // counts as a 2.x layout.
    return versao > TVersaoReinf::v1_05_01 ? TLinhaServicosReinf::lsReinf2 : TLinhaServicosReinf::lsReinf1;
}

TServicosConfReinf::TServicosConfReinf()
    : schemaHost_(QStringLiteral("www.reinf.esocial.gov.br")), tabelaServicos_(TabelaServicosPadrao())
{
}

QString TServicosConfReinf::TabelaServicosPadrao()
{
    // Both environments have the same paths; only their hosts differ.
    const QString secao = QStringLiteral(
        "EnviarLoteEventos_1.30=https://{HOST_REINF1}/RecepcaoLoteReinf.svc\n"
        "ConsultarLoteEventos_1.30=https://{HOST_REINF1}/ConsultasReinf.svc\n"
        "EnviarLoteEventos_1.32=https://{HOST_REINF1}/WsREINF/RecepcaoLoteReinf.svc\n"
        "ConsultarLoteEventos_1.32=https://{HOST_REINF1}/WsREINF/ConsultasReinf.svc\n"
        "EnviarLoteEventos_1.40=https://{HOST_REINF1}/WsREINF/RecepcaoLoteReinf.svc\n"
        "ConsultarLoteEventos_1.40=https://{HOST_REINF1}/WsREINFConsultas/ConsultasReinf.svc\n"
        "EnviarLoteEventos_2.10=https://{HOST_REINF2}/recepcao/lotes\n"
        "ConsultarLoteEventos_2.10=https://{HOST_REINF2}/consulta\n");
    // The scheme is part of each address, which fits hosts stored without one. A version is listed
    // only where a path is given for it, and layouts in between fall back to the nearest lower
    // entry in Url.
    return QStringLiteral("[Reinf_H]\n") + secao + QStringLiteral("\n[Reinf_P]\n") + secao;
}

QString TServicosConfReinf::Host(TFisTipoAmbiente ambiente, TLinhaServicosReinf linha) const
{
    // Both enum values serve directly as indexes into a two by two array without a bounds check,
    // so each must be 0 or 1.
    return hosts_[static_cast<std::size_t>(ambiente)][static_cast<std::size_t>(linha)];
}

void TServicosConfReinf::SetHost(TFisTipoAmbiente ambiente, TLinhaServicosReinf linha, const QString& host)
{
    hosts_[static_cast<std::size_t>(ambiente)][static_cast<std::size_t>(linha)] = HostDoServico(host);
}

QString TServicosConfReinf::Secao(TFisTipoAmbiente ambiente)
{
    // Any environment other than taHomologacao reads the production section.
    return ambiente == TFisTipoAmbiente::taHomologacao ? QStringLiteral("Reinf_H") : QStringLiteral("Reinf_P");
}

QString TServicosConfReinf::Url(TFisTipoAmbiente ambiente, const QString& servico, double versao) const
{
    const IniFile tabela = IniFile::fromText(tabelaServicos_);
    const QString secao = Secao(ambiente);

    // A key present with an empty value counts as absent here, and the search goes on to lower
    // versions.
    QString url = tabela.readString(secao, servico.toUpper() + QLatin1Char('_') + duasCasas(versao));
    if (url.isEmpty()) {
        const int pedida = centesimos(versao);
        std::optional<int> melhor;
        for (const auto& [chave, valor] : tabela.values(secao)) {
            const std::optional<int> dela = versaoDaChave(chave, servico);
            // Only a strictly higher version replaces the best so far, so the first of two equal
            // keys wins. With the default table, 1.51 gives 151: 130, 132 and 140 qualify in turn,
            // 210 is above it, and the 1.40 address is used.
            if (dela && !valor.isEmpty() && *dela <= pedida && (!melhor || *dela > *melhor)) {
                melhor = dela;
                url = valor;
            }
        }
        if (!melhor)
            url = tabela.readString(secao, servico);
    }

    const struct {
        const QString& marca;
        TLinhaServicosReinf linha;
    } marcas[] = {{kMarcaHost1, TLinhaServicosReinf::lsReinf1}, {kMarcaHost2, TLinhaServicosReinf::lsReinf2}};
    // Only a mark that occurs in the address needs its host: a missing 2.x host leaves 1.x
    // addresses usable. Returning empty keeps an unreplaced mark from reaching the transport.
    for (const auto& m : marcas) {
        if (!url.contains(m.marca))
            continue;
        const QString host = Host(ambiente, m.linha);
        if (host.isEmpty())
            return {};
        url.replace(m.marca, host);
    }
    return url;
}

TConfiguracoesReinf::TConfiguracoesReinf()
    : sessaoIni_(QStringLiteral("Reinf")), webServices_(QStringLiteral("FisReinfServicos"))
{
}

void TConfiguracoesReinf::Assign(const TConfiguracoesReinf& outra)
{
    // The section name is not copied, since the constructor gives every instance the same one.
    geral_.Assign(outra.geral_);
    webServices_.Assign(outra.webServices_);
    certificados_.Assign(outra.certificados_);
    arquivos_.Assign(outra.arquivos_);
    servicos_.Assign(outra.servicos_);
}

TServicoReinf TConfiguracoesReinf::LerServicoDeParams(TLayOutReinf layout, double versao) const
{
    const double doLayout = VersaoReinfToDbl(geral_.VersaoDF());
    // The number asked for steers only the lookup; the result still carries the layout's own
    // number, even when the address came from another version's key.
    const double pedida = versao > 0.0 ? versao : doLayout;
    return {servicos_.Url(webServices_.Ambiente(), LayOutReinfToServico(layout), pedida), doLayout};
}

QString TConfiguracoesReinf::LerVersaoDeParams(TLayOutReinf layout) const
{
    return duasCasas(VersaoReinfToDbl(geral_.VersaoDF()));
}

QString VersaoSchemaDoubleToString(double versao)
{
    if (versao <= 0.0)
        return {};
    const QString digitos = duasCasas(versao).remove(QLatin1Char('.'));
    return digitos.left(1) + QLatin1Char('_') + digitos.mid(1, 1) + QLatin1Char('_') + digitos.mid(2, 1);
}

double VersaoSchemaStringToDouble(const QString& texto)
{
    QString digitos = texto;
    digitos.remove(QLatin1Char('_'));
    if (digitos.isEmpty())
        return 0.0;
    // Short text is padded on the left, so "5" becomes "005" and reads as 0.05, while "1_5_1"
    // becomes "151" and reads as 1.51.
    digitos = digitos.rightJustified(3, QLatin1Char('0'));
    for (const QChar c : digitos) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0.0;
    }
    return (digitos.left(1) + QLatin1Char('.') + digitos.mid(1)).toDouble();
}

QString NomeServicoToNomeSchema(const QString& servico)
{
    if (servico == QLatin1String("EnviarLoteEventos"))
        return QStringLiteral("EnvioLoteEventos");
    if (servico == QLatin1String("ConsultarLoteEventos"))
        return QStringLiteral("ConsultaLoteEventos");
    return {};
}

}  // namespace fiscal::events::reinf
