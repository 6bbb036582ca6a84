/*
 * Converts text to and from 8-bit Windows-1252 bytes, one byte per UTF-16 unit. ToAnsiChar maps a
 * single unit: units below 0x80 and from 0xA0 to 0xFF keep their value, units found in the
 * 32-entry table become bytes 0x80..0x9F, and all others become '?'. ToAnsiInto fills a buffer
 * that the caller has already sized, which lets ToAnsi and AnsiLinesCRLF allocate once. FromAnsi
 * reads bytes back through the same table.
 */
#include "AnsiText.h"

#include <QStringList>

namespace {
// Unicode of the bytes 0x80..0x9F; 0 where Windows-1252 assigns nothing.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Each half of a surrogate pair is above 0xFF and absent from the table, so a pair becomes two '?'
// bytes.
char ToAnsiChar(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == c) return static_cast<char>(0x80 + i);
    return '?';
}

char* ToAnsiInto(QStringView aText, char* aOut)
{
    // nearly every text is ASCII: a plain copy that can be vectorised, the table only when needed
    const char16_t* in = aText.utf16();
    const qsizetype size = aText.size();
    char16_t all = 0;
    for (qsizetype i = 0; i < size; ++i) {
        all |= in[i];
        aOut[i] = static_cast<char>(in[i]);
    }
    if (all >= 0x80)
        for (qsizetype i = 0; i < size; ++i) aOut[i] = ToAnsiChar(in[i]);
    // The end pointer is returned so that callers can write several texts back to back into one
    // buffer.
    return aOut + size;
}
}  // namespace

QByteArray ToAnsi(QStringView aText)
{
    QByteArray r(aText.size(), Qt::Uninitialized);
    ToAnsiInto(aText, r.data());
    return r;
}

// A literal '?' in the text is not reported, because it converts to itself; only characters that
// would become '?' count.
qsizetype FirstNonAnsiCharacter(QStringView aText)
{
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const char16_t c = aText[i].unicode();
        if (c != '?' && ToAnsiChar(c) == '?') return i;
    }
    return -1;
}

QString UnicodeName(QStringView aText, qsizetype aIndex)
{
    // aIndex must be a valid index. A lone surrogate is named by its own unit; padding to 4 digits
    // gives "U+0263", and a pair gives its full code, e.g. "U+1F600".
    char32_t code = aText[aIndex].unicode();
    if (aText[aIndex].isHighSurrogate() && aIndex + 1 < aText.size() && aText[aIndex + 1].isLowSurrogate())
        code = QChar::surrogateToUcs4(aText[aIndex], aText[aIndex + 1]);
    return QStringLiteral("U+%1").arg(static_cast<uint>(code), 4, 16, QLatin1Char('0')).toUpper();
}

QString FromAnsi(const char* aData, qsizetype aSize)
{
    QString r(aSize, Qt::Uninitialized);
    QChar* out = r.data();
    for (qsizetype i = 0; i < aSize; ++i) {
        unsigned char b = static_cast<unsigned char>(aData[i]);
        char16_t u = b;
        // A byte in 0x80..0x9F that has no table entry is kept as the code point of the same
        // value.
        if (b >= 0x80 && b < 0xA0) u = kHigh[b - 0x80] ? kHigh[b - 0x80] : b;
        out[i] = QChar(u);
    }
    return r;
}

QByteArray AnsiLinesCRLF(const QStringList& aLines)
{
    // one buffer for the whole file: an input file has hundreds of lines
    qsizetype size = 0;
    // Two extra bytes per line for CR LF; this is exact because ToAnsiInto writes exactly
    // line.size() bytes. An empty list gives an empty array.
    for (const QString& line : aLines) size += line.size() + 2;
    QByteArray r(size, Qt::Uninitialized);
    char* out = r.data();
    for (const QString& line : aLines) {
        out = ToAnsiInto(line, out);
        *out++ = '\r';
        *out++ = '\n';
    }
    return r;
}
