#include "TFileReader.h"

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QFile>
#include <cstring>
#include <vector>

namespace {
const char* const kClass = "TFileReader";

// Reads the bytes; false when the file does not exist and need not.
bool ReadBytes(const QString& aFileName, bool aMustExist, const char* aMethod, QByteArray& aBytes)
{
    if (aFileName.isEmpty()) throw EInOutError(Format("%s.%s : empty file name.", {kClass, aMethod}));
    QFile f(aFileName);
    if (!f.exists()) {
        if (aMustExist) throw EInOutError(Format("%s.%s : File \"%s\" does not exist", {kClass, aMethod, aFileName}));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(Format("%s.%s : Cannot open file \"%s\" (SystemText=\"%s\")", {kClass, aMethod, aFileName, f.errorString()}));
    aBytes = f.readAll();
    return true;
}

QString EnsureLineBreak(QString aText)
{
    if (!aText.isEmpty() && !aText.endsWith(QStringLiteral("\r\n"))) aText += QStringLiteral("\r\n");
    return aText;
}
}  // namespace

QStringList TFileReader::SplitLines(const QString& aText)
{
    QStringList lines;
    QString current;
    for (QChar c : aText) {
        if (c == QLatin1Char('\r')) {
            lines.append(current);
            current.clear();
        } else if (c != QLatin1Char('\n')) {
            current += c;
        }
    }
    return lines;
}

QString TFileReader::ReadFileAsString(const QString& aFileName, bool aMustExist, bool aEnsureLineBreak)
{
    QByteArray bytes;
    if (!ReadBytes(aFileName, aMustExist, "ReadFileAsString", bytes)) return QString();
    QString text = FromAnsi(bytes);
    return aEnsureLineBreak ? EnsureLineBreak(text) : text;
}

QStringList TFileReader::ReadFileAsArray(const QString& aFileName, bool aMustExist)
{
    QByteArray bytes;
    if (!ReadBytes(aFileName, aMustExist, "ReadFileAsArray", bytes)) return {};
    return SplitLines(EnsureLineBreak(FromAnsi(bytes)));
}

namespace {
void CheckTableArguments(int aSkipCount, int aColCount, const QString& aSeparator, const char* aMethod)
{
    if (aSkipCount < 0) throw Exception(Format("%s.%s : SkipCount must be >= 0 (%d).", {kClass, aMethod, aSkipCount}));
    if (aColCount < 1) throw Exception(Format("%s.%s : ColCount must be >= 1 (%d).", {kClass, aMethod, aColCount}));
    if (aSeparator.size() != 1)
        throw Exception(Format("%s.%s : Separator (%s) must be exactly 1 character.", {kClass, aMethod, aSeparator}));
}

// The bytes that FromAnsi turns into the characters QString::trimmed removes.
bool IsAnsiSpace(unsigned char c)
{
    return c == ' ' || (c >= 9 && c <= 13) || c == 0xA0;
}
}  // namespace

QByteArray TFileReader::ReadFileAsBytes(const QString& aFileName, bool aMustExist)
{
    QByteArray bytes;
    ReadBytes(aFileName, aMustExist, "ReadFileAsBytes", bytes);
    return bytes;
}

void TFileReader::ScanTable(const QByteArray& aBytes, int aSkipCount, int aColCount, const QString& aSeparator,
                            const TTableRowVisitor& aVisitor)
{
    const char* const method = "ReadFileAsTable";
    CheckTableArguments(aSkipCount, aColCount, aSeparator, method);
    // a separator without a Windows-1252 byte never matches
    const QByteArray sepBytes = ToAnsi(aSeparator);
    const int sep = FromAnsi(sepBytes) == aSeparator ? static_cast<unsigned char>(sepBytes[0]) : -1;

    const char* p = aBytes.constData();
    const char* const end = p + aBytes.size();
    // the last line counts also without its CR LF, as in ReadFileAsTable
    const bool addLineBreak = !aBytes.isEmpty() && !aBytes.endsWith("\r\n");
    std::vector<std::string_view> values(aColCount);
    std::string withoutLF;
    int lineIndex = 0;
    int row = 0;
    while (p < end || addLineBreak) {
        const char* lineEnd = p < end ? static_cast<const char*>(std::memchr(p, '\r', end - p)) : nullptr;
        if (!lineEnd) {
            if (!addLineBreak) break;
            lineEnd = end;  // the CR that the missing line break adds
        }
        if (lineIndex++ >= aSkipCount) {
            std::string_view line(p, lineEnd - p);
            if (!line.empty() && line.front() == '\n') line.remove_prefix(1);
            if (line.find('\n') != std::string_view::npos) {
                withoutLF.clear();
                for (char c : line)
                    if (c != '\n') withoutLF += c;
                line = withoutLF;
            }
            std::fill(values.begin(), values.end(), std::string_view());
            int count = 0;
            size_t v = 0;
            const size_t n = line.size();
            while (v < n) {
                while (v < n && static_cast<unsigned char>(line[v]) == sep) ++v;
                if (v == n) break;
                size_t vEnd = v;
                while (vEnd < n && static_cast<unsigned char>(line[vEnd]) != sep) ++vEnd;
                if (count >= aColCount)
                    throw Exception(Format("%s.%s : More than %d values on line %d", {kClass, method, aColCount, row}));
                size_t b = v, e = vEnd;
                while (b < e && IsAnsiSpace(static_cast<unsigned char>(line[b]))) ++b;
                while (e > b && IsAnsiSpace(static_cast<unsigned char>(line[e - 1]))) --e;
                values[count++] = line.substr(b, e - b);
                v = vEnd;
            }
            aVisitor(row++, values.data());
        }
        if (lineEnd == end) break;
        p = lineEnd + 1;
    }
}

void TFileReader::ReadFileAsTable(const QString& aFileName, int aSkipCount, int aColCount, TStringTable& aTable,
                                  bool aMustExist, const QString& aSeparator)
{
    const char* const method = "ReadFileAsTable";
    aTable.clear();
    if (aFileName.isEmpty()) throw EInOutError(Format("%s.%s : empty file name.", {kClass, method}));
    CheckTableArguments(aSkipCount, aColCount, aSeparator, method);
    QByteArray bytes;
    if (!ReadBytes(aFileName, aMustExist, method, bytes)) return;
    const QString text = EnsureLineBreak(FromAnsi(bytes));
    const QChar sep = aSeparator[0];

    const QChar* p = text.constData();
    const QChar* const end = p + text.size();
    int lineIndex = 0;
    while (p < end) {
        // one line: up to the next CR, with LF characters left out
        const QChar* lineEnd = p;
        while (lineEnd < end && *lineEnd != QLatin1Char('\r')) ++lineEnd;
        if (lineEnd == end) break;  // text after the last CR is no line
        if (lineIndex++ >= aSkipCount) {
            const int row = static_cast<int>(aTable.size());
            QStringList values(aColCount);
            QStringView line(p, lineEnd - p);
            if (line.startsWith(QLatin1Char('\n'))) line = line.mid(1);
            QString cleaned;
            if (line.contains(QLatin1Char('\n'))) {
                cleaned = line.toString();
                cleaned.remove(QLatin1Char('\n'));
                line = cleaned;
            }
            int count = 0;
            qsizetype v = 0;
            const qsizetype n = line.size();
            while (v < n) {
                while (v < n && line[v] == sep) ++v;
                if (v == n) break;
                qsizetype vEnd = v;
                while (vEnd < n && line[vEnd] != sep) ++vEnd;
                if (count >= aColCount)
                    throw Exception(Format("%s.%s : More than %d values on line %d", {kClass, method, aColCount, row}));
                values[count++] = line.mid(v, vEnd - v).trimmed().toString();
                v = vEnd;
            }
            aTable.append(std::move(values));
        }
        p = lineEnd + 1;
    }
}
