/*
 * Keeps an INI file as a list of lines read by Load. Load drops a UTF-8 byte order mark and
 * decodes as UTF-8 when the bytes are valid UTF-8 with non-ASCII content, otherwise as
 * Windows-1252. Lookups rescan the lines on every call; sections and keys match ignoring case, and
 * the first match wins. WriteString reloads the file, edits the lines and writes them back through
 * Encoded, which chooses the encoding Load will recognise again.
 */
#include "TIniFile.h"

#include "AnsiText.h"
#include "FileUtils.h"

#include <QFile>
#include <QStringDecoder>

namespace {
// Pure ASCII answers false, since both encodings read it the same way.
bool IsUtf8WithNonAscii(const QByteArray& aBytes)
{
    bool high = false;
    for (const char c : aBytes) high = high || static_cast<unsigned char>(c) >= 0x80;
    if (!high) return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(aBytes);  // decodes only when converted
    return !decoder.hasError();
}

// The brackets are checked after trimming, and the name inside is trimmed too: "  [ Main ] " names
// Main, and "[]" is a header with an empty name.
bool IsSectionHeader(const QString& aLine, QString* aName = nullptr)
{
    const QString t = aLine.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return false;
    if (aName) *aName = t.mid(1, t.size() - 2).trimmed();
    return true;
}

#ifdef Q_OS_WIN
constexpr const char* kLineEnd = "\r\n";
#else
constexpr const char* kLineEnd = "\n";
#endif
}  // namespace

TIniFile::TIniFile(QString aFileName) : FFileName(std::move(aFileName))
{
    Load();
}

// A single character outside Windows-1252 in any line makes the whole file UTF-8.
QByteArray TIniFile::Encoded(const QStringList& aLines)
{
    // the same encoding a later Load reads back: Windows-1252 while every letter has a byte there
    bool ansi = true;
    for (const QString& line : aLines) ansi = ansi && FirstNonAnsiCharacter(line) < 0;
    QByteArray bytes;
    for (const QString& line : aLines) bytes += (ansi ? ToAnsi(line) : line.toUtf8()) + kLineEnd;
    if (ansi && IsUtf8WithNonAscii(bytes)) {
        // Windows-1252 bytes that happen to read as UTF-8 ("Ã¼"): UTF-8 says what they are
        bytes.clear();
        for (const QString& line : aLines) bytes += line.toUtf8() + kLineEnd;
    }
    return bytes;
}

void TIniFile::Load()
{
    FLines.clear();
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly)) return;
    QByteArray bytes = file.readAll();
    // Windows-1252 as the files exchanged with Windows have it, UTF-8 where a path's letters need
    // it: a text with bytes above 127 that is valid UTF-8 is hardly ever meant as Windows-1252
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    const QString text = IsUtf8WithNonAscii(bytes) ? QString::fromUtf8(bytes) : FromAnsi(bytes);
    // Splitting at LF and chopping a trailing CR reads both CR LF and LF files. The empty piece
    // left after a final break is removed below.
    FLines = text.split(QLatin1Char('\n'));
    for (QString& line : FLines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!FLines.isEmpty() && FLines.last().isEmpty()) FLines.removeLast();
}

int TIniFile::SectionLine(const QString& aSection) const
{
    QString name;
    for (int i = 0; i < FLines.size(); ++i)
        if (IsSectionHeader(FLines[i], &name) && name.compare(aSection, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TIniFile::SectionEnd(int aSectionLine) const
{
    int i = aSectionLine + 1;
    while (i < FLines.size() && !IsSectionHeader(FLines[i])) ++i;
    return i;
}

// Only a line with '=' after at least one character counts as a key, so a line that starts with
// '=' never matches.
int TIniFile::KeyLine(int aSectionLine, const QString& aKey) const
{
    const int end = SectionEnd(aSectionLine);
    for (int i = aSectionLine + 1; i < end; ++i) {
        const QString& line = FLines[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(aKey, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool TIniFile::SectionExists(const QString& aSection) const
{
    return SectionLine(aSection) >= 0;
}

bool TIniFile::ValueExists(const QString& aSection, const QString& aKey) const
{
    const int section = SectionLine(aSection);
    return section >= 0 && KeyLine(section, aKey) >= 0;
}

QString TIniFile::ReadString(const QString& aSection, const QString& aKey, const QString& aDefault) const
{
    const int section = SectionLine(aSection);
    const int line = section >= 0 ? KeyLine(section, aKey) : -1;
    if (line < 0) return aDefault;
    const QString& text = FLines[line];
    // The value is everything after the first '=', trimmed, so spaces written around it are not
    // read back.
    return text.mid(text.indexOf(QLatin1Char('=')) + 1).trimmed();
}

void TIniFile::WriteString(const QString& aSection, const QString& aKey, const QString& aValue)
{
    // Reloading first bases the edit on what the file holds at this moment.
    Load();
    const QString entry = aKey + QLatin1Char('=') + aValue;
    int section = SectionLine(aSection);
    if (section < 0) {
        // A missing section is appended at the end, with its header followed by the entry.
        FLines << QLatin1Char('[') + aSection + QLatin1Char(']') << entry;
    } else if (const int line = KeyLine(section, aKey); line >= 0) {
        // The whole line is replaced, so the key takes on aKey's spelling.
        FLines[line] = entry;
    } else {
        // After the section's last non-empty line, so a blank separator line stays last.
        int at = SectionEnd(section);
        while (at > section + 1 && FLines[at - 1].trimmed().isEmpty()) --at;
        FLines.insert(at, entry);
    }
    WriteFileAtomically(FFileName, Encoded(FLines));
}
