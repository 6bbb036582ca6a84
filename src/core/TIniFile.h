#pragma once

#include <QString>
#include <QStringList>

// An ini file of text lines: "[Section]" lines and "Key=Value" lines, in Windows-1252 while every
// letter has a byte there, else in UTF-8 (read back as such: a file with bytes above 127 that is
// valid UTF-8 is read as UTF-8).
// Sections and keys compare without case; values are taken literally (no
// quoting or escapes, so Windows paths survive). Every write reaches the file
// at once, through a temporary file renamed into place, and keeps the other
// lines as they were.
class TIniFile {
public:
    explicit TIniFile(QString aFileName);

    const QString& FileName() const { return FFileName; }
    bool SectionExists(const QString& aSection) const;
    bool ValueExists(const QString& aSection, const QString& aKey) const;
    QString ReadString(const QString& aSection, const QString& aKey, const QString& aDefault) const;
    void WriteString(const QString& aSection, const QString& aKey, const QString& aValue);
    // The bytes of a file of these lines, in the encoding Load reads them back with.
    static QByteArray Encoded(const QStringList& aLines);

private:
    void Load();
    // Line index of the section header, or -1.
    int SectionLine(const QString& aSection) const;
    // Line index of the key inside the section starting at aSectionLine, or -1.
    int KeyLine(int aSectionLine, const QString& aKey) const;
    int SectionEnd(int aSectionLine) const;

    QString FFileName;
    QStringList FLines;
};
