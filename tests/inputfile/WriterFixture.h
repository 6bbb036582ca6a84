#pragma once

// Writer and model-job tests share this fixture.
#include "StartupFixture.h"

#include "AnsiText.h"
#include "TApplicationSettings.h"
#include "TCollectionGenerator.h"
#include "TDACDatabase.h"
#include "TKORAInterface.h"
#include "TSaveToKaveloMFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gmock/gmock.h>

#include <optional>

namespace writertest {

inline const char* const kParentA = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C01}";
inline const char* const kIncompleteB = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2C07}";
inline const char* const kDrainD = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2D01}";
inline const char* const kMetSoilD1 = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2D02}";
// Parents whose property texts are longer than their field.
inline const char* const kLongL = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2E01}";
inline const char* const kOddO = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2E02}";
// The example's parent with linear sorption and without metabolites.
inline const char* const kLinearN = "{6F0A1C52-3B7E-4D2A-9C11-0A5E7B1D2E03}";

// INSERT of a copy of one row with some columns changed; the columns come from the table's description.
inline QString CopyRow(const QString& aTable, const QString& aKey, int aFrom, int aTo, const QMap<QString, QString>& aChanges)
{
    QFile f(QStringLiteral(KAVELO_SCHEMA_TABLES "/") + aTable + QStringLiteral(".table"));
    if (!f.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("no description of ") + aTable);
    QStringList columns, values;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.size() < 2 || words[0] != QStringLiteral("column")) continue;
        columns << words[1];
        values << (words[1] == aKey ? QString::number(aTo) : aChanges.value(words[1], words[1]));
    }
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4=%5")
        .arg(aTable, columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')), aKey)
        .arg(aFrom);
}

// The example database with runs of the other kinds beside its six, and the
// stand-in plug-in over the example store plus a parent with one soil metabolite.
class WriterTest : public StartupTest {
public:
    void SetUp() override
    {
        StartupTest::SetUp();
        const QString kora = FDir.filePath(QStringLiteral("kora"));
        ASSERT_TRUE(QDir().mkpath(kora));
        ASSERT_TRUE(QFile::copy(QStringLiteral(KORA_STANDIN), kora + QStringLiteral("/libkora.so")));
        WriteText(kora + QStringLiteral("/kora_store.json"), TestStore());
        TRegistryKey(TRegistryRoot::CurrentUser, QStringLiteral("SOFTWARE\\Velderwerk\\KORA"))
            .WriteString(QStringLiteral("kora_dll"), kora + QStringLiteral("/libkora.so"));

        const QString macroFile = QStringLiteral("'/data/macro/D3_maize_p.m2t'");
        MakeDatabase(
            {
                QStringLiteral("UPDATE PROJECTS SET PATH='%1'").arg(FDir.filePath(QStringLiteral("Projects/Example"))),
                // the stream's upstream catchment is treated, so its correction factors are written
                QStringLiteral("UPDATE RUNS SET RATIOUPSTREAMBOUND=0.5 WHERE RUNID=3"),
                CopyRow("WATERLAYER", "WATERLAYERID", 1, 20,
                        {{"CAPTION", "'Constant one'"}, {"HYDROLOGYTYPEID", "3"}, {"NUMBEROFSEGMENTS", "1"}, {"HTCONSTWATERHEIGHT", "0.3"},
                         {"HTCONSTFLOWVELOCITY", "250"}}),
                CopyRow("WATERLAYER", "WATERLAYERID", 1, 21,
                        {{"CAPTION", "'Constant two'"}, {"HYDROLOGYTYPEID", "3"}, {"NUMBEROFSEGMENTS", "2"}, {"OPTDIS", "1"},
                         {"COFDISPHSINP", "25"}, {"HTCONSTWATERHEIGHT", "0.45"}, {"HTCONSTFLOWVELOCITY", "0.0123456789012"}}),
                CopyRow("LOCATIONS", "LOCATIONID", 1, 20,
                        {{"CAPTION", "'C1_Constant'"}, {"WATERLAYERID", "20"}, {"LOCKED", "'NO'"},
                         {"METEOFILENAME", "'/data/weather/stations/own_station_number_1.met'"}}),
                CopyRow("LOCATIONS", "LOCATIONID", 1, 21, {{"CAPTION", "'C2_Constant'"}, {"WATERLAYERID", "21"}, {"LOCKED", "'NO'"}}),
                CopyRow("RUNS", "RUNID", 1, 7, {{"CAPTION", "'constant one segment'"}, {"LOCATIONID", "20"}}),
                CopyRow("RUNS", "RUNID", 1, 8, {{"CAPTION", "'constant two segments'"}, {"LOCATIONID", "21"}}),
                CopyRow("RUNS", "RUNID", 4, 9,
                        {{"CAPTION", "'drainage one soil metabolite'"}, {"SUBSTANCEGUID", QStringLiteral("'%1'").arg(kDrainD)},
                         {"LATENTRYFILE", macroFile}}),
                CopyRow("RUNS", "RUNID", 4, 10, {{"CAPTION", "'drainage folder'"}, {"LATENTRYFILE", macroFile}}),
                CopyRow("RUNS", "RUNID", 4, 11,
                        {{"CAPTION", "'drainage one, no folder'"}, {"SUBSTANCEGUID", QStringLiteral("'%1'").arg(kDrainD)},
                         {"LATENTRYFILE", "'x_p.txt'"}}),
                CopyRow("RUNS", "RUNID", 5, 12, {{"CAPTION", "'run-off folder'"}, {"LATENTRYFILE", "'/data/przm/R1_maize-C1.p2t'"}}),
            },
            true);
        StartAgain();
    }
    void TearDown() override
    {
        FLifetime.reset();
        StartupTest::TearDown();
    }

