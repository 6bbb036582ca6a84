/*
 * Tests the reader of the schema description files, the generator program built on it, and the DDL
 * writer. Each error case writes a small folder of table files into a temporary directory.
 * ReadFolder must then throw an ESchemaError that names the file, the line (0 for the whole file)
 * and the problem, with what() starting "file:line: " or "file: ". The cases are built from
 * MasterText and ChildText by replacing one master line or appending one child line, so the line
 * an error must name stays known. Further tests read a valid folder back in full, refuse empty or
 * missing folders, run the generator as a process, and check the constraint names and circular
 * keys handled by TDdlWriter.
 */
#include "TDdlWriter.h"
#include "TSchema.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// A master with one detail: the smallest schema that uses every statement.
const char* const MasterText =
    "# a master\n"
    "table MASTER\n"
    "key generated MASTERID\n"
    "column MASTERID genkey\n"
    "column CAPTION  text 50   empty  # trailing comment\n"
    "column LOCKED   flag      false\n"
    "detail CHILD    CHILD     MASTERID\n"
    "sort MASTERID\n"
    "unique CAPTION\n"
    "message The Master with CAPTION=\"%s\" cannot be saved because\\rsuch a Master is already in the database.\n";

const char* const ChildText =
    "table CHILD\n"
    "key generated CHILDID\n"
    "column CHILDID   genkey\n"
    "column MASTERID  integer   null  default\n"
    "column VALUE     real      0.5  caption \"Value (m)\"  # heading with a blank\n"
    "column MOMENT    datetime  1970-01-01\n";

using Files = std::map<std::string, std::string>;

