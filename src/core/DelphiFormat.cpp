/*
 * Turns numbers into text without the locale and implements a printf-like Format.
 * SignificantDigits rounds with to_chars in scientific form and splits the result into sign, digit
 * string and exponent; ExponentText and FloatToStrGeneral build their text from those parts.
 * FloatToStrFixed uses to_chars in fixed form, and GroupThousands adds commas to its output.
 * Format walks the format string once: it copies literal runs, parses each specifier, takes
 * arguments in order or from an index, and pads to the width. Every mismatch throws EConvertError.
 */
#include "DelphiFormat.h"

#include "Exceptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

struct TDecimalDigits {
    bool Negative = false;
    std::string Digits;  // significant digits, no leading zeros (except for zero itself)
    int Exponent = 0;    // value = 0.d1d2d3... * 10^(Exponent + 1), i.e. d1 stands at 10^Exponent
};

// Rounds aValue to aPrecision significant digits, locale independent.
TDecimalDigits SignificantDigits(double aValue, int aPrecision)
{
    TDecimalDigits r;
    char buf[64];
    // Example: 1234.5 with precision 3 prints "1.23e+03", giving Digits "123" and Exponent 3.
    // Sizing the buffer one short leaves room for the terminator, and 64 bytes hold the longest
    // result at the clamped precision of 18.
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, aValue, std::chars_format::scientific, aPrecision - 1);
    *res.ptr = '\0';
    const char* p = buf;
    if (*p == '-') {
        r.Negative = true;
        ++p;
    }
    // The loop depends on an 'e' being present, which holds because both callers reject non-finite
    // values first.
    for (; *p != 'e'; ++p)
        if (*p != '.') r.Digits += *p;
    r.Exponent = std::atoi(p + 1);
    return r;
}

QString NonFinite(double aValue)
{
    if (std::isnan(aValue)) return QStringLiteral("NAN");
    return aValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString ExponentText(double aValue, int aPrecision)
{
    if (!std::isfinite(aValue)) return NonFinite(aValue);
    if (aPrecision < 1) aPrecision = 1;
    if (aPrecision > 18) aPrecision = 18;
    TDecimalDigits d = SignificantDigits(aValue, aPrecision);
    int exp = d.Exponent;
    // Zero always prints exponent 0. Digits are not trimmed, so 0 at precision 3 is "0.00E+000"
    // and 1.5 is "1.50E+000".
    if (aValue == 0.0) exp = 0;
    QString r;
    if (d.Negative) r += QLatin1Char('-');
    r += QLatin1Char(d.Digits[0]);
    if (d.Digits.size() > 1) {
        r += QLatin1Char('.');
        r += QLatin1String(d.Digits.data() + 1, static_cast<qsizetype>(d.Digits.size() - 1));
    }
    r += QLatin1Char('E');
    r += exp < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // The exponent is padded to three digits: -5 becomes "005", while 308 stays "308".
    r += QString::number(std::abs(exp)).rightJustified(3, QLatin1Char('0'));
    return r;
}

QString GroupThousands(const QString& aFixed)
{
    qsizetype start = aFixed.startsWith(QLatin1Char('-')) ? 1 : 0;
    qsizetype dot = aFixed.indexOf(QLatin1Char('.'));
    if (dot < 0) dot = aFixed.size();
    QString r = aFixed;
    // Commas are inserted from the right, so earlier positions never move. Example "-1234567.89":
    // dot 8, insertions at 5 and 2 give "-1,234,567.89", and the loop stops at i = -1 because i
    // must stay past the sign.
    for (qsizetype i = dot - 3; i > start; i -= 3) r.insert(i, QLatin1Char(','));
    return r;
}

[[noreturn]] void Invalid(const QString& aFormat)
{
    // The message quotes the whole format string, not only the failing specifier.
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(aFormat));
}

}  // namespace

