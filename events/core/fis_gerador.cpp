#include "fis_gerador.h"

#include "fis_quillon_exception.h"
#include "text/cp1252.h"
#include "text/replacing_file.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <optional>

namespace fiscal::events {

namespace {

// The day that stands for "no date" in the event layer.
const QDate kSemData(1899, 12, 30);

const QString kNenhumValor = QStringLiteral("Nenhum valor informado");

QString digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QChar(u'0'));
}

bool semData(const QDateTime& dt)
{
    return !dt.isValid() || !dt.date().isValid() || dt.date() == kSemData;
}

// A number in decimal form: sign, digits and how many of them are
// decimals (a negative scale stands for trailing zeros).
struct Decimal {
    bool negativo = false;
    QString digitos = QStringLiteral("0");
    int escala = 0;
};

Decimal fromInteger(std::int64_t n)
{
    Decimal d;
    d.negativo = n < 0;
    // The magnitude through unsigned arithmetic, so that the least 64-bit
    // value has one too.
    const std::uint64_t m = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    d.digitos = QString::number(m);
    return d;
}

// Floating point goes through 15 significant digits, the precision it
// really carries: 2.675 is 2.675, not 2.67499999...
std::optional<Decimal> fromDouble(double v)
{
    if (!std::isfinite(v)) return std::nullopt;
    if (v == 0) return Decimal{};
    Decimal d;
    d.negativo = v < 0;
    const QString e = QString::number(std::abs(v), 'e', 14);  // "2.67500000000000e+00"
    const qsizetype at = e.indexOf(u'e');
    d.digitos = e.left(1) + e.mid(2, at - 2);
    d.escala = 14 - e.mid(at + 1).toInt();
    return d;
}

// "1234.5", "-0,25", "+7": the text a caller passed for a number.
std::optional<Decimal> fromText(const QString& text)
{
    const QString t = text.trimmed();
    Decimal d;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) d.negativo = t[i++] == u'-';
    QString digitos;
    int escala = 0;
    bool separador = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            digitos += c;
            if (separador) ++escala;
        } else if ((c == u'.' || c == u',') && !separador) {
            separador = true;
        } else {
            return std::nullopt;
        }
    }
    if (digitos.isEmpty()) return std::nullopt;
    d.digitos = digitos;
    d.escala = escala;
    return d;
}

std::optional<Decimal> decimalOf(const TFisValor& valor)
{
    return std::visit(
        [](const auto& v) -> std::optional<Decimal> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::int64_t>) {
                return fromInteger(v);
            } else if constexpr (std::is_same_v<T, Currency>) {
                Decimal d = fromInteger(v.raw());
                d.escala = Currency::kScale;
                return d;
            } else if constexpr (std::is_same_v<T, double>) {
                return fromDouble(v);
            } else if constexpr (std::is_same_v<T, QString>) {
                return fromText(v);
            } else {
                return std::nullopt;
            }
        },
        valor.Variante());
}

bool isZero(const Decimal& d)
{
    return std::all_of(d.digitos.begin(), d.digitos.end(), [](QChar c) { return c == u'0'; });
}

bool isWhole(const Decimal& d)
{
    if (d.escala <= 0) return true;
    const QString frac = d.digitos.right(d.escala);
    return std::all_of(frac.begin(), frac.end(), [](QChar c) { return c == u'0'; });
}

// The number with exactly n decimals, halves away from zero, worked on its
// digits so that nothing is lost to binary fractions.
QString spell(const Decimal& d, int n, QChar separador)
{
    QString inteiro = d.digitos;  // the value times 10^n, as digits
    if (d.escala <= n) {
        inteiro += QString(n - d.escala, u'0');
    } else {
        const int corte = d.escala - n;
        const bool sobe = corte <= inteiro.size() && inteiro[inteiro.size() - corte] >= u'5';
        inteiro.chop(std::min<qsizetype>(corte, inteiro.size()));
        if (inteiro.isEmpty()) inteiro = QStringLiteral("0");
        if (sobe) {
            qsizetype i = inteiro.size() - 1;
            while (i >= 0 && inteiro[i] == u'9') inteiro[i--] = u'0';
            if (i < 0) inteiro.prepend(u'1');
            else inteiro[i] = QChar(inteiro[i].unicode() + 1);
        }
    }
    while (inteiro.size() > 1 && inteiro[0] == u'0') inteiro.remove(0, 1);
    if (inteiro.size() < n + 1) inteiro.prepend(QString(n + 1 - inteiro.size(), u'0'));
    const bool zero = std::all_of(inteiro.begin(), inteiro.end(), [](QChar c) { return c == u'0'; });
    QString out = inteiro;
    if (n > 0) out.insert(out.size() - n, separador);
    if (d.negativo && !zero) out.prepend(u'-');
    return out;
}

