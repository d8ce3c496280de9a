/*
 * Turns Currency amounts and dates into text by pattern strings, with Portuguese month and day
 * names. A number pattern is cut into sections, the one that fits the value's sign is parsed into
 * tokens, and render lays the rounded digits over them. Dates go through one scanner,
 * FormatDateTime, which reads the format code by code and calls itself for the compound codes. The
 * program's separators are process-wide state, read by the two-argument FormatCurr; the date code
 * does not use them.
 */
#include "utils/sys_format.h"

#include <array>
#include <cstdint>

namespace fiscal::core {
namespace {

Separators g_separators;

const std::array<const char16_t*, 12> kLongMonths = {
    u"janeiro", u"fevereiro", u"março", u"abril", u"maio", u"junho",
    u"julho", u"agosto", u"setembro", u"outubro", u"novembro", u"dezembro"};
const std::array<const char16_t*, 12> kShortMonths = {
    u"jan", u"fev", u"mar", u"abr", u"mai", u"jun", u"jul", u"ago", u"set", u"out", u"nov", u"dez"};
const std::array<const char16_t*, 12> kMonthCaptions = {
    u"Janeiro", u"Fevereiro", u"Março", u"Abril", u"Maio", u"Junho",
    u"Julho", u"Agosto", u"Setembro", u"Outubro", u"Novembro", u"Dezembro"};
// Monday first, as QDate::dayOfWeek counts.
const std::array<const char16_t*, 7> kLongDays = {
    u"segunda-feira", u"terça-feira", u"quarta-feira", u"quinta-feira", u"sexta-feira",
    u"sábado", u"domingo"};
const std::array<const char16_t*, 7> kShortDays = {u"seg", u"ter", u"qua", u"qui", u"sex",
                                                  u"sáb", u"dom"};

// ---- number patterns ----

struct Token {
    enum Kind { Literal, IntDigit, Point, FracDigit } kind;
    bool zero = false;  // "0" rather than "#"
    QString text;
};

// One parsed section: its tokens in written order, and the counts render needs before it writes
// the first digit. "#,##0.00" gives intDigits 4, minInt 1, decimals 2, minFrac 2 and thousands
// set.
struct Section {
    std::vector<Token> tokens;
    bool thousands = false;
    int intDigits = 0;
    int minInt = 0;   // digits always written before the point
    int decimals = 0;
    int minFrac = 0;  // decimals always written
};

// Cuts at semicolons outside quotes and leaves the quotes in, because parseSection needs them to
// tell literals from placeholders. "0;;'a;b'" gives "0", an empty section and "'a;b'"; an empty
// format still gives one empty section.
QStringList splitSections(const QString& format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar ch : format) {
        if (!quote.isNull()) {
            cur += ch;
            if (ch == quote) quote = QChar();
            continue;
        }
        if (ch == u'\'' || ch == u'"') { quote = ch; cur += ch; continue; }
        if (ch == u';') { out << cur; cur.clear(); continue; }
        cur += ch;
    }
    out << cur;
    return out;
}

Section parseSection(const QString& s)
{
    Section sec;
    bool afterPoint = false;
    int firstZero = -1;
    int lastZero = -1;
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch == u'\'' || ch == u'"') {
            // An unclosed quote makes the rest of the section literal text, as a length of -1
            // reads to the end.
            const int end = s.indexOf(ch, i + 1);
            const QString lit = s.mid(i + 1, end < 0 ? -1 : end - i - 1);
            sec.tokens.push_back({Token::Literal, false, lit});
            i = end < 0 ? s.size() : end;
            continue;
        }
        if (ch == u'0' || ch == u'#') {
            const bool zero = ch == u'0';
            if (afterPoint) {
                if (zero) lastZero = sec.decimals;
                ++sec.decimals;
                sec.tokens.push_back({Token::FracDigit, zero, {}});
            } else {
                if (zero && firstZero < 0) firstZero = sec.intDigits;
                ++sec.intDigits;
                sec.tokens.push_back({Token::IntDigit, zero, {}});
            }
            continue;
        }
        if (ch == u'.') {
            if (!afterPoint) {
                afterPoint = true;
                sec.tokens.push_back({Token::Point, false, {}});
            }
            continue;
        }
        // A comma writes nothing where it stands but turns grouping on for the whole section, so
        // "#,##0" and "###0," give the same text.
        if (ch == u',') { sec.thousands = true; continue; }
        sec.tokens.push_back({Token::Literal, false, QString(ch)});
    }
    // Before the point the first zero forces all places to its right: "0##" has firstZero 0 of 3
    // digits, so minInt is 3. After the point the last zero counts: "0.0#0" always writes 3
    // decimals, "0.0#" at least 1.
    sec.minInt = firstZero < 0 ? 0 : sec.intDigits - firstZero;
    sec.minFrac = lastZero + 1;
    return sec;
}

