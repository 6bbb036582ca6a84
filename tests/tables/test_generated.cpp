// The generator: the built classes match schema/, and a new column in a table
// file reaches every place of its classes without a hand edit.
#include "TClassWriter.h"
#include "TSchema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
// A missing file reads as an empty string, so it fails the comparison below and not the read.
QString ReadText(const QString& aPath)
{
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
}  // namespace

TEST(TableGenerator, BuiltClassesAreThoseOfTheCurrentSchema)
{
    const TSchema schema = TSchema::ReadFolder(KAVELO_SCHEMA_DIR);
    const QMap<QString, QString> files = TClassWriter(schema).Files();
    // Three files per table plus one more; a different count fails before any contents are
    // compared.
    ASSERT_EQ(files.size(), 3 * schema.Tables().size() + 1);
    // Each generated text must equal the file in the build's generated folder, and a mismatch
    // names the stale file.
    for (auto it = files.begin(); it != files.end(); ++it)
        EXPECT_EQ(ReadText(QDir(KAVELO_TABLES_GENERATED).filePath(it.key())), it.value()) << it.key().toStdString() << " is stale";
}

TEST(TableGenerator, ANewColumnReachesGettersSettersCopiesAndSaves)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir source(KAVELO_SCHEMA_DIR);
    // The table files are copied to a temporary folder, so the edit below leaves schema/
    // untouched.
    for (const QString& name : source.entryList({"*.table"}, QDir::Files)) ASSERT_TRUE(QFile::copy(source.filePath(name), dir.filePath(name)));
    // two more column lines before SEEPAGE, nothing else
    QString text = ReadText(dir.filePath("LOCATIONS.table"));
    // The trailing space in the match ties it to the SEEPAGE column line, and the two new lines go
    // in just before it.
    text.replace("column SEEPAGE ", "column SLOPEANGLE     real       2.5\ncolumn NOTE2          text 40    empty        default\ncolumn SEEPAGE ");
    {
        QFile f(dir.filePath("LOCATIONS.table"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    QTemporaryDir out;
    QProcess gen;
    // The generator runs as its own process on the edited folder and writes into a separate output
    // folder; a run that takes longer than 60 seconds fails the test.
    gen.start(KAVELO_TABLEGEN, {dir.path(), out.path()});
    ASSERT_TRUE(gen.waitForFinished(60000));
    ASSERT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
    const QString header = ReadText(QDir(out.path()).filePath("LOCATIONS.gen.h"));
    const QString body = ReadText(QDir(out.path()).filePath("LOCATIONS.gen.cpp"));
    // A real column gets a double getter, setter and Old value; a text column gets a Set test and
    // a size.
    for (const char* expected : {"double SLOPEANGLE() const;", "void SetSLOPEANGLE(double aValue);", "double SLOPEANGLEOld() const;",
                                 "QString NOTE2() const;", "bool NOTE2Set() const", "int NOTE2Size() const"})
        EXPECT_TRUE(header.contains(expected)) << expected;
    // These snippets follow the new columns through field registration, loading, the 2.5 default,
    // saving old and new values, copying, change detection, the width check, generic Value and
    // SetValue, and the column entry with width 40.
    for (const char* expected : {"AddNormalField(QStringLiteral(\"SLOPEANGLE\"), ftFloat, foPersistent);",
                                 "FSLOPEANGLEOld = aRecordSet->ValSLOPEANGLE();", "FSLOPEANGLEOld = 2.5;",
                                 "aSaver->AddValueAsDouble(TrsdLOCATIONS::NameSLOPEANGLE(false), FSLOPEANGLEOld, FSLOPEANGLENew);",
                                 "copy->FSLOPEANGLENew = FSLOPEANGLENew;", "&& FSLOPEANGLENew == FSLOPEANGLEOld",
                                 "CheckTextWidth(\"NOTE2\", FNOTE2New, Owner()->NOTE2Width());",
                                 "FNOTE2Old = aOwner->NOTE2Set() ? aOwner->NOTE2() : QString();",
                                 "return DoubleVariant(SLOPEANGLE());", "return SetSLOPEANGLE(VariantToDouble(aValue, \"SLOPEANGLE\"));",
                                 "{QStringLiteral(\"NOTE2\"), ftString, 40, QString(), false},"})
        EXPECT_TRUE(body.contains(expected)) << expected;
}

TEST(TableGenerator, ABrokenTableFileStopsTheGeneratorWithItsLine)
{
    QTemporaryDir dir;
    {
        QFile f(dir.filePath("THINGS.table"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("table THINGS\nkey generated THINGID\ncolumn THINGID genkey\nrules validate paint\n");
    }
    QTemporaryDir out;
    QProcess gen;
    gen.start(KAVELO_TABLEGEN, {dir.path(), out.path()});
    ASSERT_TRUE(gen.waitForFinished(60000));
    EXPECT_NE(gen.exitCode(), 0);
    EXPECT_TRUE(QString::fromUtf8(gen.readAllStandardError()).contains("THINGS.table:4: unknown rule \"paint\""));
    // A failed run writes no header for the broken table.
    EXPECT_FALSE(QFile::exists(QDir(out.path()).filePath("THINGS.gen.h")));
}