// Zeros go in after the sign, so that -5 padded to 3 reads "-05".
QString padZeros(const QString& text, int width)
{
    if (text.size() >= width) return text;
    const qsizetype at = text.startsWith(u'-') ? 1 : 0;
    QString out = text;
    out.insert(at, QString(width - text.size(), u'0'));
    return out;
}

// The text of an integer field read as an integer of the given width; what
// does not read as one is 0.
std::int64_t readInteger(const QString& text, bool is64)
{
    bool ok = false;
    const QString t = text.trimmed();
    if (is64) {
        const qlonglong n = t.toLongLong(&ok, 10);
        return ok ? n : 0;
    }
    const int n = t.toInt(&ok, 10);
    return ok ? n : 0;
}

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

// Base letters of the accented letters U+00C0..U+00FF.
const char16_t kSemAcento[] = u"AAAAAAACEEEEIIIIDNOOOOOx0UUUUYbBaaaaaaaceeeeiiiionooooo/0uuuuyby";

}  // namespace

int CasasDecimais(TFisTipoCampo tipo)
{
    switch (tipo) {
    case TFisTipoCampo::tcDe1: return 1;
    case TFisTipoCampo::tcDe2: return 2;
    case TFisTipoCampo::tcDe3: return 3;
    case TFisTipoCampo::tcDe4: return 4;
    case TFisTipoCampo::tcDe5: return 5;
    case TFisTipoCampo::tcDe6: return 6;
    case TFisTipoCampo::tcDe7: return 7;
    case TFisTipoCampo::tcDe8: return 8;
    case TFisTipoCampo::tcDe10: return 10;
    default: return -1;
    }
}

TFisValor::TFisValor(const QDate& d) : v_(d.isValid() ? QDateTime(d, QTime(0, 0), Qt::UTC) : QDateTime()) {}

TFisValor::TFisValor(const QTime& t) : v_(QDateTime(kSemData, t.isValid() ? t : QTime(0, 0), Qt::UTC)) {}

QString TFisValor::Texto() const
{
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return QString::number(v);
            } else if constexpr (std::is_same_v<T, Currency>) {
                QString s = v.toString(Currency::kScale);
                while (s.endsWith(u'0')) s.chop(1);
                if (s.endsWith(u'.')) s.chop(1);
                return s;
            } else if constexpr (std::is_same_v<T, double>) {
                return QString::number(v, 'g', 15);
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? QStringLiteral("true") : QStringLiteral("false");
            } else {
                if (!v.isValid()) return QString();
                const QDate d = v.date();
                const QTime t = v.time();
                QString s = QStringLiteral("%1/%2/%3").arg(digits(d.day(), 2), digits(d.month(), 2), digits(d.year(), 4));
                if (t != QTime(0, 0))
                    s += QStringLiteral(" %1:%2:%3").arg(digits(t.hour(), 2), digits(t.minute(), 2), digits(t.second(), 2));
                return s;
            }
        },
        v_);
}