std::int64_t pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// Digits of |value| rounded to the section's decimals.
void splitDigits(Currency value, int decimals, QString& intPart, QString& fracPart)
{
    // No more than kScale decimals are asked of Currency; the further places of a longer pattern
    // are filled with zeros below.
    const int d = decimals > Currency::kScale ? Currency::kScale : decimals;
    std::int64_t v = value.scaled(d);
    // Negated in unsigned arithmetic, because the lowest 64-bit value has no positive counterpart
    // in the signed type.
    const std::uint64_t a = v < 0 ? 0ULL - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    const std::uint64_t f = static_cast<std::uint64_t>(pow10(d));
    intPart = QString::number(a / f);
    // The padding restores zeros that the remainder loses: with d = 2, 1205 splits into "12" and
    // "05".
    fracPart = d > 0 ? QString::number(a % f).rightJustified(d, u'0') : QString();
    fracPart += QString(decimals - d, u'0');
}

// Tests the same scaled number that splitDigits prints from, so FormatCurr chooses section and
// sign by the digits that will be seen, not by the stored amount.
bool roundsToZero(Currency value, int decimals)
{
    const int d = decimals > Currency::kScale ? Currency::kScale : decimals;
    return value.scaled(d) == 0;
}

QString render(const Section& sec, Currency value, Separators seps)
{
    QString intPart, frac;
    splitDigits(value, sec.decimals, intPart, frac);
    // A lone zero before the point needs a "0" in the pattern: with a comma as decimal mark, 0.5
    // is ",50" under "#.00" and "0,50" under "0.00".
    if (intPart == u"0" && sec.minInt == 0) intPart.clear();
    if (intPart.size() < sec.minInt) intPart = intPart.rightJustified(sec.minInt, u'0');
    while (frac.size() > sec.minFrac && frac.endsWith(u'0')) frac.chop(1);

    QString out;
    const int n = intPart.size();
    auto emitDigit = [&](int p) {
        out += intPart[p];
        // left counts the integer digits still to come, so 1234567 gets its marks at left 6 and
        // left 3. Zeros added for minInt are grouped like other digits.
        const int left = n - 1 - p;
        if (sec.thousands && left > 0 && left % 3 == 0 && !seps.thousand.isNull()) out += seps.thousand;
    };
    bool intWritten = false;
    auto writeAllInt = [&]() {
        if (intWritten) return;
        intWritten = true;
        for (int p = 0; p < n; ++p) emitDigit(p);
    };
    int intIndex = 0;
    int fracIndex = 0;
    for (const Token& t : sec.tokens) {
        switch (t.kind) {
        case Token::Literal: out += t.text; break;
        case Token::IntDigit: {
            // The first placeholder also takes the digits that have none.
            const int firstDigit = n - sec.intDigits;
            // 123 under "0-0" has n = 3 and two placeholders, so firstDigit is 1: the "1" goes out
            // here, and the result is "12-3".
            if (intIndex == 0)
                for (int p = 0; p < firstDigit; ++p) emitDigit(p);
            // With fewer digits than placeholders firstDigit is negative and the leading ones
            // write nothing: 7 under "###" gives p = -2, -1 and 0.
            const int p = firstDigit + intIndex;
            if (p >= 0 && p < n) emitDigit(p);
            ++intIndex;
            intWritten = intIndex == sec.intDigits;
            break;
        }
        case Token::Point:
            // Without integer placeholders the integer part must still come before the mark: 12.5
            // under ".00" gives "12,50".
            if (sec.intDigits == 0) writeAllInt();
            // frac has lost its optional zeros by now, so 3 under "0.##" ends as "3", with no mark
            // left hanging.
            if (!frac.isEmpty()) out += seps.decimal;
            break;
        case Token::FracDigit:
            if (fracIndex < frac.size()) out += frac[fracIndex];
            ++fracIndex;
            break;
        }
    }
    // A section with neither integer placeholder nor point gets the number in front, ungrouped: 7
    // under "' un'" reads "7 un". For zero intPart is empty here, so a zero section made of plain
    // text prints just that text.
    if (sec.intDigits == 0 && !intWritten) out = intPart + out;
    return out;
}

}  // namespace

Separators programSeparators() { return g_separators; }
void setProgramSeparators(Separators separators) { g_separators = separators; }

QString FormatCurr(const QString& format, Currency value) { return FormatCurr(format, value, g_separators); }