// A failed open records a non-fatal failure and the loop goes on to the next file. Because Files
// is a std::map, files are written in name order. The folder path is returned so that callers can
// pass it straight to a reader.
QString WriteFolder(const QTemporaryDir& aDir, const Files& aFiles)
{
    for (const auto& [name, text] : aFiles) {
        QFile f(aDir.filePath(QString::fromStdString(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromStdString(text));
    }
    return aDir.path();
}

struct ErrorCase {
    const char* title;
    Files files;
    const char* file;  // the file the error must name
    // For example, "no key statement" expects 1 and not 0, even though the problem concerns the
    // whole table.
    int line;          // the line it must name; 0 for the file as a whole
    const char* problem;
};

// gtest uses this overload to print a failing parameter by its title instead of dumping the
// struct's bytes.
void PrintTo(const ErrorCase& aCase, std::ostream* aStream) { *aStream << aCase.title; }

class SchemaErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SchemaErrorTest, NamesFileLineAndProblem)
{
    const ErrorCase& c = GetParam();
    QTemporaryDir dir;
    const QString folder = WriteFolder(dir, c.files);
    try {
        TSchema::ReadFolder(folder);
        // Reaching this line means ReadFolder accepted the broken folder.
        FAIL() << c.title << ": no error";
    } catch (const ESchemaError& e) {
        // Only the file name is compared, because e.File() includes the temporary folder, which
        // changes on every run.
        EXPECT_EQ(QFileInfo(e.File()).fileName().toStdString(), c.file) << c.title;
        EXPECT_EQ(e.Line(), c.line) << c.title << ": " << e.what();
        EXPECT_EQ(e.Problem().toStdString(), c.problem) << c.title;
        const std::string prefix = c.line > 0 ? QStringLiteral("%1:%2: ").arg(e.File()).arg(c.line).toStdString()
                                              : (e.File() + QStringLiteral(": ")).toStdString();
        EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << c.title << ": " << e.what();
    }
}

Files WithChild(const std::string& aChild) { return {{"MASTER.table", MasterText}, {"CHILD.table", aChild}}; }
Files WithMaster(const std::string& aMaster) { return {{"MASTER.table", aMaster}, {"CHILD.table", ChildText}}; }

// The master text with one line replaced (1-based).
std::string MasterWithLine(int aLine, const std::string& aText)
{
    QStringList lines = QString::fromUtf8(MasterText).split(QLatin1Char('\n'));
    lines[aLine - 1] = QString::fromStdString(aText);
    return lines.join(QLatin1Char('\n')).toStdString();
}

// The appended line gets its own newline, so the file still ends cleanly.
std::string ChildPlus(const std::string& aLine) { return std::string(ChildText) + aLine + "\n"; }

INSTANTIATE_TEST_SUITE_P(
    Cases, SchemaErrorTest,
    ::testing::Values(
        ErrorCase{"misspelt statement", WithChild(ChildPlus("colum X integer null")), "CHILD.table", 7,
                  "unknown statement \"colum\" (expected table, class, key, reference, column, detail, sort, unique, message or rules)"},
        ErrorCase{"unknown rule", WithChild(ChildPlus("rules validate paint")), "CHILD.table", 7,
                  "unknown rule \"paint\" (expected validate, copy or copydetails)"},
        ErrorCase{"rule twice", WithChild(ChildPlus("rules copy copy")), "CHILD.table", 7, "rule copy named twice"},
        ErrorCase{"unknown kind", WithChild(ChildPlus("column X number null")), "CHILD.table", 7,
                  "unknown column kind \"number\" (expected genkey, integer, bigint, real, datetime, text, memo or flag)"},
        ErrorCase{"text without width", WithChild(ChildPlus("column NAME text empty")), "CHILD.table", 7,
                  "width \"empty\" of text column NAME must be a whole number from 1 to 32765"},
        ErrorCase{"zero width", WithChild(ChildPlus("column NAME text 0 empty")), "CHILD.table", 7,
                  "width \"0\" of text column NAME must be a whole number from 1 to 32765"},
        ErrorCase{"decimal comma", WithChild(ChildPlus("column X real 1,5")), "CHILD.table", 7,
                  "new-row value \"1,5\" does not fit real column X (expected null or a number with a decimal point)"},
        ErrorCase{"caption without quotes", WithChild(ChildPlus("column X real null caption Width")), "CHILD.table", 7,
                  "caption expects a text in double quotes"},
        ErrorCase{"flag as word", WithChild(ChildPlus("column X flag YES")), "CHILD.table", 7,
                  "new-row value \"YES\" does not fit flag column X (expected true or false)"},
        ErrorCase{"null text", WithChild(ChildPlus("column X text 5 null")), "CHILD.table", 7,
                  "new-row value \"null\" does not fit text column X (expected empty or @Name)"},
        ErrorCase{"integer too large", WithChild(ChildPlus("column X integer 3000000000")), "CHILD.table", 7,
                  "new-row value \"3000000000\" does not fit integer column X (expected null or a whole number)"},
        ErrorCase{"impossible date", WithChild(ChildPlus("column X datetime 2023-02-30")), "CHILD.table", 7,
                  "new-row value \"2023-02-30\" does not fit datetime column X (expected null, now or a date yyyy-mm-dd)"},
        ErrorCase{"no new-row value", WithChild(ChildPlus("column X integer")), "CHILD.table", 7,
                  "column X needs its new-row value"},
        ErrorCase{"unknown option", WithChild(ChildPlus("column X integer null defualt")), "CHILD.table", 7,
                  "unknown option \"defualt\" of column X (expected default, trim, lines, property, ref or caption)"},
        ErrorCase{"default on a real", WithChild(ChildPlus("column X real null default")), "CHILD.table", 7,
                  "a collection default is for key, integer and text columns, not for real column X"},
        ErrorCase{"column twice", WithChild(ChildPlus("column VALUE real 0")), "CHILD.table", 7,
                  "column VALUE is described twice"},
        ErrorCase{"lower-case name", WithChild(ChildPlus("column Value2 real 0")), "CHILD.table", 7,
                  "column name \"Value2\" must be 1 to 31 upper-case letters, digits or underscores, starting with a letter"},
        ErrorCase{"name of 32 characters", WithChild(ChildPlus("column ABCDEFGHIJKLMNOPQRSTUVWXYZ123456 real 0")),
                  "CHILD.table", 7,
                  "column name \"ABCDEFGHIJKLMNOPQRSTUVWXYZ123456\" must be 1 to 31 upper-case letters, digits or underscores, "
                  "starting with a letter"},
        ErrorCase{"file named after another table", {{"MASTER.table", MasterText}, {"CHILD.table", "table KID\n"}},
                  "CHILD.table", 1, "table KID must be described in a file named KID.table"},
        ErrorCase{"statement before table", WithChild("key generated CHILDID\ntable CHILD\n"), "CHILD.table", 1,
                  "the file must start with: table <NAME>"},
        ErrorCase{"no key statement", WithChild("table CHILD\ncolumn MASTERID integer null default\n"), "CHILD.table", 1,
                  "table CHILD has no key statement"},
        ErrorCase{"key of the wrong kind", WithMaster(MasterWithLine(3, "key integer MASTERID")), "MASTER.table", 4,
                  "genkey column MASTERID must be the generated key of the table (key generated MASTERID)"},
        ErrorCase{"key column missing", WithMaster(MasterWithLine(3, "key generated MASTER_ID")), "MASTER.table", 4,
                  "genkey column MASTERID must be the generated key of the table (key generated MASTERID)"},
        ErrorCase{"LOCKED not a flag", WithMaster(MasterWithLine(6, "column LOCKED integer 0")), "MASTER.table", 6,
                  "LOCKED marks lockable rows and must be a flag column"},
        ErrorCase{"unknown sort column", WithMaster(MasterWithLine(8, "sort CAPTON")), "MASTER.table", 8,
                  "sort column CAPTON is not a column of MASTER"},
        ErrorCase{"placeholder of the wrong type", WithMaster(MasterWithLine(10, "message CAPTION=\"%d\" exists.")),
                  "MASTER.table", 10, "message placeholders %d do not fit the unique key CAPTION, which needs %s"},
        ErrorCase{"unknown escape", WithMaster(MasterWithLine(10, "message CAPTION=\"%s\"\\nexists.")), "MASTER.table", 10,
                  "unknown escape \"\\n\" in message (expected \\r or \\\\)"},
        ErrorCase{"unique without message", WithMaster(MasterWithLine(10, "")), "MASTER.table", 9,
                  "the unique key needs a message line right after it"},
        ErrorCase{"message without unique", WithMaster(MasterWithLine(9, "")), "MASTER.table", 10,
                  "message must follow the unique statement whose duplicates it reports"},
        ErrorCase{"unknown detail table", WithMaster(MasterWithLine(7, "detail CHILDREN CHILDREN MASTERID")), "MASTER.table",
                  7, "detail table CHILDREN is not described in the schema"},
        ErrorCase{"foreign key missing in detail", WithMaster(MasterWithLine(7, "detail CHILD CHILD OWNERID")),
                  "MASTER.table", 7, "foreign-key column OWNERID is not a column of CHILD"},
        ErrorCase{"foreign key without default", WithChild("table CHILD\nkey generated CHILDID\ncolumn CHILDID genkey\n"
                                                           "column MASTERID integer null\n"),
                  "MASTER.table", 7,
                  "foreign-key column CHILD.MASTERID needs the option default: the accessor sets it for new detail rows"},
        ErrorCase{"accessor clashing with a column", WithMaster(MasterWithLine(6, "column CHILD real 0")), "MASTER.table", 7,
                  "accessor of detail CHILD must be named dcCHILD"},
        ErrorCase{"ref to an unknown table", WithChild(ChildPlus("column X integer null ref NOWHERE")), "CHILD.table", 7,
                  "ref table NOWHERE is not described in the schema"}),
    [](const ::testing::TestParamInfo<ErrorCase>& aInfo) {
        // Non-alphanumeric characters become underscores, so "rule twice" turns into "rule_twice".
        // Titles must stay distinct after this mapping, because gtest rejects duplicate names.
        std::string name = aInfo.param.title;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(SchemaRead, ReadsEveryStatementOfAValidFolder)
{
    QTemporaryDir dir;
    // WithMaster(MasterText) gives the two unmodified files, which must read without error.
    const TSchema schema = TSchema::ReadFolder(WriteFolder(dir, WithMaster(MasterText)));
    ASSERT_EQ(schema.Tables().size(), 2);
    // Files are read in name order.
    EXPECT_EQ(schema.Tables()[0].Name.toStdString(), "CHILD");

    const TSchemaTable* master = schema.Table(QStringLiteral("MASTER"));
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->KeyKind, TKeyKind::Generated);
    EXPECT_TRUE(master->HasLocked());
    EXPECT_EQ(master->Column(QStringLiteral("CAPTION"))->Width, 50);
    // The two-character escape \r in the file text comes back as a real carriage return in
    // UniqueMessage.
    EXPECT_EQ(master->UniqueMessage.toStdString(),
              "The Master with CAPTION=\"%s\" cannot be saved because\rsuch a Master is already in the database.");
    ASSERT_EQ(master->Details.size(), 1);
    EXPECT_EQ(master->SortColumns, QStringList{QStringLiteral("MASTERID")});

    const TSchemaTable* child = schema.Table(QStringLiteral("CHILD"));
    const TSchemaColumn* fk = child->Column(QStringLiteral("MASTERID"));
    // HasCollectionDefault comes from the option default on the line, while the new-row value null
    // gives the Null kind below.
    EXPECT_TRUE(fk->HasCollectionDefault);
    EXPECT_EQ(fk->NewValue.Kind, TNewValueKind::Null);
    EXPECT_EQ(child->Column(QStringLiteral("VALUE"))->NewValue.Text.toStdString(), "0.5");
    EXPECT_EQ(child->Column(QStringLiteral("VALUE"))->Caption.toStdString(), "Value (m)");
    // A column without a caption option keeps an empty Caption.
    EXPECT_TRUE(child->Column(QStringLiteral("MOMENT"))->Caption.isEmpty());
    // The literal 1970-01-01 is read as a Date-kind new-row value.
    EXPECT_EQ(child->Column(QStringLiteral("MOMENT"))->NewValue.Kind, TNewValueKind::Date);
    EXPECT_FALSE(child->HasLocked());

    // The single detail statement in MASTER yields exactly one foreign key, named by its detail
    // table and master column.
    const QList<TSchemaForeignKey> fks = schema.ForeignKeys();
    ASSERT_EQ(fks.size(), 1);
    EXPECT_EQ(fks[0].DetailTable.toStdString(), "CHILD");
    EXPECT_EQ(fks[0].MasterColumn.toStdString(), "MASTERID");
}

TEST(SchemaRead, EmptyOrMissingFolderIsAnError)
{
    QTemporaryDir dir;
    // An existing but empty folder and a path that does not exist both throw.
    EXPECT_THROW(TSchema::ReadFolder(dir.path()), ESchemaError);
    EXPECT_THROW(TSchema::ReadFolder(dir.filePath(QStringLiteral("absent"))), ESchemaError);
}

// The generator program as the build runs it: a broken file stops it with the
// file, line and problem on stderr and leaves no script behind.
TEST(SchemaGenerator, ReportsErrorsAndWritesNothing)
{
    QTemporaryDir dir;
    QTemporaryDir out;
    const QString folder = WriteFolder(dir, WithChild(ChildPlus("column X number null")));
    const QString script = out.filePath(QStringLiteral("db.sql"));
    QProcess p;
    p.start(QStringLiteral(KAVELO_SCHEMAGEN), {folder, script});
    // waitForFinished returns false after 60 seconds, so a hung generator stops the test instead
    // of blocking it.
    ASSERT_TRUE(p.waitForFinished(60000));
    // Exit code 1 is what the generator returns for a schema error.
    EXPECT_EQ(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(err.contains(QDir(folder).filePath(QStringLiteral("CHILD.table")) + QStringLiteral(":7: unknown column kind")))
        << err.toStdString();
    // A failed run must not leave a partial script at the output path.
    EXPECT_FALSE(QFile::exists(script));

    // Restore the valid child file and run again with the same output path. This time the
    // generator must succeed and write the script.
    QFile::remove(QDir(folder).filePath(QStringLiteral("CHILD.table")));
    WriteFolder(dir, WithChild(ChildText));
    p.start(QStringLiteral(KAVELO_SCHEMAGEN), {folder, script});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString sql = QString::fromUtf8(f.readAll());
    // The foreign key from MASTER's detail statement is expected as constraint CHILD_FK1, which
    // cascades on delete.
    EXPECT_TRUE(sql.contains(QStringLiteral("ALTER TABLE CHILD ADD CONSTRAINT CHILD_FK1 FOREIGN KEY (MASTERID) "
                                            "REFERENCES MASTER (MASTERID) ON DELETE CASCADE;")))
        << sql.toStdString();
}

}  // namespace

namespace {

// Two keyed tables whose names agree in their first 28 characters, each with a detail.
TEST(SchemaDdl, ConstraintNamesStayShortAndUnique)
{
    // Both names have 29 characters and differ only in the last one, and their detail tables add
    // an X to make 30. Constraint names built by cutting a name short would collide, yet each name
    // must stay within 31 characters.
    const std::string longA = "ABCDEFGHIJKLMNOPQRSTUVWXYZ12A";
    const std::string longB = "ABCDEFGHIJKLMNOPQRSTUVWXYZ12B";
    auto master = [](const std::string& aName) {
        return "table " + aName + "\nkey generated ID\ncolumn ID genkey\ndetail " + aName + "X " + aName + "X ID\n";
    };
    // The detail's ID column has the default option, which a foreign key named by a detail
    // statement requires.
    auto detail = [](const std::string& aName) {
        return "table " + aName + "X\nkey generated XID\ncolumn XID genkey\ncolumn ID integer null default\n";
    };
    QTemporaryDir dir;
    const QString folder = WriteFolder(dir, {{longA + ".table", master(longA)},
                                             {longB + ".table", master(longB)},
                                             {longA + "X.table", detail(longA)},
                                             {longB + "X.table", detail(longB)}});
    const QString sql = TDdlWriter(TSchema::ReadFolder(folder)).Script();
    static const QRegularExpression constraint(QStringLiteral("CONSTRAINT (\\w+)"));
    QStringList names;
    for (auto it = constraint.globalMatch(sql); it.hasNext();) names << it.next().captured(1);
    // There are four primary keys because each of the four tables has a generated key. The two
    // foreign keys come from the two detail statements.
    ASSERT_EQ(names.size(), 6) << sql.toStdString();  // four primary keys, two foreign keys
    for (const QString& n : names) EXPECT_LE(n.size(), 31) << n.toStdString();
    // The set is as large as the list only when no name occurs twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << names.join(QLatin1Char(' ')).toStdString();
}

// Integer keys that refer to each other leave no type to take: a clear error, not endless recursion.
TEST(SchemaDdl, KeysReferringInACircleAreRefused)
{
    QTemporaryDir dir;
    const QString folder = WriteFolder(
        dir, {{"AA.table", "table AA\nkey integer AID\ncolumn AID integer null default\ndetail BB BB BID\n"},
              {"BB.table", "table BB\nkey integer BID\ncolumn BID integer null default\ndetail AA AA AID\n"}});
    // ReadFolder accepts this pair, so the circle is found only when the DDL script is written.
    const TSchema schema = TSchema::ReadFolder(folder);
    try {
        TDdlWriter(schema).Script();
        FAIL() << "no error";
    } catch (const ESchemaError& e) {
        // The error must point at a line in a table file, not only at a file.
        EXPECT_GT(e.Line(), 0);
        EXPECT_TRUE(e.Problem().contains(QStringLiteral("refer to each other in a circle"))) << e.what();
    }
}

}  // namespace
