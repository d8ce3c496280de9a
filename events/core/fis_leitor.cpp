/*
 * Reads typed values out of XML held as plain text, by searching for tags instead of building a
 * tree. CarregarArquivo fills Arquivo; rExtrai cuts a group out of the level above, stores it as a
 * level of its own and makes it the current Grupo, and rCampo and rAtributo read from Grupo.
 * Groups must therefore be extracted from the outside in, and a field is read from the group
 * extracted or restored last. Text that reads as no number gives zero, while a malformed date, an
 * invalid level or a type code not handled here throws EFisException.
 */
#include "fis_leitor.h"

#include "fis_quillon_exception.h"

#include <QFile>
#include <QIODevice>
#include <QStringDecoder>

#include <cmath>
#include <limits>
#include <optional>

namespace fiscal::events {

namespace {

// The day that stands for a time alone, and for "no date".
const QDate kSemData(1899, 12, 30);

// Upper case of the ASCII letters only: the positions found in the result
// are those of the original text, whatever letters it holds.
QString maiusculasAscii(const QString& s)
{
    // QString::toUpper could lengthen the text ("ß" becomes "SS"), and rCampo cuts its content
    // from the original by positions found in this copy.
    QString r = s;
    for (QChar& c : r) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return r;
}

// 1-based position, 0 when absent.
int pos(const QString& sub, const QString& s, int desde = 1)
{
    return RetornarPosEx(sub, s, desde);
}

// The characters start..start+len-1 (1-based) as a number of digits alone.
std::optional<int> numero(const QString& s, int inicio, int tamanho)
{
    // mid() returns what is left when the text ends early, so a part cut short still reads with
    // the digits it has: "5" asked for two characters gives 5.
    const QString parte = s.mid(inicio - 1, tamanho);
    if (parte.isEmpty())
        return std::nullopt;
    int n = 0;
    for (QChar c : parte) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // Cannot overflow, as the callers here ask for four characters at most.
        n = n * 10 + (c.unicode() - u'0');
    }
    return n;
}

// A date or time of a field, by the positions of its parts.
class LeitorData {
public:
    LeitorData(const QString& tag, const QString& conteudo) : tag_(tag), conteudo_(conteudo) {}

    // Positions are 1-based, as in the layouts; an empty part or one holding a non-digit throws.
    // Separators between the parts are not looked at.
    int parte(int inicio, int tamanho) const
    {
        const auto n = numero(conteudo_, inicio, tamanho);
        if (!n)
            falhar();
        return *n;
    }

    QDate data(int posAno, int posMes, int posDia) const
    {
        // The parts may all be digits and still make no date, such as month 13 or 30 February,
        // hence the validity test after the reading.
        const QDate d(parte(posAno, 4), parte(posMes, 2), parte(posDia, 2));
        if (!d.isValid())
            falhar();
        return d;
    }

    QTime hora(int h, int m, int s) const
    {
        const QTime t(h, m, s);
        if (!t.isValid())
            falhar();
        return t;
    }

    // UTC keeps the written clock time as it stands; in local time, an hour skipped by a daylight
    // saving change would not exist.
    QDateTime valor(const QDate& d, const QTime& t = QTime(0, 0)) const { return QDateTime(d, t, Qt::UTC); }

    // Being noreturn, it lets the callers go on without a value of their own, as the default
    // branch of lerDataHora does.
    [[noreturn]] void falhar() const
    {
        throw EFisException(QStringLiteral("Tag <%1> com data ou hora inválida. %2").arg(tag_, conteudo_));
    }