QString FloatToStrFixed(double aValue, int aDecimals)
{
    if (!std::isfinite(aValue)) return NonFinite(aValue);
    if (aDecimals < 0) aDecimals = 0;
    if (aDecimals > 18) aDecimals = 18;
    // The largest double in fixed form has 309 integer digits, plus sign, point and at most 18
    // decimals, which fits in 400 bytes.
    char buf[400];
    auto res = std::to_chars(buf, buf + sizeof buf, aValue, std::chars_format::fixed, aDecimals);
    QString r = QString::fromLatin1(buf, res.ptr - buf);
    // "-0.00" reads as zero
    bool allZero = true;
    for (QChar c : r)
        if (c.isDigit() && c != QLatin1Char('0')) allZero = false;
    if (allZero && r.startsWith(QLatin1Char('-'))) r.remove(0, 1);
    return r;
}

QString FloatToStrGeneral(double aValue, int aPrecision)
{
    if (!std::isfinite(aValue)) return NonFinite(aValue);
    if (aValue == 0.0) return QStringLiteral("0");
    if (aPrecision < 1) aPrecision = 1;
    if (aPrecision > 18) aPrecision = 18;
    TDecimalDigits d = SignificantDigits(aValue, aPrecision);
    while (d.Digits.size() > 1 && d.Digits.back() == '0') d.Digits.pop_back();
    const int n = static_cast<int>(d.Digits.size());
    const int e = d.Exponent;
    QString r;
    if (d.Negative) r += QLatin1Char('-');
    // The exponent comes from the rounded digits, so 9.999 at precision 3 already has e = 1.
    // Worked cases: 0.00012345 has e = -4 and prints "0.00012345"; 1500 has n = 2, e = 3 and
    // prints "1500"; 12.5 prints "12.5"; 5E-5 has e = -5 and 1E20 has e = 20, so both use the
    // exponent form.
    if (e >= -4 && e < aPrecision) {
        if (e < 0) {
            r += QStringLiteral("0.");
            r += QString(-e - 1, QLatin1Char('0'));
            r += QLatin1String(d.Digits.data(), n);
        } else if (n <= e + 1) {
            r += QLatin1String(d.Digits.data(), n);
            r += QString(e + 1 - n, QLatin1Char('0'));
        } else {
            r += QLatin1String(d.Digits.data(), e + 1);
            r += QLatin1Char('.');
            r += QLatin1String(d.Digits.data() + e + 1, n - e - 1);
        }
    } else {
        r += QLatin1Char(d.Digits[0]);
        if (n > 1) {
            r += QLatin1Char('.');
            r += QLatin1String(d.Digits.data() + 1, n - 1);
        }
        r += QLatin1Char('E');
        if (e < 0) r += QLatin1Char('-');
        r += QString::number(std::abs(e));
    }
    return r;
}

