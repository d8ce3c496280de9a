/*
 * Turns the keys of a receipt consult into a request in one of two forms: a path appended to the
 * caller's url, or a SOAP body written through Gerador. Both operations first run Normalizar,
 * which cuts the contributor's number and derives the type codes from the lengths, and then choose
 * the keys by TipoEvento. The keys and the event kind must therefore be set before either call,
 * and both calls change the object's own fields.
 */
#include "fis_reinf_consulta.h"

#include "fis_reinf.h"

#include <QStringList>
#include <QUrl>

namespace fiscal::events::reinf {

using fiscal::events::TFisTipoCampo;

// Character counts alone decide the types. Nothing here strips punctuation, so the numbers are
// expected as bare digits.
void TReinfConsulta::Normalizar()
{
    // A CNPJ contributor is consulted by its root; the whole number is the
    // acquirer of R-2055. Cut once, the root stays a root on the next call.
    if (nrInscContrib.size() == 8 || nrInscContrib.size() == 14) {
        // The copy has to come before the cut below, which drops the last six digits. An 8-digit
        // number leaves nrInscAdq as it was.
        if (nrInscContrib.size() == 14)
            nrInscAdq = nrInscContrib;
        nrInscContrib = nrInscContrib.left(8);
        tpInscContrib = QStringLiteral("1");
    } else {
        // Every other length, an empty number included, lands here, and the number stays uncut.
        tpInscContrib = QStringLiteral("2");
    }
    tpInscEstab = nrInscEstab.size() == 14 ? QStringLiteral("1") : QStringLiteral("4");
    tpInscTomador = nrInscTomador.size() == 14 ? QStringLiteral("1") : QStringLiteral("4");
    // R-2055 carries the producer's number in nrInscEstab, so one field yields two types: with 11
    // digits tpInscEstab is "4" but tpInscProd is "2".
    tpInscProd = nrInscEstab.size() == 14 ? QStringLiteral("1") : QStringLiteral("2");
}

void TReinfConsulta::DefinirParametros(QString& url)
{
    Normalizar();
    const QString codigo = TipoEventoToStr(TipoEvento).remove(u'-');
    QStringList s;
    // Each of these lists extends the one before, so R-2060 gives type, root, period,
    // establishment type and establishment, in that order.
    const QStringList contribuinte{tpInscContrib, nrInscContrib};
    const QStringList periodo = contribuinte + QStringList{perApur};
    const QStringList estabelecimento = periodo + QStringList{tpInscEstab, nrInscEstab};
    switch (TipoEvento) {
    case TTipoEvento::teR1000:
    case TTipoEvento::teR1070:
    case TTipoEvento::teR1050:
        s = contribuinte;
        break;
    case TTipoEvento::teR2099:
    case TTipoEvento::teR2098:
    case TTipoEvento::teR4099:
        s = periodo;
        break;
    case TTipoEvento::teR2010:
        s = estabelecimento + QStringList{cnpjPrestador};
        break;
    case TTipoEvento::teR2020:
        s = periodo + QStringList{nrInscEstab, tpInscTomador, nrInscTomador};
        break;
    case TTipoEvento::teR2030:
    case TTipoEvento::teR2040:
    case TTipoEvento::teR2050:
    case TTipoEvento::teR3010:
        s = periodo + QStringList{nrInscEstab};
        break;
    // tpInscContrib appears a second time as the type of nrInscAdq, which belongs to the same
    // contributor.
    case TTipoEvento::teR2055:
        s = periodo + QStringList{tpInscContrib, nrInscAdq, tpInscProd, nrInscEstab};
        break;
    case TTipoEvento::teR2060:
    case TTipoEvento::teR4040:
        s = estabelecimento;
        break;
    case TTipoEvento::teR4010:
    case TTipoEvento::teR4020:
        // Without a beneficiary a marker word goes in front of the contributor's keys; with one
        // there is no marker and the number closes the path.
        if (cpfCnpjBenef.isEmpty())
            s << (TipoEvento == TTipoEvento::teR4010 ? QStringLiteral("semCpfBeneficiario")
                                                     : QStringLiteral("semCnpjBeneficiario"));
        s << estabelecimento;
        if (!cpfCnpjBenef.isEmpty())
            s << cpfCnpjBenef;
        break;
    case TTipoEvento::teR4080:
        s = estabelecimento + QStringList{cnpjFonte};
        break;
    default:
        break;
    }
    // A key must stay one segment of the service's path.
    for (const QString& chave : s)
        if (chave.contains(u'/') || chave.contains(u'\\') || chave.contains(QStringLiteral("..")))
            throw EFisReinfException(QStringLiteral("Chave de consulta inválida: ") + chave);
    // The path is built aside and joined to url only after every key has passed the check. An
    // empty key still adds its slash, so the later keys keep their positions.
    QString caminho = QStringLiteral("/") + QString::fromLatin1(QUrl::toPercentEncoding(codigo));
    for (const QString& chave : s)
        caminho += QStringLiteral("/") + QString::fromLatin1(QUrl::toPercentEncoding(chave));
    url += caminho;
}

bool TReinfConsulta::GerarXML()
{
    Normalizar();
    auto& g = Gerador;
    // The result is judged by the alert list, so alerts left from an earlier call would make this
    // one fail.
    g.ArquivoFormatoXML.clear();
    g.ListaDeAlertas.clear();
    const QString descricao = QStringLiteral("XXX");
    const auto texto = [&](const char* id, const char* tag, int min, int max, const QString& valor) {
        g.wCampo(TFisTipoCampo::tcStr, QLatin1String(id), QLatin1String(tag), min, max, 1, valor, descricao);
    };
    // toInt gives 0 for text that is no number; the only value passed here is tpInscContrib, which
    // Normalizar has set to "1" or "2".
    const auto inteiro = [&](const char* id, const char* tag, const QString& valor) {
        g.wCampo(TFisTipoCampo::tcInt, QLatin1String(id), QLatin1String(tag), 1, 1, 1, valor.toInt(), descricao);
    };

    g.Prefixo.clear();
    g.wGrupo(QStringLiteral("consultar ") + SoapEnvelope);
    g.Prefixo = QStringLiteral("v1:");
    // "R-2010" is cut to "2010": four characters from the third on.
    texto("C02", "tipoEvento", 4, 4, TipoEventoToStr(TipoEvento).mid(2, 4));
    inteiro("C03", "tpInsc", tpInscContrib);
    // A CNPJ contributor is sent by its 8-digit root, so the length runs
    // from 8: from 11, every such consult would be reported as failed.
    texto("C05", "nrInsc", 8, 14, nrInscContrib);
    switch (TipoEvento) {
    case TTipoEvento::teR2099:
    case TTipoEvento::teR2098:
        texto("C06", "perApur", 7, 7, perApur);
        break;
    case TTipoEvento::teR2010:
    case TTipoEvento::teR2060:
        texto("C06", "perApur", 7, 7, perApur);
        texto("C07", "tpInscEstab", 1, 1, tpInscEstab);
        texto("C08", "nrInscEstab", 11, 14, nrInscEstab);
        if (TipoEvento == TTipoEvento::teR2010)
            texto("C09", "cnpjPrestador", 11, 14, cnpjPrestador);
        break;
    case TTipoEvento::teR2020:
        texto("C06", "perApur", 7, 7, perApur);
        texto("C07", "nrInscEstabPrest", 11, 14, nrInscEstab);
        texto("C07", "tpInscTomador", 1, 1, tpInscTomador);
        texto("C09", "nrInscTomador", 11, 14, nrInscTomador);
        break;
    case TTipoEvento::teR2030:
    case TTipoEvento::teR2040:
    case TTipoEvento::teR2050:
        texto("C06", "perApur", 7, 7, perApur);
        texto("C07", "nrInscEstab", 11, 14, nrInscEstab);
        break;
    case TTipoEvento::teR2055:
        texto("C06", "perApur", 7, 7, perApur);
        inteiro("C07", "tpInscAdq", tpInscContrib);
        texto("C08", "nrInscAdq", 11, 14, nrInscAdq);
        texto("C09", "tpInscProd", 1, 1, tpInscProd);
        texto("C10", "nrInscProd", 11, 14, nrInscEstab);
        break;
    // This kind is asked by the day in dtApur, while its REST path uses perApur.
    case TTipoEvento::teR3010:
        g.wCampo(TFisTipoCampo::tcDat, QStringLiteral("C06"), QStringLiteral("dtApur"), 10, 10, 1, dtApur, descricao);
        texto("C08", "nrInscEstab", 11, 14, nrInscEstab);
        break;
    default:
        break;
    }
    // The outer element was opened with an empty prefix, so it must be closed with one too, or the
    // two names would differ.
    g.Prefixo.clear();
    g.wGrupo(QStringLiteral("/consultar"));
    return g.ListaDeAlertas.isEmpty();
}

}  // namespace fiscal::events::reinf
