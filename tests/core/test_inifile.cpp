#include "AppTestSupport.h"
#include "TIniFile.h"

TEST(IniFile, ReadsWithoutCaseAndWritesInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kavelo.ini");
    WriteText(path, "; comment\r\n[Database]\r\nDatabaseName = a.fdb\r\n\r\n[Other]\r\nKey=1\r\n");
    TIniFile ini(path);
    EXPECT_TRUE(ini.SectionExists("DATABASE"));
    EXPECT_TRUE(ini.ValueExists("database", "databasename"));
    EXPECT_FALSE(ini.ValueExists("Database", "Path"));
    EXPECT_FALSE(ini.ValueExists("Other", "DatabaseName"));
    EXPECT_EQ(ini.ReadString("Database", "DatabaseName", "ERROR"), "a.fdb");
    EXPECT_EQ(ini.ReadString("Database", "Path", "ERROR"), "ERROR");
    ini.WriteString("Database", "Path", "D:\\data\\");
    ini.WriteString("Database", "DatabaseName", "b.fdb");
    ini.WriteString("New", "Key", "v");
    EXPECT_EQ(ReadText(path), "; comment\n[Database]\nDatabaseName=b.fdb\nPath=D:\\data\\\n\n[Other]\nKey=1\n[New]\nKey=v\n");
    EXPECT_EQ(TIniFile(path).ReadString("database", "path", ""), "D:\\data\\");
}