    static QByteArray TestStore()
    {
        QJsonObject store = QJsonDocument::fromJson(ReadText(QStringLiteral(KORA_STANDIN_STORE))).object();
        QJsonArray substances = store.value(QStringLiteral("Substances")).toArray();
        QJsonObject parent = substances.at(0).toObject();
        for (const auto& [guid, code] : {std::pair{kDrainD, "Drain-D"}, std::pair{kMetSoilD1, "MetSoil-D1"}}) {
            parent.insert(QStringLiteral("GUID"), QString::fromLatin1(guid));
            parent.insert(QStringLiteral("Code"), QString::fromLatin1(code));
            substances.append(parent);
        }
        const auto variant = [&](const char* aGUID, const char* aCode, std::initializer_list<std::pair<const char*, const char*>> aValues) {
            QJsonObject s = substances.at(0).toObject();
            QJsonObject properties = s.value(QStringLiteral("Properties")).toObject();
            for (const auto& [name, value] : aValues) properties.insert(QString::fromLatin1(name), QString::fromLatin1(value));
            s.insert(QStringLiteral("GUID"), QString::fromLatin1(aGUID));
            s.insert(QStringLiteral("Code"), QString::fromLatin1(aCode));
            s.insert(QStringLiteral("Properties"), properties);
            substances.append(s);
        };
        variant(kLongL, "Long-L", {{"KomSed", "1.23456789E-10"}, {"DT50WatRef", "123.456789012345"}, {"DT50Ref", "0.1234567891"}});
        variant(kOddO, "Odd-O", {{"TemRefTra", "twenty degrees C"}});
        variant(kLinearN, "Linear-N", {{"ExpFreSed", "1"}, {"ExpFreSus", "1"}});
        store.insert(QStringLiteral("Substances"), substances);
        QJsonArray links = store.value(QStringLiteral("Metabolites")).toArray();
        links.append(QJsonObject{{"Parent", kDrainD}, {"Metabolite", kMetSoilD1}, {"Compartment", 1}, {"FraPrtDau", "0.5"}});
        store.insert(QStringLiteral("Metabolites"), links);
        return QJsonDocument(store).toJson();
    }

    TDACDatabase& DB() { return TDACDatabaseConnection::GetSingleton().GetDACDatabase(); }
    static int LateralEntryType(int aRunID) { return TCollectionGenerator::GenRun(aRunID, false)->Item(0)->LATERALENTRYTYPEID(); }
    QString RunDir() const { return FDir.filePath(QStringLiteral("Projects/Example/KAVELO")); }
    // Small lateral-entry files where the example's drainage and run-off runs look for them: a
    // drainage event and a run-off event with erosion after the first application.
    void WriteEntryFiles() const
    {
        // an event in every year of the example's runs (1975 to 1994), shortened or not: no year
        // of a run is without its entry file's rows
        QByteArray drainage = "KAVELO lateral entries 1\r\nRoute Drainage\r\nTime Water(mm/h) Parent-A(mg/m2/h) MetSoil-A4(mg/m2/h)\r\n"
                              "02-Nov-1975-13h00 0.2 0.002 0\r\n02-Nov-1975-14h00 0.3 0.003 0.0001\r\n";
        QByteArray runOff = "KAVELO lateral entries 1\r\nRoute RunOff\r\nTime Water(mm/h) Parent-A(mg/m2/h) Soil(kg/m2/h) Eroded:Parent-A(mg/m2/h)\r\n"
                            "20-May-1975-15h00 2.5 0.04 0.01 0.02\r\n";
        for (int year = 1976; year <= 1994; ++year) {
            drainage += QStringLiteral("15-Jan-%1-06h00 0.1 0.0001 0\r\n").arg(year).toLatin1();
            runOff += QStringLiteral("20-May-%1-15h00 1.5 0.001 0.005 0.001\r\n").arg(year).toLatin1();
        }
        WriteText(FDir.filePath(QStringLiteral("Projects/Example/MACRO/maize/D3_maize.m2t")), drainage);
        WriteText(FDir.filePath(QStringLiteral("Projects/Example/PRZM/maize/R1_maize.p2t")), runOff);
    }

