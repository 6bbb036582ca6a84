#include "TFileReader.h"

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QFile>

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

void TFileReader::ReadFileAsTable(const QString& aFileName, int aSkipCount, int aColCount, TStringTable& aTable,
                                  bool aMustExist, const QString& aSeparator)
{
    const char* const method = "ReadFileAsTable";
    aTable.clear();
    if (aFileName.isEmpty()) throw EInOutError(Format("%s.%s : empty file name.", {kClass, method}));
    if (aSkipCount < 0) throw Exception(Format("%s.%s : SkipCount must be >= 0 (%d).", {kClass, method, aSkipCount}));
    if (aColCount < 1) throw Exception(Format("%s.%s : ColCount must be >= 1 (%d).", {kClass, method, aColCount}));
    if (aSeparator.size() != 1)
        throw Exception(Format("%s.%s : Separator (%s) must be exactly 1 character.", {kClass, method, aSeparator}));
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