    const QString& conteudo() const { return conteudo_; }

private:
    QString tag_;
    QString conteudo_;
};

// Day, month and year, then the time at the given positions. A text that
// ends with its date has the time 00:00:00; seconds that do not read as a
// number count as 0.
QDateTime dataHora(const LeitorData& l, const QDate& d, int posHora)
{
    const QString& c = l.conteudo();
    // mid() past the end gives an empty text, so a date alone takes this way out.
    if (c.mid(posHora - 1).trimmed().isEmpty())
        return l.valor(d);
    // The time is read as hh:mm:ss from posHora. What follows the seconds is ignored:
    // "2024-05-10T08:30:15-03:00" gives 08:30:15 and the offset is dropped.
    const int h = l.parte(posHora, 2);
    const int m = l.parte(posHora + 3, 2);
    const int s = numero(c, posHora + 6, 2).value_or(0);
    return l.valor(d, l.hora(h, m, s));
}

// Each type code fixes where the parts stand. The caller has already answered empty content, so
// anything that does not fit here is an error.
TValorLido lerDataHora(const QString& tag, const QString& conteudo, TFisTipoCampo tipo)
{
    using T = TFisTipoCampo;
    const LeitorData l(tag, conteudo);
    switch (tipo) {
    case T::tcDat:
        return l.valor(l.data(1, 6, 9));
    case T::tcDatHor:
        // A slash tells dd/mm/yyyy from yyyy-mm-dd, since both arrive under this code.
        if (conteudo.contains(u'/')) {
            const QDate d(l.parte(7, 4), l.parte(4, 2), l.parte(1, 2));
            if (!d.isValid())
                l.falhar();
            // The time may be separated from the date by "T" or a blank, or follow it directly:
            // "10/05/2024 08:30:15" has it at position 12, "10/05/202408:30:15" at 11.
            const QChar onze = conteudo.size() > 10 ? conteudo.at(10) : QChar();
            return dataHora(l, d, (onze == u'T' || onze == u' ') ? 12 : 11);
        }
        return dataHora(l, l.data(1, 6, 9), 12);
    case T::tcHor:
        // Unlike in dataHora, the seconds are required here. The date part is the day that marks a
        // time alone.
        return l.valor(kSemData, l.hora(l.parte(1, 2), l.parte(4, 2), l.parte(7, 2)));
    case T::tcDatCFe:
        return l.valor(l.data(1, 5, 7));
    case T::tcHorCFe:
        return l.valor(kSemData, l.hora(l.parte(1, 2), l.parte(3, 2), l.parte(5, 2)));
    case T::tcDatVcto: {
        const QDate d(l.parte(7, 4), l.parte(4, 2), l.parte(1, 2));
        if (!d.isValid())
            l.falhar();
        return l.valor(d);
    }
    case T::tcDatHorCFe:
        // Fourteen digits run together: "20240510083015" is 2024-05-10 at 08:30:15.
        return l.valor(l.data(1, 5, 7), l.hora(l.parte(9, 2), l.parte(11, 2), l.parte(13, 2)));
    case T::tcDatBol: {
        const QDate d(l.parte(5, 4), l.parte(3, 2), l.parte(1, 2));
        if (!d.isValid())
            l.falhar();
        return l.valor(d);
    }
    default:
        l.falhar();
    }
}

bool soDigitos(const QString& s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// The content as "-digits.digits" (sign and fraction optional), or empty
// when it reads as no number.
QString decimalNormalizado(const QString& conteudo, int casas, bool inteiroComCasas)
{
    QString s = conteudo;
    QString sinal;
    if (s.startsWith(u'-') || s.startsWith(u'+')) {
        if (s.startsWith(u'-'))
            sinal = QStringLiteral("-");
        s.remove(0, 1);
    }
    // The content carries no separator and its last casas digits are the decimals. With two places
    // "12345" gives "123.45", and "5" is first padded to "005" and gives "0.05". A separator in
    // this mode makes the text unreadable.
    if (inteiroComCasas) {
        if (!soDigitos(s))
            return {};
        if (s.size() < casas + 1)
            s = QString(casas + 1 - s.size(), u'0') + s;
        return sinal + s.left(s.size() - casas) + u'.' + s.right(casas);
    }
    // The last separator, whichever it is, marks the decimals and the earlier ones are thousands:
    // "1.234,56" and "1,234.56" both give "1234.56". A single one is thus always decimal, so
    // "1.234" is one and a fraction.
    const qsizetype ultimo = std::max(s.lastIndexOf(u'.'), s.lastIndexOf(u','));
    QString inteiro = ultimo < 0 ? s : s.left(ultimo);
    const QString fracao = ultimo < 0 ? QString() : s.mid(ultimo + 1);
    inteiro.remove(u'.');
    inteiro.remove(u',');
    // Nothing but a sign or a separator is no number, whereas one missing side counts as zero:
    // ",5" gives "0.5".
    if (inteiro.isEmpty() && fracao.isEmpty())
        return {};
    if ((!inteiro.isEmpty() && !soDigitos(inteiro)) || (!fracao.isEmpty() && !soDigitos(fracao)))
        return {};
    return sinal + (inteiro.isEmpty() ? QStringLiteral("0") : inteiro) + u'.' + (fracao.isEmpty() ? QStringLiteral("0") : fracao);
}

TValorLido lerDecimal(const QString& conteudo, int casas, bool inteiroComCasas)
{
    const QString n = decimalNormalizado(conteudo, casas, inteiroComCasas);
    // Places that Currency can hold come back as exact money and longer ones as double, so the
    // kind of the returned value depends on the field's type code.
    if (casas <= Currency::kScale) {
        // Beyond the money range the text reads as no number.
        const auto c = n.isEmpty() ? std::nullopt : Currency::parse(n);
        return TValorLido(c.value_or(Currency()));
    }
    bool ok = false;
    const double d = n.isEmpty() ? 0.0 : n.toDouble(&ok);  // QString reads with ".", never the locale
    return TValorLido(ok && std::isfinite(d) ? d : 0.0);
}

// Characters other than digits are passed over, so "1.234" reads as 1234 and a text without digits
// as 0.
TValorLido lerInteiro(const QString& conteudo, bool de64Bits)
{
    std::int64_t n = 0;
    const std::int64_t maximo = de64Bits ? std::numeric_limits<std::int64_t>::max()
                                         : std::numeric_limits<std::int32_t>::max();
    for (QChar c : conteudo) {
        if (c < u'0' || c > u'9')
            continue;
        const int d = c.unicode() - u'0';
        // A number too big for its field reads as no number.
        if (n > (maximo - d) / 10)
            return TValorLido(std::int64_t{0});
        n = n * 10 + d;
    }
    return TValorLido(n);
}

}  // namespace

// ---- TValorLido ----

QString TValorLido::AsString() const
{
    // Text is returned untouched; the other kinds take the spelling that Texto gives them.
    if (const auto* s = std::get_if<QString>(&Variante()))
        return *s;
    return Texto();
}

// Converts whatever kind is held. Money and floating point lose their fraction toward zero, text
// must be a whole number once trimmed ("12.5" gives 0), and a date gives 0.
std::int64_t TValorLido::AsInt64() const
{
    return std::visit(
        [](const auto& v) -> std::int64_t {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::int64_t>) {
                return v;
            } else if constexpr (std::is_same_v<V, Currency>) {
                return v.raw() / Currency::kOne;
            } else if constexpr (std::is_same_v<V, double>) {
                // Casting a double outside the 64-bit range is undefined, and that range ends near
                // 9.22e18, so the bound stops just short of it.
                return std::isfinite(v) && std::abs(v) < 9.2e18 ? static_cast<std::int64_t>(v) : 0;
            } else if constexpr (std::is_same_v<V, QString>) {
                bool ok = false;
                const auto n = v.trimmed().toLongLong(&ok);
                return ok ? n : 0;
            } else if constexpr (std::is_same_v<V, bool>) {
                return v ? 1 : 0;
            } else {
                return 0;
            }
        },
        Variante());
}