    // Writes the run's file and answers its lines.
    // aHighSorption: the thinner sediment or not, whatever the rule says.
    QStringList Write(int aRunID, bool aSave = true, std::optional<bool> aHighSorption = std::nullopt)
    {
        TSaveToKaveloMFile writer;
        writer.CreateInputFile(aRunID, aSave, aHighSorption);
        EXPECT_EQ(writer.OutputPath(), RunDir() + QStringLiteral("/%1.txw").arg(aRunID));
        return writer.getInputList();
    }
    std::string ErrorOfWrite(int aRunID)
    {
        try {
            TSaveToKaveloMFile writer;
            writer.CreateInputFile(aRunID, true);
        } catch (const Exception& e) {
            return e.Message().toStdString();
        }
        return "no error";
    }

    // A test's database and run files after a calculation, kept for later tests of the process:
    // tests that read what the model left need not run it again.
    struct TKeptCalculation {
        std::unique_ptr<QTemporaryDir> Dir;
        QString Folder;  // the test folder the database names
    };
    // Keeps this test's database and run files in aKept.
    void KeepCalculation(TKeptCalculation& aKept)
    {
        FLifetime.reset();  // the database file is whole once closed
        auto dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir->isValid());
        ASSERT_TRUE(QFile::copy(DatabasePath(), dir->filePath(QStringLiteral("example.fdb"))));
        ASSERT_TRUE(CopyFiles(RunDir(), dir->filePath(QStringLiteral("runs"))));
        aKept.Folder = FDir.path();
        aKept.Dir = std::move(dir);
        StartAgain();
    }
    // Puts aKept's database, its project folder moved to this test's, and run files in place of this test's.
    void RestoreCalculation(const TKeptCalculation& aKept)
    {
        ASSERT_TRUE(aKept.Dir);
        FLifetime.reset();
        ASSERT_TRUE(QFile::remove(DatabasePath()));
        ASSERT_TRUE(QFile::copy(aKept.Dir->filePath(QStringLiteral("example.fdb")), DatabasePath()));
        {
            TDACDatabase db;
            ConnectTestDatabase(db, DatabasePath());
            db.ExecuteDirect(QStringLiteral("UPDATE PROJECTS SET PATH=REPLACE(PATH, '%1', '%2')").arg(aKept.Folder, FDir.path()));
            db.Disconnect();
        }
        ASSERT_TRUE(CopyFiles(aKept.Dir->filePath(QStringLiteral("runs")), RunDir()));
        // the records name the weather and entry files the model read, which moved with the folder
        for (const QFileInfo& record : QDir(RunDir()).entryInfoList({QStringLiteral("*.sha256")}, QDir::Files))
            WriteText(record.filePath(), ReadText(record.filePath()).replace(aKept.Folder.toUtf8(), FDir.path().toUtf8()));
        StartAgain();
    }
    void StartAgain()
    {
        TApplicationLifetime::CreateSubstanceInterface();
        FLifetime = std::make_unique<TApplicationLifetime>(Options());
        FLifetime->StartUp();
    }
    // The files of folder aFrom into aTo, in place of those of the same name.
    static bool CopyFiles(const QString& aFrom, const QString& aTo)
    {
        if (!QDir().mkpath(aTo)) return false;
        for (const QString& name : QDir(aFrom).entryList(QDir::Files)) {
            const QString target = QDir(aTo).filePath(name);
            if (QFile::exists(target) && !QFile::remove(target)) return false;
            if (!QFile::copy(QDir(aFrom).filePath(name), target)) return false;
        }
        return true;
    }

    std::unique_ptr<TApplicationLifetime> FLifetime;
};

}  // namespace writertest
