#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <string_view>

using TStringTable = QVector<QStringList>;

// Whole-file readers of 8-bit (Windows-1252) text files.
// Lines end at CR; LF characters are ignored.
class TFileReader {
public:
    // The file as text; with aEnsureLineBreak a non-empty text gets a final CR LF.
    static QString ReadFileAsString(const QString& aFileName, bool aMustExist, bool aEnsureLineBreak);
    static QStringList ReadFileAsArray(const QString& aFileName, bool aMustExist);
    // The lines after the first aSkipCount, each split into at most aColCount
    // trimmed values at runs of aSeparator; every row has aColCount entries.
    static void ReadFileAsTable(const QString& aFileName, int aSkipCount, int aColCount, TStringTable& aTable,
                                bool aMustExist, const QString& aSeparator);

    // Splits text into lines: each CR ends a line, LF is ignored.
    static QStringList SplitLines(const QString& aText);
    // The end of the line of aBytes that starts at aFrom (CR LF, CR or LF ends a
    // line) and in aNext where the next line starts.
    static const char* LineEnd(const char* aFrom, const char* aEnd, const char** aNext);

    // The file's bytes as they are on disk; missing file as in ReadFileAsString.
    static QByteArray ReadFileAsBytes(const QString& aFileName, bool aMustExist);

    // ReadFileAsTable over 8-bit text already in memory, with the same rules,
    // checks and messages, but without building a text per value: aVisitor gets
    // each row's 0-based index and its aColCount trimmed values (empty where
    // missing), valid during the call only. For large numeric files.
    using TTableRowVisitor = std::function<void(int aRow, const std::string_view* aValues)>;
    static void ScanTable(const QByteArray& aBytes, int aSkipCount, int aColCount, const QString& aSeparator,
                          const TTableRowVisitor& aVisitor);
};