QString Format(const QString& aFormat, std::initializer_list<TFormatArg> aArgs)
{
    const TFormatArg* const args = aArgs.begin();
    QString out;
    out.reserve(aFormat.size() + 16);
    // This is the next argument to consume; an index specifier resets it, so later unindexed
    // specifiers continue from that point.
    size_t argIndex = 0;
    const qsizetype len = aFormat.size();
    qsizetype i = 0;

    auto nextArg = [&]() -> const TFormatArg& {
        if (argIndex >= aArgs.size())
            throw EConvertError(QStringLiteral("No argument for format '%1'").arg(aFormat));
        return args[argIndex++];
    };
    // Reads a number or "*" (taken from the arguments); -1 when absent.
    auto readNumber = [&]() -> int {
        // A "*" consumes the next argument, which must be an integer.
        if (i < len && aFormat[i] == QLatin1Char('*')) {
            ++i;
            const TFormatArg& a = nextArg();
            if (a.ArgKind() != TFormatArg::Kind::Integer) Invalid(aFormat);
            return static_cast<int>(a.Int());
        }
        if (i >= len || !aFormat[i].isDigit()) return -1;
        int v = 0;
        while (i < len && aFormat[i].isDigit()) v = v * 10 + aFormat[i++].digitValue();
        return v;
    };

    while (i < len) {
        QChar c = aFormat[i];
        if (c != QLatin1Char('%')) {
            qsizetype next = aFormat.indexOf(QLatin1Char('%'), i);
            if (next < 0) next = len;
            out += QStringView(aFormat).mid(i, next - i);
            i = next;
            continue;
        }
        ++i;
        // A lone '%' at the end of the format string is invalid.
        if (i >= len) Invalid(aFormat);
        if (aFormat[i] == QLatin1Char('%')) {
            out += QLatin1Char('%');
            ++i;
            continue;
        }
        int first = readNumber();
        // The first number is an index only when a ':' follows; otherwise it is the width.
        // Example: "%s %0:s" prints the first argument twice.
        if (i < len && aFormat[i] == QLatin1Char(':')) {
            ++i;
            if (first < 0) Invalid(aFormat);
            argIndex = static_cast<size_t>(first);
            first = -1;
        }
        bool leftAlign = false;
        // A '-' is accepted only before the width, so "%-5d" and "%0:-5d" are valid but "%5-d" is
        // not, because its '-' is then read as the type.
        if (first < 0 && i < len && aFormat[i] == QLatin1Char('-')) {
            leftAlign = true;
            ++i;
        }
        int width = first >= 0 ? first : readNumber();
        int precision = -1;
        if (i < len && aFormat[i] == QLatin1Char('.')) {
            ++i;
            precision = readNumber();
            // A '.' with no number means precision 0, so "%.f" prints no decimals.
            if (precision < 0) precision = 0;
        }
        if (i >= len) Invalid(aFormat);
        // The type letter is case-insensitive; a non-Latin-1 letter converts to 0 and falls to the
        // default branch.
        const QChar type = aFormat[i++].toLower();
        // The value is taken after any "*" arguments, so "%*d" consumes the width first and then
        // the number.
        const TFormatArg& a = nextArg();
        QString text;
        switch (type.toLatin1()) {
        case 'd':
        case 'u':
        case 'x': {
            if (a.ArgKind() != TFormatArg::Kind::Integer) Invalid(aFormat);
            int64_t v = a.Int();
            // %u reads the low 32 bits as unsigned: -1 prints 4294967295.
            if (type == QLatin1Char('u')) v = static_cast<int64_t>(static_cast<uint32_t>(v));
            bool neg = v < 0 && type != QLatin1Char('x');
            uint64_t mag = neg ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
            // %x of a negative value in the 32-bit range prints its 32-bit two's complement (-1
            // gives FFFFFFFF); smaller values print all 64 bits.
            if (type == QLatin1Char('x') && v < 0 && v >= INT32_MIN) mag = static_cast<uint32_t>(v);
            QString digits = QString::number(mag, type == QLatin1Char('x') ? 16 : 10).toUpper();
            // Zeros pad only the digits, and the sign goes in front: "%.4d" of -42 gives "-0042".
            if (precision > digits.size()) digits = digits.rightJustified(precision, QLatin1Char('0'));
            text = neg ? QLatin1Char('-') + digits : digits;
            break;
        }
        case 'e':
        case 'f':
        case 'g':
        case 'n': {
            if (a.ArgKind() == TFormatArg::Kind::Text) Invalid(aFormat);
            // An integer argument is accepted for the float types and converted to double.
            double v = a.ArgKind() == TFormatArg::Kind::Float ? a.Float() : static_cast<double>(a.Int());
            if (type == QLatin1Char('e'))
                text = ExponentText(v, precision < 0 ? 15 : precision);
            else if (type == QLatin1Char('g'))
                text = FloatToStrGeneral(v, precision < 0 ? 15 : precision);
            else if (type == QLatin1Char('f'))
                text = FloatToStrFixed(v, precision < 0 ? 2 : precision);
            else
                text = std::isfinite(v) ? GroupThousands(FloatToStrFixed(v, precision < 0 ? 2 : precision)) : NonFinite(v);
            break;
        }
        case 's': {
            if (a.ArgKind() != TFormatArg::Kind::Text) Invalid(aFormat);
            text = precision >= 0 ? a.Text().left(precision) : a.Text();
            break;
        }
        default:
            Invalid(aFormat);
        }
        // Width only adds spaces and never cuts a longer text.
        if (width > text.size())
            text = leftAlign ? text.leftJustified(width, QLatin1Char(' ')) : text.rightJustified(width, QLatin1Char(' '));
        out += text;
    }
    return out;
}
