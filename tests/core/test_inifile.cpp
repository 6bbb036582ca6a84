/*
 * Checks TIniFile against real files in temporary directories. Section and key names match without
 * regard to case, and writes either change a value in place or add it. Lines come back with LF
 * endings. The second test checks that paths read back unchanged and which bytes the stored line
 * uses.
 */
#include "AppTestSupport.h"
#include "TIniFile.h"

TEST(IniFile, ReadsWithoutCaseAndWritesInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kavelo.ini");
    // CRLF line ends, spaces around the equals sign and a blank line between sections check what
    // the reader accepts.
    WriteText(path, "; comment\r\n[Database]\r\nDatabaseName = a.fdb\r\n\r\n[Other]\r\nKey=1\r\n");
    TIniFile ini(path);
    EXPECT_TRUE(ini.SectionExists("DATABASE"));
    EXPECT_TRUE(ini.ValueExists("database", "databasename"));
    EXPECT_FALSE(ini.ValueExists("Database", "Path"));
    // A key that exists in one section is not found under another.
    EXPECT_FALSE(ini.ValueExists("Other", "DatabaseName"));
    EXPECT_EQ(ini.ReadString("Database", "DatabaseName", "ERROR"), "a.fdb");
    EXPECT_EQ(ini.ReadString("Database", "Path", "ERROR"), "ERROR");
    // Path is new to Database, so it goes after that section's last key, before the blank line.
    // DatabaseName is rewritten where it stood and loses its spaces. The unknown section New is
    // appended at the end.
    ini.WriteString("Database", "Path", "D:\\data\\");
    ini.WriteString("Database", "DatabaseName", "b.fdb");
    ini.WriteString("New", "Key", "v");
    EXPECT_EQ(ReadText(path), "; comment\n[Database]\nDatabaseName=b.fdb\nPath=D:\\data\\\n\n[Other]\nKey=1\n[New]\nKey=v\n");
    // A fresh object on the same path reads the written value back, here with lower-case names.
    EXPECT_EQ(TIniFile(path).ReadString("database", "path", ""), "D:\\data\\");
}

// A path with letters of any script reads back as it was written: Windows-1252 while every
// letter has a byte there, else UTF-8; a file an earlier start wrote in UTF-8 reads as UTF-8.
TEST(IniFile, PathsRoundTripWhateverTheirLetters)
{
    struct Case {
        const char* Name;
        QString Path;
        QByteArray Stored;  // how the value's line looks in the file
    } cases[] = {
        {"ascii", QStringLiteral("/home/ann/kavelo/"), "Path=/home/ann/kavelo/\n"},
        {"latin", QStringLiteral("/home/jürgen/kavelo/"), "Path=/home/j\xFCrgen/kavelo/\n"},
        {"chinese", QStringLiteral("/home/ann/数据/kavelo/"), QByteArray("Path=/home/ann/") + QStringLiteral("数据").toUtf8() + "/kavelo/\n"},
        {"latin beside chinese", QStringLiteral("/home/jürgen/数据/"), QStringLiteral("Path=/home/jürgen/数据/\n").toUtf8()},
    };
    // Each case gets its own temporary directory and file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir dir;
        const QString path = dir.filePath("kavelo.ini");
        // Every step uses a new TIniFile on the path, so values pass only through the file on
        // disk.
        TIniFile(path).WriteString("Database", "Path", c.Path);
        // The raw bytes are searched, so the chosen encoding is checked and not just the decoded
        // text.
        EXPECT_TRUE(ReadText(path).contains(c.Stored)) << ReadText(path).toStdString();
        EXPECT_EQ(TIniFile(path).ReadString("Database", "Path", ""), c.Path);
        // another key written later keeps the path as it was
        TIniFile(path).WriteString("Database", "DatabaseName", "kavelo.fdb");
        EXPECT_EQ(TIniFile(path).ReadString("Database", "Path", ""), c.Path);
    }
    // Files written elsewhere, one in UTF-8 with LF and one in Windows-1252 with CRLF, both read
    // back as the same letters.
    QTemporaryDir dir;
    const QString utf8 = dir.filePath("utf8.ini");
    WriteText(utf8, QStringLiteral("[Database]\nPath=/home/jürgen/\n").toUtf8());
    EXPECT_EQ(TIniFile(utf8).ReadString("Database", "Path", ""), QStringLiteral("/home/jürgen/"));
    const QString ansi = dir.filePath("ansi.ini");
    WriteText(ansi, "[Database]\r\nPath=C:\\Benutzer\\J\xFCrgen\\\r\n");
    EXPECT_EQ(TIniFile(ansi).ReadString("Database", "Path", ""), QStringLiteral("C:\\Benutzer\\Jürgen\\"));
}
