/*
 * Parses numbers from text with std::from_chars, so the result never depends on the locale. The
 * QString overloads reject any non-ASCII character and pass Latin-1 bytes to the string_view
 * overloads. Those trim spaces, drop a leading '+', require a digit (or a point, for floats) after
 * an optional '-', and then require from_chars to consume every remaining character. StrToFloat
 * and StrToInt throw EConvertError with the text built by InvalidFloatMessage or
 * InvalidIntegerMessage through Format.
 */
#include "ConvertUtils.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QByteArray>
#include <charconv>

namespace {
// Only the space character is trimmed; tabs and line ends stay and make the number invalid.
std::string_view TrimBlanks(std::string_view aText)
{
    while (!aText.empty() && aText.front() == ' ') aText.remove_prefix(1);
    while (!aText.empty() && aText.back() == ' ') aText.remove_suffix(1);
    return aText;
}

// Drops a leading "+" that is followed by a digit or a point (from_chars knows only "-").
std::string_view DropPlus(std::string_view aText)
{
    // "+-5" and "++5" keep their '+', so the callers' first-character check rejects them; a lone
    // "+" is also kept and rejected; "+.5" becomes ".5".
    if (aText.size() > 1 && aText[0] == '+' && aText[1] != '-' && aText[1] != '+') aText.remove_prefix(1);
    return aText;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Only ASCII can make a number; anything else makes it invalid.
bool ToAscii(const QString& aText, QByteArray& aBytes)
{
    // Any code above 127, such as a non-breaking space or a full-width digit, makes the number
    // invalid rather than being converted to something else.
    for (QChar c : aText)
        if (c.unicode() > 127) return false;
    aBytes = aText.toLatin1();
    return true;
}
}  // namespace

bool TryStrToFloat(std::string_view aText, double& aValue)
{
    std::string_view t = DropPlus(TrimBlanks(aText));
    if (t.empty()) return false;
    // from_chars also reads "inf" and "nan"; a number starts with a digit or a point
    const size_t first = t[0] == '-' ? 1 : 0;
    // This rejects "-", "e5" and "inf"; "-.5" passes here, while "." passes but is then refused by
    // from_chars.
    if (first >= t.size() || !(IsDigit(t[first]) || t[first] == '.')) return false;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    // Trailing text such as "1.5x", or a blank inside "1 2", makes the whole text invalid.
    if (ptr != t.data() + t.size()) return false;
    if (ec == std::errc::result_out_of_range) {
        // underflow reads as zero, overflow is no number
        const size_t e = t.find_first_of("eE");
        // Only a negative exponent counts as underflow: "1e-400" gives 0 and "-1e-400" gives -0.0,
        // while "1e400" fails. An out-of-range value written without an exponent also fails.
        if (e == std::string_view::npos || e + 1 >= t.size() || t[e + 1] != '-') return false;
        value = t[0] == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc()) {
        return false;
    }
    // aValue is left unchanged on every failure.
    aValue = value;
    return true;
}

bool TryStrToFloat(const QString& aText, double& aValue)
{
    QByteArray bytes;
    return ToAscii(aText, bytes) && TryStrToFloat(std::string_view(bytes.constData(), bytes.size()), aValue);
}

double StrToFloat(const QString& aText)
{
    double value = 0;
    // The message quotes the caller's text as given, blanks included.
    if (!TryStrToFloat(aText, value)) throw EConvertError(InvalidFloatMessage(aText));
    return value;
}

bool TryStrToInt(std::string_view aText, int& aValue)
{
    std::string_view t = DropPlus(TrimBlanks(aText));
    if (t.empty()) return false;
    const size_t first = t[0] == '-' ? 1 : 0;
    // "2147483648" fails as out of range, and "1.0" fails because from_chars stops at the point.
    if (first >= t.size() || !IsDigit(t[first])) return false;
    int value = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value, 10);
    if (ec != std::errc() || ptr != t.data() + t.size()) return false;
    aValue = value;
    return true;
}

bool TryStrToInt(const QString& aText, int& aValue)
{
    QByteArray bytes;
    return ToAscii(aText, bytes) && TryStrToInt(std::string_view(bytes.constData(), bytes.size()), aValue);
}

int StrToInt(const QString& aText)
{
    int value = 0;
    if (!TryStrToInt(aText, value)) throw EConvertError(InvalidIntegerMessage(aText));
    return value;
}

QString InvalidFloatMessage(const QString& aText)
{
    return Format("'%s' is not a valid floating point value", {aText});
}

QString InvalidIntegerMessage(const QString& aText)
{
    return Format("'%s' is not a valid integer value", {aText});
}