QString FormatCurr(const QString& format, Currency value, Separators seps)
{
    if (format.isEmpty()) {
        // No pattern: the shortest text of the value.
        QString s = value.toString(Currency::kScale);
        while (s.endsWith(u'0')) s.chop(1);
        // The zeros went first and stopped at the point, which protects those of the integer part:
        // "10.00" becomes "10." and then "10".
        if (s.endsWith(u'.')) s.chop(1);
        return s.replace(u'.', seps.decimal);
    }
    const QStringList sections = splitSections(format);
    const Section first = parseSection(sections.value(0));
    // An empty section counts as absent: under "0.00;;-" the value -1.5 falls back to the first
    // section and gets a minus.
    const bool hasNeg = sections.size() > 1 && !sections[1].isEmpty();
    const bool hasZero = sections.size() > 2 && !sections[2].isEmpty();

    Section chosen = first;
    bool useNegSection = false;
    if (value.isNegative() && hasNeg) {
        chosen = parseSection(sections[1]);
        useNegSection = true;
    }
    // Zero is judged after rounding to the chosen section's decimals, so -0.004 under "0.00"
    // prints "0,00" without a minus.
    if (roundsToZero(value, chosen.decimals)) {
        if (hasZero) chosen = parseSection(sections[2]);
        else if (useNegSection) chosen = first;
        // Renders a true zero instead of value, because the section now chosen may have more
        // decimals than the one tested and would show the remainder.
        return render(chosen, Currency(), seps);
    }
    const QString body = render(chosen, value, seps);
    // A negative section brings its own marks: "0.00;(0.00)" turns -1.5 into "(1,50)". The minus
    // is added when the first section serves a negative amount.
    return value.isNegative() && !useNegSection ? u'-' + body : body;
}

// Months count from 1; a number out of range, such as the 0 of an invalid date, gives an empty
// string.
QString LongMonthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf16(kLongMonths[month - 1]) : QString();
}
QString ShortMonthName(int month)
{
    return month >= 1 && month <= 12 ? QString::fromUtf16(kShortMonths[month - 1]) : QString();
}
QString LongDayName(int dayOfWeek)
{
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf16(kLongDays[dayOfWeek - 1]) : QString();
}
QString ShortDayName(int dayOfWeek)
{
    return dayOfWeek >= 1 && dayOfWeek <= 7 ? QString::fromUtf16(kShortDays[dayOfWeek - 1]) : QString();
}
QStringList MonthCaptions()
{
    QStringList out;
    for (auto m : kMonthCaptions) out << QString::fromUtf16(m);
    return out;
}

namespace {

QString two(int v) { return QString::number(v).rightJustified(2, u'0'); }

// The hour's form must be known before the scan, since "hh" usually stands ahead of the marker.
// Quoted text is skipped, so a quoted "am/pm" does not switch to twelve hours.
bool hasAmPm(const QString& format)
{
    QChar quote;
    for (int i = 0; i < format.size(); ++i) {
        const QChar ch = format[i];
        if (!quote.isNull()) { if (ch == quote) quote = QChar(); continue; }
        if (ch == u'\'' || ch == u'"') { quote = ch; continue; }
        if (ch.toLower() == u'a') {
            const QString rest = format.mid(i).toLower();
            if (rest.startsWith(u"am/pm") || rest.startsWith(u"a/p") || rest.startsWith(u"ampm")) return true;
        }
    }
    return false;
}

}  // namespace