int TValorLido::AsInteger() const
{
    const auto n = AsInt64();
    // A value beyond int becomes 0 instead of being cut to its low bits.
    if (n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min())
        return 0;
    return static_cast<int>(n);
}

Currency TValorLido::AsCurrency() const
{
    return std::visit(
        [](const auto& v) -> Currency {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, Currency>) {
                return v;
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                std::int64_t r = 0;
                // Scaling a large integer to money units can exceed 64 bits; the builtin reports
                // it and the amount becomes zero.
                return __builtin_mul_overflow(v, Currency::kOne, &r) ? Currency() : Currency::fromRaw(r);
            } else if constexpr (std::is_same_v<V, double>) {
                return std::isfinite(v) && std::abs(v) < 9.2e14 ? Currency::fromDouble(v) : Currency();
            } else if constexpr (std::is_same_v<V, QString>) {
                return Currency::parse(v).value_or(Currency());
            } else {
                // Dates and booleans have no amount. AsDouble treats them alike, though AsInt64
                // gives 1 for true.
                return Currency();
            }
        },
        Variante());
}

double TValorLido::AsDouble() const
{
    return std::visit(
        [](const auto& v) -> double {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, double>) {
                return v;
            } else if constexpr (std::is_same_v<V, Currency>) {
                return v.toDouble();
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                return static_cast<double>(v);
            } else if constexpr (std::is_same_v<V, QString>) {
                bool ok = false;
                const double d = v.trimmed().toDouble(&ok);
                return ok ? d : 0.0;
            } else {
                return 0.0;
            }
        },
        Variante());
}

