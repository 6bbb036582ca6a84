/*
 * TAboutVersions::Read takes the model, GUI and database versions from lines two to four of
 * versionnum.dat in a folder. Each value is the trimmed text after the first '=', or the whole
 * trimmed line when it has none. A missing line or file reads "Unknown". DatabaseText joins the
 * version and a path with a comma.
 */
#include "AppTestSupport.h"
#include "TAboutVersions.h"

TEST(AboutVersions, ReadsLinesTwoToFourOfVersionnum)
{
    QTemporaryDir dir;
    const std::pair<QByteArray, std::tuple<QString, QString, QString>> cases[] = {
        {"KAVELO versions\r\nModel = 3.1.2\r\nGUI=6.6.4 \r\nDatabase = 12\r\n", {"3.1.2", "6.6.4", "12"}},
        {"header\nModel = a = b\nplain line\n", {"a = b", "plain line", "Unknown"}},
        {"only a header\n", {"Unknown", "Unknown", "Unknown"}},
    };
    // CRLF endings and trailing blanks are trimmed, and "a = b" shows that only the first '='
    // splits.
    for (const auto& [text, expected] : cases) {
        WriteText(dir.filePath("versionnum.dat"), text);
        const TAboutVersions v = TAboutVersions::Read(dir.path());
        EXPECT_EQ(v.ModelVersion, std::get<0>(expected)) << text.toStdString();
        EXPECT_EQ(v.GUIVersion, std::get<1>(expected)) << text.toStdString();
        EXPECT_EQ(v.DatabaseVersion, std::get<2>(expected)) << text.toStdString();
    }
    QFile::remove(dir.filePath("versionnum.dat"));
    // A folder path ending in '/' is read the same way.
    const TAboutVersions missing = TAboutVersions::Read(dir.path() + "/");
    EXPECT_EQ(missing.ModelVersion, "Unknown");
    EXPECT_EQ(missing.GUIVersion, "Unknown");
    const TAboutVersions known{"1", "2", "12"};
    EXPECT_EQ(known.DatabaseText("/data/kavelo.fdb"), "12, /data/kavelo.fdb");
}