QString FormatDateTime(const QString& format, const QDateTime& value)
{
    const QDate date = value.date();
    // The parts of an invalid time would read -1; midnight gives zeros and lets the "c" code leave
    // the time out.
    const QTime time = value.time().isValid() ? value.time() : QTime(0, 0);
    const bool twelve = hasAmPm(format);
    // Hours 0 and 12 both read 12, while 13 reads 1.
    const int hour12 = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    const int hour = twelve ? hour12 : time.hour();

    QString out;
    QChar last;  // last letter token, for "m" after an hour
    int i = 0;
    // Takes up to max repeats of a letter in either case and returns how many. A longer run starts
    // a new code: "yyyyyy" is read as four and then two.
    auto run = [&](QChar c, int max) {
        int n = 0;
        while (i < format.size() && format[i].toLower() == c && n < max) { ++i; ++n; }
        return n;
    };
    while (i < format.size()) {
        const QChar raw = format[i];
        const QChar ch = raw.toLower();
        if (raw == u'\'' || raw == u'"') {
            // Quoted text leaves last alone, so in "hh'h'mm" the "mm" still means minutes. An
            // unclosed quote takes the rest of the format.
            const int end = format.indexOf(raw, i + 1);
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (ch == u'c') {
            ++i;
            out += FormatDateTime(QStringLiteral("ddddd"), value);
            // Exact midnight counts as no time, so such a value prints as "05/03/2024" alone.
            if (time != QTime(0, 0)) out += u' ' + FormatDateTime(QStringLiteral("tt"), value);
            last = u'c';
            continue;
        }
        if (ch == u'd') {
            const int n = run(u'd', 6);
            switch (n) {
            case 1: out += QString::number(date.day()); break;
            case 2: out += two(date.day()); break;
            case 3: out += ShortDayName(date.dayOfWeek()); break;
            case 4: out += LongDayName(date.dayOfWeek()); break;
            case 5: out += two(date.day()) + u'/' + two(date.month()) + u'/' + QString::number(date.year()).rightJustified(4, u'0'); break;
            default: out += FormatDateTime(QStringLiteral("dddd, d 'de' mmmm 'de' yyyy"), value); break;
            }
            last = u'd';
            continue;
        }
        if (ch == u'm') {
            const int n = run(u'm', 4);
            // One or two letters mean minutes right after an hour code: "hh:mm" gives minutes,
            // "dd/mm" the month, and "hh:nn mm" the month again because "n" came between.
            if (n <= 2 && last == u'h') out += n == 1 ? QString::number(time.minute()) : two(time.minute());
            else if (n == 1) out += QString::number(date.month());
            else if (n == 2) out += two(date.month());
            else if (n == 3) out += ShortMonthName(date.month());
            else out += LongMonthName(date.month());
            last = u'm';
            continue;
        }
        if (ch == u'y') {
            const int n = run(u'y', 4);
            out += n <= 2 ? two(date.year() % 100) : QString::number(date.year()).rightJustified(4, u'0');
            last = u'y';
            continue;
        }
        if (ch == u'h') {
            const int n = run(u'h', 2);
            out += n == 1 ? QString::number(hour) : two(hour);
            last = u'h';
            continue;
        }
        if (ch == u'n') {
            const int n = run(u'n', 2);
            out += n == 1 ? QString::number(time.minute()) : two(time.minute());
            last = u'n';
            continue;
        }
        if (ch == u's') {
            const int n = run(u's', 2);
            out += n == 1 ? QString::number(time.second()) : two(time.second());
            last = u's';
            continue;
        }
        if (ch == u'z') {
            const int n = run(u'z', 3);
            out += n < 3 ? QString::number(time.msec()) : QString::number(time.msec()).rightJustified(3, u'0');
            last = u'z';
            continue;
        }
        if (ch == u't') {
            const int n = run(u't', 2);
            // The inner format has no marker, so these hours run from 00 to 23 even when the outer
            // format has "am/pm".
            out += FormatDateTime(n == 1 ? QStringLiteral("hh:nn") : QStringLiteral("hh:nn:ss"),
                                  QDateTime(date, time));
            last = u't';
            continue;
        }
        if (ch == u'a') {
            const QString rest = format.mid(i);
            const QString lower = rest.toLower();
            const bool pm = time.hour() >= 12;
            if (lower.startsWith(u"am/pm")) {
                // Cut from the format itself to keep its letter case: in the afternoon "AM/PM"
                // writes "PM" and "am/pm" writes "pm".
                const QString word = pm ? rest.mid(3, 2) : rest.left(2);
                out += word;
                i += 5;
            } else if (lower.startsWith(u"a/p")) {
                out += pm ? rest[2] : rest[0];
                i += 3;
            } else if (lower.startsWith(u"ampm")) {
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
                i += 4;
            } else {
                out += raw;
                ++i;
            }
            last = u'a';
            continue;
        }
        // "/" and ":" are the program's own date and time separators.
        out += raw;
        ++i;
    }
    return out;
}

// Supplies midnight, so time codes print zeros and "c" gives the date alone.
QString FormatDate(const QString& format, const QDate& value)
{
    return FormatDateTime(format, QDateTime(value, QTime(0, 0)));
}

// The afternoon of 5 March 2024 at 14:07:09 reads "ter, 05 de mar de 2024 às 14:07:09"; the
// connecting words are quoted so that their letters are not taken as codes.
QString LongDateTimeText(const QDateTime& value)
{
    // Without "am/pm" the hours run from 00 to 23: the English "pm" of the
    // 12-hour form read wrong beside the Portuguese day and month.
    return FormatDateTime(QStringLiteral("ddd, dd 'de' mmm 'de' yyyy 'às' hh:nn:ss"), value);
}

}  // namespace fiscal::core