void TGerador::wGrupo(const QString& TAG, const QString& ID, bool Identar)
{
    const bool fecha = TAG.startsWith(u'/');
    const QString nome = fecha ? TAG.mid(1) : TAG;
    const QString texto = fecha ? QStringLiteral("/") + Prefixo + nome : Prefixo + TAG;
    IDNivel = ID.toUpper();

    // The path holds the names of the open groups, without their attributes,
    // so that closing a group takes it off again; the XML declaration is no
    // group.
    if (fecha) {
        if (nome.startsWith(QStringLiteral("det"))) {
            const qsizetype at = TagNivel.indexOf(QStringLiteral("<") + Prefixo + QStringLiteral("det"));
            if (at >= 0) TagNivel.truncate(at);
        } else {
            const QString marca = QStringLiteral("<") + Prefixo + nome + QStringLiteral(">");
            const qsizetype at = TagNivel.indexOf(marca);
            if (at >= 0) TagNivel.remove(at, marca.size());
        }
    } else if (!TAG.startsWith(u'?')) {
        TagNivel += QStringLiteral("<") + Prefixo + TAG.section(u' ', 0, 0) + QStringLiteral(">");
    }

    if (Identar && fecha) --Opcoes.NivelIdentacao;
    QString linha = QStringLiteral("<") + texto + QStringLiteral(">");
    if (Opcoes.IdentarXML)
        linha = QString(std::max(0, Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao), u' ') + linha + QStringLiteral("\r\n");
    ArquivoFormatoXML += linha;
    if (Identar && !fecha) ++Opcoes.NivelIdentacao;
}