QDateTime TValorLido::AsDateTime() const
{
    // Only a value already read as a date is returned; text is not parsed, and any other kind
    // gives a null date-time.
    if (const auto* dt = std::get_if<QDateTime>(&Variante()))
        return *dt;
    return QDateTime();
}

// ---- text search ----

int RetornarPosEx(const QString& SubStr, const QString& S, int Offset)
{
    // Positions are 1-based and 0 means not found, which is also the answer to an empty search
    // text or an offset outside S.
    if (SubStr.isEmpty() || Offset < 1 || Offset > S.size())
        return 0;
    // indexOf gives -1 when nothing is found, so adding 1 both shifts to 1-based and yields the 0.
    return static_cast<int>(S.indexOf(SubStr, Offset - 1)) + 1;
}

int TLeitor::PosLast(const QString& SubStr, const QString& S)
{
    int ultima = 0;
    // Advancing by one character, not by the length of SubStr, also finds overlapping matches:
    // "aa" in "aaa" gives 2. The loop ends because an offset past the text returns 0.
    for (int p = RetornarPosEx(SubStr, S, 1); p > 0; p = RetornarPosEx(SubStr, S, p + 1))
        ultima = p;
    return ultima;
}

// A single pass from left to right whose output is not read again, so "&amp;lt;" becomes "&lt;"
// and not "<". References that are unknown or malformed stay in the text as written.
QString DecodificarEntidadesXML(const QString& texto)
{
    if (!texto.contains(u'&'))
        return texto;
    static const struct {
        QLatin1StringView nome;
        QChar caractere;
    } kEntidades[] = {
        {QLatin1StringView("amp"), u'&'},  {QLatin1StringView("lt"), u'<'},    {QLatin1StringView("gt"), u'>'},
        {QLatin1StringView("quot"), u'"'}, {QLatin1StringView("apos"), u'\''},
    };
    QString r;
    r.reserve(texto.size());
    qsizetype i = 0;
    while (i < texto.size()) {
        const qsizetype fim = texto.at(i) == u'&' ? texto.indexOf(u';', i + 1) : -1;
        // A ";" more than 12 characters away belongs to ordinary text, not to this "&", which is
        // then copied as it is.
        if (fim < 0 || fim - i > 12) {
            r += texto.at(i++);
            continue;
        }
        const QString nome = texto.mid(i + 1, fim - i - 1);
        QString troca;
        if (nome.startsWith(u'#')) {
            bool ok = false;
            const bool hexa = nome.size() > 1 && (nome.at(1) == u'x' || nome.at(1) == u'X');
            const QString digitos = nome.mid(hexa ? 2 : 1);
            // The digits are checked by hand because toUInt is more lenient, accepting a leading
            // sign for instance.
            bool digitosValidos = !digitos.isEmpty();
            for (QChar c : digitos) {
                if (!(c.isDigit() && c.unicode() <= u'9') && !(hexa && QStringLiteral("abcdefABCDEF").contains(c)))
                    digitosValidos = false;
            }
            const uint codigo = digitosValidos ? digitos.toUInt(&ok, hexa ? 16 : 10) : 0;
            // Zero, the surrogate range and anything above the last Unicode code point are no
            // characters and leave the reference undecoded.
            if (ok && codigo > 0 && codigo <= 0x10FFFF && !(codigo >= 0xD800 && codigo <= 0xDFFF)) {
                const char32_t c32 = codigo;
                troca = QString::fromUcs4(&c32, 1);
            }
        } else {
            for (const auto& e : kEntidades) {
                if (nome == e.nome)
                    troca = e.caractere;
            }
        }
        if (troca.isEmpty()) {
            // Only the "&" is copied; the scan goes on right after it, so a valid reference
            // further along is still found.
            r += texto.at(i++);
            continue;
        }
        r += troca;
        i = fim + 1;
    }
    return r;
}

