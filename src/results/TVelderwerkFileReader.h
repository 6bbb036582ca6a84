#pragma once

#include "TFileReader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// A whole model output file in memory, line by line (trimmed), with searches
// that ignore case and navigation by data lines ("*" starts a comment line)
// and empty lines. Searches that find nothing answer -1 unless told to fail.
class TVelderwerkFileReader {
public:
    // Loads the file and reads "< 1e-6" and "<1e-6" (any case) as "0.5e-6".
    explicit TVelderwerkFileReader(const QString& aFilePath);
    // Loads the file as it is; aMaxLineCount must be at least 1 and limits nothing.
    TVelderwerkFileReader(const QString& aFilePath, int aMaxLineCount);

    static bool IsInvalidIndex(int aIndex) { return aIndex == -1; }

    const QString& FilePath() const { return FFilePath; }
    QString GetLine(int aIndex) const;
    int GetLineCount() const { return static_cast<int>(FData.size()); }

    // The first line equal to aLine, ignoring case.
    int LocateByLine(const QString& aLine, bool aMustFind) const;
    // The first non-empty line that contains every one of aWords, ignoring case.
    int LocateByLineWithWords(const QStringList& aWords, bool aMustFind) const;
    // LocateByLineWithWords straight on a file's bytes, reading lines only up to
    // the match, for large files whose head is searched: same lines, same answer.
    static int LocateByLineWithWords(const QByteArray& aFileBytes, const QStringList& aWords, bool aMustFind);

    int DownUntilStartingWith(int aIndex, const QString& aStartingWith, bool aMustFind) const;
    int DownUntilDataLine(int aIndex, bool aMustFind) const;
    int UpUntilDataLine(int aIndex, bool aMustFind) const;
    // The last line of the block of data lines after aIndex (aIndex itself when none follows).
    int DownUntilLastDataLine(int aIndex) const;
    // The first line of the block of data lines before aIndex (aIndex itself when none precedes).
    int UpUntilFirstDataLine(int aIndex) const;
    int DownUntilEmptyLine(int aIndex) const;
    int UpUntilEmptyLine(int aIndex) const;

    void ReplaceLine(int aIndex, const QString& aReplaceString);

    // Lines aStartIdx..aEndIdx split into words at aSepars; every row has as many
    // columns as the first line has words (missing words are empty, extra ones dropped).
    TStringTable GetTable(int aStartIdx, int aEndIdx, const QString& aSepars) const;

    // The lines from "* KAVELO REPORT: <name>" up to, not including, "* End of KAVELO REPORT: <name>".
    void GetKAVELOReport(const QString& aReportName, QStringList& aReport) const;

private:
    void Load(const QString& aFilePath, const char* aMethod);
    void CheckIndex(int aIndex, const char* aMethod) const;
    static bool IsDataLine(const QString& aLine);

    QString FFilePath;
    QStringList FData;
    QStringList FDataUC;
};