void TGerador::wCampo(TFisTipoCampo Tipo, const QString& ID, const QString& TAG, int min, int max, int ocorrencias,
                      const TFisValor& valor, const QString& Descricao, bool ParseTextoXML, const QString& Atributo)
{
    if (ocorrencias < 0) return;
    const QString id = ID.trimmed();
    const QString tag = TAG.trimmed();
    const QString atributo = Atributo.trimmed();
    const QString nome = Prefixo + tag;
    const bool obrigatorio = ocorrencias > 0;

    auto dataHora = [&]() -> QDateTime {
        if (!valor.EhDataHora())
            throw EFisException(QStringLiteral("Valor inválido para a tag %1: %2").arg(tag, valor.Texto()));
        return std::get<QDateTime>(valor.Variante());
    };
    auto data = [&](const QDateTime& dt, bool comHora, const QString& separadorData, const QString& meio,
                     const QString& separadorHora) {
        const QDate d = dt.date();
        QString s = digits(d.year(), 4) + separadorData + digits(d.month(), 2) + separadorData + digits(d.day(), 2);
        if (comHora) {
            const QTime t = dt.time();
            s += meio + digits(t.hour(), 2) + separadorHora + digits(t.minute(), 2) + separadorHora + digits(t.second(), 2);
        }
        return s;
    };
    auto hora = [&](const QDateTime& dt, const QString& separador, bool& vazio) {
        const QTime t = dt.isValid() && dt.time().isValid() ? dt.time() : QTime(0, 0);
        vazio = t.hour() == 0 && t.minute() == 0 && t.second() == 0;
        return digits(t.hour(), 2) + separador + digits(t.minute(), 2) + separador + digits(t.second(), 2);
    };

    QString processado;
    bool vazio = false;
    QString alerta;
    const int decimais = CasasDecimais(Tipo);
    if (decimais >= 0) {
        const Decimal numero = decimalOf(valor).value_or(Decimal{});
        vazio = isZero(numero) && !obrigatorio;
        if (Opcoes.SuprimirDecimais && isWhole(numero)) {
            processado = spell(numero, 0, Opcoes.DecimalChar);
        } else {
            processado = spell(numero, decimais, Opcoes.DecimalChar);
        }
        // The declared sizes do not count the decimal separator.
        if (!Opcoes.SuprimirDecimais) {
            ++min;
            ++max;
        }
        processado = padZeros(processado, min);
    } else {
        switch (Tipo) {
        case TFisTipoCampo::tcStr:
            processado = valor.Texto().trimmed();
            vazio = processado.isEmpty();
            break;
        case TFisTipoCampo::tcStrOrig:
            processado = valor.Texto();
            vazio = processado.isEmpty();
            break;
        case TFisTipoCampo::tcEsp:
            processado = valor.Texto().trimmed();
            vazio = processado.isEmpty();
            if (!ValidarNumeros(processado)) alerta = QStringLiteral("Conteúdo inválido");
            break;
        case TFisTipoCampo::tcNumStr:
            processado = valor.Texto().trimmed();
            vazio = processado.isEmpty();
            if (!vazio) processado = padZeros(processado, min);
            break;
        case TFisTipoCampo::tcInt:
        case TFisTipoCampo::tcInt64: {
            const std::int64_t n = readInteger(valor.Texto(), Tipo == TFisTipoCampo::tcInt64);
            vazio = n == 0 && !obrigatorio;
            processado = padZeros(QString::number(n), min);
            break;
        }
        case TFisTipoCampo::tcDat:
        case TFisTipoCampo::tcDatHor:
        case TFisTipoCampo::tcDatCFe:
        case TFisTipoCampo::tcDatVcto:
        case TFisTipoCampo::tcDatHorCFe: {
            const QDateTime dt = dataHora();
            vazio = semData(dt);
            if (vazio) break;
            if (Tipo == TFisTipoCampo::tcDat) processado = data(dt, false, QStringLiteral("-"), {}, {});
            else if (Tipo == TFisTipoCampo::tcDatHor)
                processado = data(dt, true, QStringLiteral("-"), QStringLiteral("T"), QStringLiteral(":"));
            else if (Tipo == TFisTipoCampo::tcDatCFe) processado = data(dt, false, {}, {}, {});
            else if (Tipo == TFisTipoCampo::tcDatHorCFe) processado = data(dt, true, {}, {}, {});
            else {
                const QDate d = dt.date();
                processado = digits(d.day(), 2) + u'/' + digits(d.month(), 2) + u'/' + digits(d.year(), 4);
            }
            break;
        }
        case TFisTipoCampo::tcHor:
            processado = hora(dataHora(), QStringLiteral(":"), vazio);
            break;
        case TFisTipoCampo::tcHorCFe:
            processado = hora(dataHora(), QString(), vazio);
            break;
        case TFisTipoCampo::tcBoolStr:
            if (!valor.EhBooleano())
                throw EFisException(QStringLiteral("Valor inválido para a tag %1: %2").arg(tag, valor.Texto()));
            processado = std::get<bool>(valor.Variante()) ? QStringLiteral("true") : QStringLiteral("false");
            break;
        default:
            // tcBool, tcDatUSA and tcDatBol have no spelling: the element
            // goes out with no content, optional or not.
            break;
        }
    }
    if (vazio) processado.clear();

    const qsizetype tamanho = processado.size();
    if (obrigatorio && vazio && min > 0) alerta = kNenhumValor;
    else if (tamanho > 0 && tamanho < min) alerta = QStringLiteral("Tamanho menor que o mínimo permitido");
    if (tamanho > max) alerta = QStringLiteral("Tamanho maior que o máximo permitido");
    if (!alerta.isEmpty() && alerta != kNenhumValor && !vazio) alerta += QStringLiteral(" [") + valor.Texto() + u']';
    if (!alerta.isEmpty()) wAlerta(id, nome, Descricao, alerta);

    if (Opcoes.SomenteValidar) return;

    const QString a = atributo.isEmpty() ? QString() : QStringLiteral(" ") + atributo;
    const QString recuo = Opcoes.IdentarXML ? QString(std::max(0, Opcoes.TamanhoIdentacao * Opcoes.NivelIdentacao), u' ') : QString();
    const QString fim = Opcoes.IdentarXML ? QStringLiteral("\r\n") : QString();
    if (vazio) {
        if (!obrigatorio) return;
        const QString aVazio = Opcoes.IdentarXML ? QString() : a;
        const QString elemento = Opcoes.TagVaziaNoFormatoResumido
                                     ? QStringLiteral("<%1%2/>").arg(nome, aVazio)
                                     : QStringLiteral("<%1%2></%1>").arg(nome, aVazio);
        ArquivoFormatoXML += recuo + elemento + fim;
        return;
    }
    const QString conteudo = ParseTextoXML ? FiltrarTextoXML(Opcoes.RetirarEspacos, processado, Opcoes.RetirarAcentos, true,
                                                             Opcoes.QuebraLinha)
                                           : processado;
    ArquivoFormatoXML += recuo + QStringLiteral("<") + nome + a + QStringLiteral(">") + conteudo + QStringLiteral("</") + nome +
                         QStringLiteral(">") + fim;
}