// ---- TLeitor ----

namespace {

QString decodificarUtf8(const QByteArray& bytes, const QString& origem)
{
    // Stateless: a sequence cut at the end is an error, not a wait for more.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode() returns a lazy object and the assignment to QString is what runs the conversion.
    // Held in an auto variable, it would leave hasError() asked too early.
    QString texto = decoder.decode(bytes);
    if (decoder.hasError())
        throw EFisException(QStringLiteral("%1 não está codificado em UTF-8.").arg(origem));
    return texto;
}

}  // namespace

bool TLeitor::CarregarArquivo(const QString& CaminhoArquivo)
{
    QFile arquivo(CaminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EFisException(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(CaminhoArquivo, arquivo.errorString()));
    const QByteArray bytes = arquivo.readAll();
    // readAll() returns what it got even when reading fails midway, so the error state has to be
    // asked for separately.
    if (arquivo.error() != QFileDevice::NoError)
        throw EFisException(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(CaminhoArquivo, arquivo.errorString()));
    // Assigned only after reading and decoding succeed: an exception leaves the previous document
    // in place. Grupo is not touched, so a group must be extracted or restored before fields are
    // read.
    Arquivo = decodificarUtf8(bytes, QStringLiteral("O arquivo %1").arg(CaminhoArquivo));
    return true;
}

bool TLeitor::CarregarArquivo(QIODevice& Stream)
{
    // Reads from the device's current position; the caller opens it.
    Arquivo = decodificarUtf8(Stream.readAll(), QStringLiteral("O texto lido"));
    return true;
}

// Level 0 is the whole document as the last rExtrai saw it; each higher level is the last group
// extracted there.
const QString& TLeitor::Nivel(int nivel) const
{
    if (nivel < 0 || nivel >= kNiveis)
        throw EFisException(QStringLiteral("Nível de grupo inválido: %1").arg(nivel));
    return niveis_[static_cast<std::size_t>(nivel)];
}

namespace {

// The first end tag of a group at or after position desde (0-based): its
// start and the position just after its ">". "</tag>" is sought first, then
// "</tag:" (an end tag carrying more after the name).
std::optional<std::pair<qsizetype, qsizetype>> fechamento(const QString& texto, const QString& tag, qsizetype desde)
{
    const QString simples = QStringLiteral("</") + tag + u'>';
    // The plain form wins wherever it stands, even if a "</tag:" comes earlier in the text.
    qsizetype i = texto.indexOf(simples, desde);
    if (i >= 0)
        return std::pair{i, i + simples.size()};
    i = texto.indexOf(QStringLiteral("</") + tag + u':', desde);
    if (i < 0)
        return std::nullopt;
    const qsizetype maior = texto.indexOf(u'>', i);
    if (maior < 0)
        return std::nullopt;
    return std::pair{i, maior + 1};
}

}  // namespace

// Cuts the item-th group (from 1) out of the text of level nivel - 1. Items are counted by their
// end tags alone. The result is returned and also becomes Grupo and the text of this level, from
// which nivel + 1 is cut.
QString TLeitor::rExtrai(int nivel, const QString& TagInicio, const QString& TagFim, int item)
{
    if (nivel < 1 || nivel >= kNiveis)
        throw EFisException(QStringLiteral("Nível de grupo inválido: %1").arg(nivel));
    // Arquivo may be assigned from outside. niveis_[0] shares its buffer, and a shared QString
    // detaches when written to, so an equal pointer and size mean the same text without comparing
    // it whole. A change raises the generation, which invalidates the remembered passes.
    if (niveis_[0].constData() != Arquivo.constData() || niveis_[0].size() != Arquivo.size()) {
        niveis_[0] = Arquivo;
        ++geracoes_[0];
    }
    const QString inicio = TagInicio.trimmed();
    QString fim = TagFim.trimmed();
    if (fim.isEmpty())
        fim = inicio;
    // Cleared before searching, so that after a group that is not found rCampo reads empty fields
    // and not those of the group before.
    Grupo.clear();
    if (inicio.isEmpty())
        return {};
    const QString& texto = niveis_[static_cast<std::size_t>(nivel - 1)];

    const auto anterior = static_cast<std::size_t>(nivel - 1);
    qsizetype base = 0;
    int i = 1;
    TPassada& passada = passadas_[static_cast<std::size_t>(nivel)];
    // A loop over items 1, 2, 3 would otherwise rescan the parent from its start each time. The
    // remembered position serves only if the parent text and end tag are the same and the item is
    // not behind it, as the scan runs forward only.
    if (item > 1 && passada.geracao == geracoes_[anterior] && passada.item >= 1 && passada.item <= item
        && passada.fim == fim) {
        i = passada.item;
        base = passada.base;
    }
    // Each turn passes over one end tag. Asked for item 3 after item 2, it starts at i = 2 from
    // the saved base and runs once.
    for (; i < item; ++i) {
        const auto f = fechamento(texto, fim, base);
        if (!f)
            return {};
        base = f->second;
    }
    // base is where the search for this item begins, not where the item ends, so the same item can
    // be asked for again.
    passada = {geracoes_[anterior], fim, item, base};
    const auto f = fechamento(texto, fim, base);
    if (!f)
        return {};
    // The start tag must lie before the group's end: one character past the
    // end tag, as the search has always cut.
    const QString trecho = texto.mid(base, f->second + 1 - base);
    qsizetype comeco = -1;
    // The character after the name keeps a longer name from matching: "ide" must not find
    // "<ideEvento>". A blank stands before attributes.
    for (const QChar depois : {QChar(u'>'), QChar(u' '), QChar(u':')}) {
        comeco = trecho.indexOf(u'<' + inicio + depois);
        if (comeco >= 0)
            break;
    }
    if (comeco < 0)
        return {};
    comeco += base;
    const auto fimGrupo = fechamento(texto, fim, comeco);
    if (!fimGrupo)
        return {};
    QString grupo = texto.mid(comeco, fimGrupo->second - comeco);
    while (!grupo.isEmpty() && grupo.back().isSpace())
        grupo.chop(1);
    niveis_[static_cast<std::size_t>(nivel)] = grupo;
    // Raising this level's generation makes the passes of the level below stale, so its items are
    // counted anew inside the new group.
    ++geracoes_[static_cast<std::size_t>(nivel)];
    Grupo = grupo;
    return grupo;
}

// Tag names match in any ASCII case, and the first occurrence in Grupo is the one read. An absent
// field gives the empty value of its type, so the caller cannot tell it from an empty element.
TValorLido TLeitor::rCampo(TFisTipoCampo Tipo, const QString& TAG, const QString& TAGparada) const
{
    using T = TFisTipoCampo;
    const QString tag = maiusculasAscii(TAG.trimmed());
    const QString grupo = maiusculasAscii(Grupo);
    const QString abre = u'<' + tag + u'>';
    const QString fecha = QStringLiteral("</") + tag + u'>';
    const int p = pos(abre, grupo);
    const int fimTag = pos(fecha, grupo);
    const QString parada = maiusculasAscii(TAGparada.trimmed());
    const int q = parada.isEmpty() ? fimTag : pos(u'<' + parada + u'>', grupo);

    QString conteudo;
    bool ausente = false;
    if (!parada.isEmpty() && q > 0) {
        // With a stop tag the field must start before it.
        ausente = p > 0 ? q < p : (fimTag == 0 || fimTag > q);
    } else if (parada.isEmpty()) {
        // Here q is the end tag: one missing or lying before the start tag means no field.
        ausente = q < p;
    }
    if (!ausente) {
        // A start tag with attributes is passed over: the content starts
        // after the last ">" before the end tag.
        const int comeco = p > 0 ? p + static_cast<int>(abre.size()) : PosLast(QStringLiteral(">"), grupo.left(fimTag)) + 1;
        // With neither tag present fimTag is 0 and comeco 1, so the content stays empty.
        if (fimTag >= comeco)
            conteudo = Grupo.mid(comeco - 1, fimTag - comeco).trimmed();
    }

    switch (Tipo) {
    case T::tcStr:
        return TValorLido(DecodificarEntidadesXML(conteudo));
    // Returned as written, with its entities undecoded, unlike tcStr.
    case T::tcEsp:
        return TValorLido(conteudo);
    case T::tcInt:
    case T::tcInt64:
        return lerInteiro(conteudo, Tipo == T::tcInt64);
    case T::tcDe1:
    case T::tcDe2:
    case T::tcDe3:
    case T::tcDe4:
    case T::tcDe5:
    case T::tcDe6:
    case T::tcDe7:
    case T::tcDe8:
    case T::tcDe10:
        return lerDecimal(conteudo, CasasDecimais(Tipo), FloatIsIntString);
    case T::tcDat:
    case T::tcDatHor:
    case T::tcHor:
    case T::tcDatCFe:
    case T::tcHorCFe:
    case T::tcDatVcto:
    case T::tcDatHorCFe:
    case T::tcDatBol:
        // An optional date left out is a null date-time; only content that is present and
        // malformed throws.
        if (conteudo.isEmpty())
            return TValorLido(QDateTime());
        return lerDataHora(tag, conteudo, Tipo);
    // These codes are written but not read, and throw even when the field is absent.
    case T::tcBool:
    case T::tcStrOrig:
    case T::tcNumStr:
    case T::tcDatUSA:
    case T::tcBoolStr:
        break;
    }
    throw EFisException(QStringLiteral("Tag <%1> com conteúdo inválido. %2").arg(tag, conteudo));
}

QString TLeitor::rCampoCNPJCPF(const QString& TAGparada) const
{
    // CNPJ comes first and CPF is read only when it is absent or blank; the same stop tag limits
    // both.
    const QString cnpj = rCampo(TFisTipoCampo::tcStr, QStringLiteral("CNPJ"), TAGparada).AsString();
    if (!cnpj.trimmed().isEmpty())
        return cnpj;
    return rCampo(TFisTipoCampo::tcStr, QStringLiteral("CPF"), TAGparada).AsString();
}

QString TLeitor::rAtributo(const QString& Atributo, const QString& Tag) const
{
    const QString nome = Atributo.trimmed();
    if (nome.isEmpty())
        return {};
    // The name may be given with or without its "="; without it, "name=" is preferred and "name"
    // followed by a blank is the fallback.
    const auto achar = [&](qsizetype desde) -> qsizetype {
        if (nome.endsWith(u'='))
            return Grupo.indexOf(nome, desde);
        const qsizetype i = Grupo.indexOf(nome + u'=', desde);
        return i >= 0 ? i : Grupo.indexOf(nome + u' ', desde);
    };
    qsizetype i = achar(0);
    if (i < 0)
        return {};
    // Tag moves the search to its first occurrence when the attribute was found before it. A Tag
    // that is not in the group is ignored.
    if (!Tag.isEmpty()) {
        const qsizetype t = Grupo.indexOf(Tag);
        if (t >= 0 && i < t) {
            i = achar(t);
            if (i < 0)
                return {};
        }
    }
    const QString resto = Grupo.mid(i + nome.size()).trimmed();
    const qsizetype duplas = resto.indexOf(u'"');
    const qsizetype simples = resto.indexOf(u'\'');
    // The quote that comes first delimits the value, so the other kind may appear inside it: 'a"b'
    // gives a"b.
    const QChar aspa = (simples >= 0 && (duplas < 0 || simples < duplas)) ? QChar(u'\'') : QChar(u'"');
    const qsizetype abre = resto.indexOf(aspa);
    if (abre < 0)
        return {};
    const qsizetype fecha = resto.indexOf(aspa, abre + 1);
    if (fecha < 0)
        return {};
    QString valor = resto.mid(abre + 1, fecha - abre - 1);
    // Only leading blanks are dropped; trailing ones remain part of the value.
    while (!valor.isEmpty() && valor.front().isSpace())
        valor.remove(0, 1);
    return DecodificarEntidadesXML(valor);
}

void TLeitor::GroupStore()
{
    // Saves the current group so that fields can be read from others and then from this one again.
    // The levels used by rExtrai are not saved.
    pilha_.append(Grupo);
}

void TLeitor::GroupRestore(bool ARemoveLast)
{
    if (pilha_.isEmpty()) {
        // With nothing stored, the whole document becomes the current group.
        Grupo = Arquivo;
        return;
    }
    // Without removal the entry stays on the stack and can be restored repeatedly; each GroupStore
    // needs one removing restore to balance it.
    Grupo = ARemoveLast ? pilha_.takeLast() : pilha_.last();
}

}  // namespace fiscal::events
