/*
 * Reads whole Windows-1252 text files through ReadBytes, which checks the name, the file's
 * existence and WholeFileProblem before loading the bytes, and decodes them with FromAnsi. A
 * single line splitter, NextLineEnd, serves both text and raw bytes and ends a line at CR LF, a
 * lone CR or a lone LF, so SplitLines, ReadFileAsTable and ScanTable agree on what a line is.
 * ReadFileAsTable splits each decoded line into trimmed values. ScanTable applies the same
 * splitting to the raw bytes and hands views of them to a visitor instead of building strings.
 */
#include "TFileReader.h"

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"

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
    // Any non-empty text from WholeFileProblem is raised as an EInOutError before the file is
    // opened.
    const QString problem = WholeFileProblem(aFileName);
    if (!problem.isEmpty()) throw EInOutError(Format("%s.%s : %s", {kClass, aMethod, problem}));
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(Format("%s.%s : Cannot open file \"%s\" (SystemText=\"%s\")", {kClass, aMethod, aFileName, f.errorString()}));
    aBytes = f.readAll();
    return true;
}

bool EndsWithLineBreak(const QString& aText)
{
    return aText.endsWith(QLatin1Char('\r')) || aText.endsWith(QLatin1Char('\n'));
}

// An empty text stays empty, so an empty file yields no lines.
QString EnsureLineBreak(QString aText)
{
    if (!aText.isEmpty() && !EndsWithLineBreak(aText)) aText += QStringLiteral("\r\n");
    return aText;
}

// A line ends at CR LF, at a CR alone or at an LF alone (a file edited elsewhere):
// answers the end of the line that starts at aFrom and where the next one starts.
template <class TChar>
const TChar* NextLineEnd(const TChar* aFrom, const TChar* aEnd, const TChar** aNext)
{
    // For "ab\r\ncd" read from the start, this returns the '\r' and sets aNext to the 'c'. A text
    // that ends without a break returns aEnd with aNext at aEnd, which callers use to spot an
    // unterminated last line.
    const TChar* p = aFrom;
    while (p < aEnd && *p != TChar('\r') && *p != TChar('\n')) ++p;
    *aNext = p < aEnd ? p + 1 : aEnd;
    if (p < aEnd && *p == TChar('\r') && *aNext < aEnd && **aNext == TChar('\n')) ++*aNext;
    return p;
}
}  // namespace

const char* TFileReader::LineEnd(const char* aFrom, const char* aEnd, const char** aNext)
{
    return NextLineEnd(aFrom, aEnd, aNext);
}

// Text after the final line break is dropped, while an empty line between breaks is kept:
// "a\r\n\nb" gives "a" and "".
QStringList TFileReader::SplitLines(const QString& aText)
{
    QStringList lines;
    const QChar* p = aText.constData();
    const QChar* const end = p + aText.size();
    while (p < end) {
        const QChar* next = nullptr;
        const QChar* lineEnd = NextLineEnd(p, end, &next);
        if (lineEnd == end) break;  // text after the last line break is no line
        lines.append(QString(p, lineEnd - p));
        p = next;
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
    // The added CR LF makes the last line count even when the file has no final break.
    return SplitLines(EnsureLineBreak(FromAnsi(bytes)));
}

namespace {
// Both table readers share these checks, so they refuse the same arguments with the same messages.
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
    // This is the separator's single Windows-1252 byte, or -1 when converting the character there
    // and back does not give the same character.
    const int sep = FromAnsi(sepBytes) == aSeparator ? static_cast<unsigned char>(sepBytes[0]) : -1;

    const char* p = aBytes.constData();
    const char* const end = p + aBytes.size();
    // the last line counts also without its line break, as in ReadFileAsTable
    const bool addLineBreak = !aBytes.isEmpty() && !aBytes.endsWith('\r') && !aBytes.endsWith('\n');
    std::vector<std::string_view> values(aColCount);
    int lineIndex = 0;
    int row = 0;
    while (p < end) {
        const char* next = nullptr;
        const char* lineEnd = NextLineEnd(p, end, &next);
        if (lineEnd == end && !addLineBreak) break;
        if (lineIndex++ >= aSkipCount) {
            std::string_view line(p, lineEnd - p);
            // The vector is reused for each row and cleared, so missing trailing values arrive
            // empty, and an empty line still reaches the visitor with all of its values empty.
            std::fill(values.begin(), values.end(), std::string_view());
            int count = 0;
            size_t v = 0;
            const size_t n = line.size();
            while (v < n) {
                while (v < n && static_cast<unsigned char>(line[v]) == sep) ++v;
                if (v == n) break;
                size_t vEnd = v;
                while (vEnd < n && static_cast<unsigned char>(line[vEnd]) != sep) ++vEnd;
                // The check fires only when a further value is found, so trailing separators after
                // aColCount values are accepted. The row in the message is the 0-based row counted
                // after the skipped lines.
                if (count >= aColCount)
                    throw Exception(Format("%s.%s : More than %d values on line %d", {kClass, method, aColCount, row}));
                size_t b = v, e = vEnd;
                while (b < e && IsAnsiSpace(static_cast<unsigned char>(line[b]))) ++b;
                while (e > b && IsAnsiSpace(static_cast<unsigned char>(line[e - 1]))) --e;
                // The views point into aBytes and are trimmed with IsAnsiSpace, so they match
                // QString::trimmed applied to the decoded text.
                values[count++] = line.substr(b, e - b);
                v = vEnd;
            }
            aVisitor(row++, values.data());
        }
        p = next;
    }
}

void TFileReader::ReadFileAsTable(const QString& aFileName, int aSkipCount, int aColCount, TStringTable& aTable,
                                  bool aMustExist, const QString& aSeparator)
{
    const char* const method = "ReadFileAsTable";
    // The table is cleared first. When a line throws later, the rows completed before it stay in
    // aTable.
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
        const QChar* next = nullptr;
        const QChar* lineEnd = NextLineEnd(p, end, &next);
        if (lineEnd == end) break;  // text after the last line break is no line
        if (lineIndex++ >= aSkipCount) {
            const int row = static_cast<int>(aTable.size());
            // The row starts with aColCount empty strings, so every row has that many entries.
            QStringList values(aColCount);
            QStringView line(p, lineEnd - p);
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
        p = next;
    }
}