void TGerador::wAlerta(const QString& ID, const QString& TAG, const QString& Descricao, const QString& Alerta)
{
    if (Alerta.trimmed().isEmpty()) return;
    QString linha = Opcoes.FormatoAlerta;
    linha.replace(QStringLiteral("%TAGNIVEL%"), TagNivel);
    linha.replace(QStringLiteral("%TAG%"), TAG);
    linha.replace(QStringLiteral("%ID%"), ID);
    linha.replace(QStringLiteral("%MSG%"), Alerta);
    linha.replace(QStringLiteral("%DESCRICAO%"), Descricao.trimmed());
    ListaDeAlertas << linha;
}

void TGerador::wTexto(const QString& Texto)
{
    ArquivoFormatoXML += Texto;
}

bool TGerador::SalvarArquivo(const QString& CaminhoArquivo)
{
    try {
        text::TFisArquivoSubstituto arquivo;
        QFile saida(arquivo.Begin(CaminhoArquivo));
        const QByteArray bytes = ArquivoFormatoXML.toUtf8();
        if (!saida.open(QIODevice::WriteOnly | QIODevice::Truncate) || saida.write(bytes) != bytes.size() || !saida.flush())
            throw EFisException(
                QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(CaminhoArquivo, saida.errorString()));
        saida.close();
        arquivo.Commit();
    } catch (const text::EFisArquivoErro& e) {
        throw EFisException(e.message());
    }
    return true;
}

QString FiltrarTextoXML(bool RetirarEspacos, const QString& aTexto, bool RetirarAcentos, bool SubstituirQuebrasLinha,
                        const QString& QuebraLinha)
{
    // Composed form first, so that a letter typed with a combining accent
    // is one letter, as the map knows it.
    QString texto = aTexto.normalized(QString::NormalizationForm_C);
    if (RetirarAcentos) {
        QString limpo;
        limpo.reserve(texto.size());
        for (const char32_t c : texto.toUcs4()) {
            if ((c >= 32 && c <= 126) || c == 8 || c == 10 || c == 13) limpo += QChar(static_cast<char16_t>(c));
            else if (c >= 0xC0 && c <= 0xFF) limpo += QChar(kSemAcento[c - 0xC0]);
            else limpo += u' ';
        }
        texto = limpo;
    }
    texto = text::fromCp1252(text::toCp1252(texto));
    texto.replace(u'&', QStringLiteral("&amp;"));
    texto.replace(u'<', QStringLiteral("&lt;"));
    texto.replace(u'>', QStringLiteral("&gt;"));
    texto.replace(u'"', QStringLiteral("&quot;"));
    texto.replace(u'\'', QStringLiteral("&#39;"));
    if (RetirarEspacos) {
        QString unico;
        unico.reserve(texto.size());
        for (const QChar c : texto)
            if (!(c == u' ' && unico.endsWith(u' '))) unico += c;
        texto = unico;
    }
    if (SubstituirQuebrasLinha && !texto.trimmed().isEmpty()) {
        texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        texto.replace(u'\r', u'\n');
        if (QuebraLinha != QStringLiteral("\n")) texto.replace(u'\n', QuebraLinha);
    }
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && isBlank(texto[inicio])) ++inicio;
    while (fim > inicio && isBlank(texto[fim - 1])) --fim;
    return texto.mid(inicio, fim - inicio);
}

bool ValidarNumeros(const QString& texto)
{
    return !texto.isEmpty() && std::all_of(texto.begin(), texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void TGerador::Iniciar()
{
    ArquivoFormatoXML.clear();
    ListaDeAlertas.clear();
    TagNivel.clear();
    IDNivel.clear();
    Opcoes.NivelIdentacao = 0;
}

QString InscricaoDoId(const QString& inscricao)
{
    QString s;
    for (const QChar c : inscricao.toUpper())
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z'))
            s += c;
    return s.leftJustified(14, u'0', true);
}

}  // namespace fiscal::events
