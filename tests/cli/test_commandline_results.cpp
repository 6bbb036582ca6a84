// `results`: the maxima and time-weighted averages of the example project as CSV, JSON and a
// workbook, read back and held against the summary files the model wrote.
#include "CommandLineFixture.h"

#include "TResultExport.h"
#include "TSummaryMaxima.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gmock/gmock.h>

using ::testing::HasSubstr;

using namespace commandlinetest;

namespace {

// The workbook's sheets as openpyxl reads them: {sheet: {"frozen": cell, "rows": [[cell...]...]}},
// dates as ISO text marked with a leading "D:", numbers as numbers.
QJsonObject ReadWorkbook(const QString& aPath)
{
    // The script prints one JSON object per sheet. Each holds the freeze_panes cell, every row's
    // values, the row numbers from row 2 whose column H cell has a value in the grey font colour
    // tested for, and the width of column B. Dates become "D:" followed by ISO text.
    const QString script = QStringLiteral(
        "import json, sys, datetime, openpyxl\n"
        "book = openpyxl.load_workbook(sys.argv[1])\n"
        "out = {}\n"
        "for sheet in book.worksheets:\n"
        "    rows = []\n"
        "    for row in sheet.iter_rows(values_only=True):\n"
        "        rows.append([('D:' + v.isoformat()) if isinstance(v, datetime.datetime) else v for v in row])\n"
        "    grey = [r[0].row for r in sheet.iter_rows(min_row=2) if r[7].value is not None and r[7].font.color is not None\n"
        "            and str(r[7].font.color.rgb).upper().endswith('808080')]\n"
        "    out[sheet.title] = {'frozen': sheet.freeze_panes, 'rows': rows, 'grey': grey,\n"
        "                        'width': sheet.column_dimensions['B'].width}\n"
        "print(json.dumps(out))\n");
    // The interpreter at /usr/bin/python3 needs openpyxl. Failures are EXPECTs, so the test goes
    // on. An unreadable answer yields an empty object, which the later `contains` assertion then
    // rejects.
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, aPath});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// A plain split on commas with no handling of quotes. A field holding a comma would shift every
// later index.
QList<QByteArray> CsvFields(const QByteArray& aLine)
{
    // the example's captions hold no commas or quotes
    return aLine.split(',');
}

}  // namespace

TEST_F(CommandLineTest, ResultsInCsvJsonAndWorkbookHoldTheSummariesNumbersAndMarkAnOutdatedRun)
{
    UseModel(KAVELO_MODEL);
    // Runs 1 and 3 are calculated, and run 6 is left without results.
    const TProgramResult calculation = RunProgram({"calculate", "--project", "Example", "--runs", "1,3", "--cores", "2"});
    ASSERT_EQ(calculation.Code, 0) << calculation.Err.toStdString();
    {
        // run 3's results came from other inputs
        TDACDatabase db;
        ConnectTestDatabase(db, DatabasePath());
        // Only the status is changed. Run 3's summary files stay on disk, so its numbers are still
        // exported, marked Outdated.
        db.ExecuteDirect(QStringLiteral("UPDATE RUNS SET RUNRESULTS='Outdated' WHERE RUNID=3"));
        db.Disconnect();
    }
    const QVector<TSubstanceMaxima> summary1 = TSummaryMaxima::Read(RunFile(1, "sum"));
    const QVector<TSubstanceMaxima> summary3 = TSummaryMaxima::Read(RunFile(3, "sum"));
    // Run 1 needs at least two substances; one sheet per substance is checked for them at the end.
    ASSERT_GE(summary1.size(), 2);
    ASSERT_GE(summary3.size(), 1);
    const QMap<int, QVector<TSubstanceMaxima>> summaries{{1, summary1}, {3, summary3}};

    // CSV
    const TProgramResult csv = RunProgram({"results", "--project", "Example", "--runs", "1,3,6", "--csv"});
    ASSERT_EQ(csv.Code, 0) << csv.Err.toStdString();
    const QList<QByteArray> lines = csv.Out.toUtf8().trimmed().split('\n');
    // The header, one line per substance of runs 1 and 3, and a single line for run 6.
    ASSERT_EQ(lines.size(), 1 + summary1.size() + summary3.size() + 1);
    EXPECT_EQ(QString::fromUtf8(lines[0]), TResultExport::CsvHeader().join(QLatin1Char(',')));
    EXPECT_TRUE(lines[0].startsWith("run,caption,status,substance,role,water_max,water_max_date,water_twa_1,water_twa_2,"));
    EXPECT_TRUE(lines[0].endsWith("sediment_twa_50,sediment_twa_100"));
    // The line cursor follows run 1 and then run 3, each in its summary's substance order. The
    // export must keep that order.
    int line = 1;
    for (const int run : {1, 3}) {
        for (const TSubstanceMaxima& s : summaries.value(run)) {
            SCOPED_TRACE(QStringLiteral("run %1 %2").arg(run).arg(s.Name).toStdString());
            const QList<QByteArray> f = CsvFields(lines[line++]);
            // Fixed columns: run, caption, status, substance, role; water max at 5, its date at 6
            // and the water TWAs from 7; sediment max at 17 and the sediment TWAs from 19.
            ASSERT_EQ(f.size(), 29);
            EXPECT_EQ(f[0].toInt(), run);
            EXPECT_EQ(f[2], run == 3 ? "Outdated" : "Available");
            EXPECT_EQ(QString::fromUtf8(f[3]), s.Name);
            EXPECT_EQ(f[4], s.Parent ? "parent" : "metabolite");
            // An exact double comparison: the CSV must carry enough digits to reproduce the
            // summary's value.
            EXPECT_EQ(f[5].toDouble(), s.Water.Max);
            // a maximum of 0 has no date
            EXPECT_EQ(QString::fromUtf8(f[6]), s.Water.Max == 0 ? QString() : s.Water.MaxDate.toString(Qt::ISODate).left(16));
            for (int w = 0; w < kTwaWindowCount; ++w) {
                // A window without a TWA is an empty field, never 0. Sediment TWAs are compared
                // only when they exist.
                EXPECT_EQ(f[7 + w].isEmpty(), !s.Water.HasTwa[w]);
                if (s.Water.HasTwa[w]) {
                    EXPECT_EQ(f[7 + w].toDouble(), s.Water.Twa[w]);
                }
                if (s.Sediment.HasTwa[w]) {
                    EXPECT_EQ(f[19 + w].toDouble(), s.Sediment.Twa[w]);
                }
            }
            EXPECT_EQ(f[17].toDouble(), s.Sediment.Max);
        }
    }
    // a run without results: its status and no values, never zeros
    const QList<QByteArray> empty = CsvFields(lines[line]);
    ASSERT_EQ(empty.size(), 29);
    EXPECT_EQ(empty[0], "6");
    EXPECT_EQ(empty[2], "not calculated");
    // Every value column of the run with no results, from 5 to 28, is empty.
    for (int c = 5; c < 29; ++c) EXPECT_TRUE(empty[c].isEmpty()) << c;

    // JSON
    const TProgramResult json = RunProgram({"results", "--project", "Example", "--runs", "1,3,6", "--json"});
    ASSERT_EQ(json.Code, 0) << json.Err.toStdString();
    QJsonParseError error;
    const QJsonObject doc = QJsonDocument::fromJson(json.Out.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.Out.toStdString();
    EXPECT_EQ(doc.value("project").toObject().value("caption").toString(), "Example");
    const QJsonArray runs = doc.value("runs").toArray();
    // Runs appear in the requested order, so the first two are the calculated runs 1 and 3.
    ASSERT_EQ(runs.size(), 3);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject run = runs[i].toObject();
        const int id = run.value("id").toInt();
        EXPECT_EQ(run.value("status").toString(), id == 3 ? "Outdated" : "Available");
        const QJsonArray substances = run.value("substances").toArray();
        ASSERT_EQ(substances.size(), summaries.value(id).size());
        for (int k = 0; k < substances.size(); ++k) {
            // QMap::value returns a copy. Keeping that copy in a local variable makes the
            // reference to its element valid for the rest of the loop body.
            const QVector<TSubstanceMaxima> ofRun = summaries.value(id);
            const TSubstanceMaxima& s = ofRun[k];
            const QJsonObject o = substances[k].toObject();
            EXPECT_EQ(o.value("name").toString(), s.Name);
            EXPECT_EQ(o.value("role").toString(), s.Parent ? "parent" : "metabolite");
            // The same checks run on the water and the sediment quantity, each reached through a
            // pointer into the summary.
            for (const auto& [key, q] : {std::pair{"water", &s.Water}, std::pair{"sediment", &s.Sediment}}) {
                const QJsonObject quantity = o.value(key).toObject();
                EXPECT_EQ(quantity.value("max").toDouble(), q->Max);
                EXPECT_EQ(quantity.value("max_date").toString(), q->Max == 0 ? QString() : q->MaxDate.toString(Qt::ISODate).left(16));
                const QJsonObject twa = quantity.value("twa").toObject();
                // The twa object has one key per window, named by the window's days, such as "7"
                // or "100".
                ASSERT_EQ(twa.size(), kTwaWindowCount);
                for (int w = 0; w < kTwaWindowCount; ++w) {
                    const QJsonValue v = twa.value(QString::number(kTwaWindowDays[static_cast<size_t>(w)]));
                    // A window without a TWA must be written as JSON null. A missing key reads as
                    // undefined, which isNull does not accept.
                    EXPECT_EQ(v.isNull(), !q->HasTwa[w]);
                    if (q->HasTwa[w]) {
                        EXPECT_EQ(v.toDouble(), q->Twa[w]);
                    }
                }
            }
        }
    }
    // Run 6 still lists its one substance, with null values in place of numbers.
    const QJsonObject notCalculated = runs[2].toObject();
    EXPECT_EQ(notCalculated.value("id").toInt(), 6);
    const QJsonArray six = notCalculated.value("substances").toArray();
    ASSERT_EQ(six.size(), 1);
    EXPECT_TRUE(six[0].toObject().value("water").toObject().value("max").isNull());
    EXPECT_TRUE(six[0].toObject().value("sediment").toObject().value("twa").toObject().value("100").isNull());

    // the workbook: every row on its first sheet, one sheet per substance
    const QString book = FDir.filePath(QStringLiteral("results.xlsx"));
    const TProgramResult xlsx = RunProgram({"results", "--project", "Example", "--runs", "1,3,6", "--xlsx", book});
    ASSERT_EQ(xlsx.Code, 0) << xlsx.Err.toStdString();
    // The workbook's path is the only thing printed on standard output.
    EXPECT_EQ(xlsx.Out.trimmed(), book);
    const QJsonObject sheets = ReadWorkbook(book);
    ASSERT_TRUE(sheets.contains("All runs")) << QJsonDocument(sheets).toJson().toStdString();
    const QJsonObject all = sheets.value("All runs").toObject();
    // A freeze at A2 keeps the header row in view.
    EXPECT_EQ(all.value("frozen").toString(), "A2");
    EXPECT_GT(all.value("width").toDouble(), 10.0);  // sized to the run names
    const QJsonArray rows = all.value("rows").toArray();
    // The first sheet holds as many rows as the CSV has lines: the header, every substance row and
    // run 6's row.
    ASSERT_EQ(rows.size(), lines.size());
    // The workbook lays out its columns differently from the CSV: name at 4, status at 6, water
    // max at 7, its date at 8, TWAs from 9 and sediment max at 19.
    EXPECT_EQ(rows[0].toArray()[7].toString(), "Global max. water (µg/L)");
    int r = 1;
    for (const int run : {1, 3}) {
        for (const TSubstanceMaxima& s : summaries.value(run)) {
            const QJsonArray row = rows[r++].toArray();
            EXPECT_EQ(row[0].toInt(), run);
            EXPECT_EQ(row[4].toString(), s.Name);
            EXPECT_EQ(row[6].toString(), run == 3 ? "Outdated" : "Available");
            // The maximum must be stored as a number, not as text.
            ASSERT_TRUE(row[7].isDouble());
            EXPECT_EQ(row[7].toDouble(), s.Water.Max);
            if (s.Water.Max == 0)
                EXPECT_TRUE(row[8].isNull());
            else
                EXPECT_EQ(row[8].toString(), "D:" + s.Water.MaxDate.toString(Qt::ISODate).left(19));
            for (int w = 0; w < kTwaWindowCount; ++w) {
                if (s.Water.HasTwa[w])
                    EXPECT_EQ(row[9 + w].toDouble(), s.Water.Twa[w]);
                else
                    EXPECT_TRUE(row[9 + w].isNull());
            }
            EXPECT_EQ(row[19].toDouble(), s.Sediment.Max);
        }
    }
    // the outdated run's values in grey, as on screen
    QList<int> grey;
    for (const QJsonValue& v : all.value("grey").toArray()) grey << v.toInt();
    QList<int> expectedGrey;
    // Sheet rows count from 1 with the header in row 1, so run 3's rows start at 2 + the count of
    // run 1's substances. With two substances in run 1 and one in run 3, the grey list is [4].
    for (int k = 0; k < summary3.size(); ++k) expectedGrey << 2 + static_cast<int>(summary1.size()) + k;
    EXPECT_EQ(grey, expectedGrey);
    const QJsonArray last = rows[r].toArray();
    EXPECT_EQ(last[0].toInt(), 6);
    EXPECT_EQ(last[6].toString(), "not calculated");
    // readable as every other export is: the permissions a new file gets here
    const QString plain = FDir.filePath(QStringLiteral("plain.txt"));
    WriteText(plain, "x");
    // The workbook must get the same permissions as a plain file just written in the same
    // directory.
    EXPECT_EQ(QFileInfo(book).permissions(), QFileInfo(plain).permissions());
    // Run 6's row is empty from column 7 to its end.
    for (int c = 7; c < last.size(); ++c) EXPECT_TRUE(last[c].isNull()) << c;
    // Each substance of run 1 has a sheet of its own name, with a header and at least one row,
    // each naming that substance in column 4.
    for (const TSubstanceMaxima& s : summary1) {
        ASSERT_TRUE(sheets.contains(s.Name)) << s.Name.toStdString();
        const QJsonArray substanceRows = sheets.value(s.Name).toObject().value("rows").toArray();
        EXPECT_GE(substanceRows.size(), 2);
        for (int k = 1; k < substanceRows.size(); ++k) EXPECT_EQ(substanceRows[k].toArray()[4].toString(), s.Name);
    }
}
