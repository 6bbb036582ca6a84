#pragma once

// The tests of the command line, on this computer and on a Slurm cluster, share this fixture.
#include "StartupFixture.h"

#include "ExampleEntryFiles.h"

#include "TDACDatabase.h"

#include <QDeadlineTimer>
#include <QDirIterator>
#include <QThread>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace commandlinetest {

// What a finished program left.
struct TProgramResult {
    int Code = -1;
    QString Out;
    QString Err;
};

// The real program in a program folder of its own: a copy of the program, its
// ini file naming the example database, the database engine's root folder and
// a model program beside it, the weather files under the drive root, and the
// stand-in substance library registered in this test's settings.
class CommandLineTest : public StartupTest {
public:
    void SetUp() override
    {
        StartupTest::SetUp();
        MakeDatabase({ShortRuns(2)}, true);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KAVELO_PROGRAM), Executable()));
        const QString root = QStringLiteral(KAVELO_FIREBIRD_ROOT);
        ASSERT_TRUE(QDir().mkpath(ProgramDir() + QStringLiteral("/intl")));
        for (const char* entry : {"firebird.conf", "plugins", "firebird.msg", "intl/fbintl.conf"})
            ASSERT_TRUE(QFile::link(root + QLatin1Char('/') + QString::fromLatin1(entry),
                                    ProgramDir() + QLatin1Char('/') + QString::fromLatin1(entry)))
                << entry;
        // the engine refuses its character-set module through a link
        ASSERT_TRUE(QFile::copy(root + QStringLiteral("/intl/libfbintl.so"), ProgramDir() + QStringLiteral("/intl/libfbintl.so")));
        ASSERT_TRUE(QFile::link(QStringLiteral(KAVELO_MET_ROOT), FDir.filePath(QStringLiteral("PELKA"))));
        FEnvironment = QProcessEnvironment::systemEnvironment();
        FEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"), FSandbox.Path() + QStringLiteral("/user"));
        FEnvironment.insert(QStringLiteral("XDG_CONFIG_DIRS"), FSandbox.Path() + QStringLiteral("/machine"));
        FEnvironment.insert(QStringLiteral("TMPDIR"), FDir.path());
        FEnvironment.remove(QStringLiteral("TMP"));
        FEnvironment.remove(QStringLiteral("TEMP"));
    }

    // The synthetic drainage and run-off files of the example's runs 4 and 5, as the build writes them.
    void WriteEntryFiles() { WriteExampleEntryFiles(FDir.path()); }

    // A copy, not a link: its processes are told apart from other tests' by their program file.
    void UseModel(const char* aProgram) { ASSERT_TRUE(QFile::copy(QString::fromLatin1(aProgram), ModelPath())); }
    QString ModelPath() const { return ProgramDir() + QStringLiteral("/kavelo_focus_3"); }
    QString RunFile(int aRunID, const char* aExtension) const
    {
        return FDir.filePath(QStringLiteral("PelkaProjects/Example/KAVELO/%1.%2").arg(aRunID).arg(QString::fromLatin1(aExtension)));
    }

    std::unique_ptr<QProcess> Start(const QStringList& aArgs)
    {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(FEnvironment);
        p->start(Executable(), aArgs);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    static TProgramResult Finish(QProcess& aProgram)
    {
        EXPECT_TRUE(aProgram.waitForFinished(120000));
        TProgramResult r;
        r.Code = aProgram.exitStatus() == QProcess::NormalExit ? aProgram.exitCode() : -1;
        r.Out = QString::fromLocal8Bit(aProgram.readAllStandardOutput());
        r.Err += QString::fromLocal8Bit(aProgram.readAllStandardError());
        return r;
    }
    TProgramResult RunProgram(const QStringList& aArgs)
    {
        auto p = Start(aArgs);
        return Finish(*p);
    }
    // The next line of standard error (waits for it; empty when the program ended first).
    static QString NextErrorLine(QProcess& aProgram, QString& aSeen)
    {
        aProgram.setReadChannel(QProcess::StandardError);
        while (!aProgram.canReadLine())
            if (!aProgram.waitForReadyRead(60000)) return QString();
        const QString line = QString::fromLocal8Bit(aProgram.readLine());
        aSeen += line;
        return line;
    }

    // Reads standard error up to the line that starts with aStart; empty when the program ended first.
    static QString ErrorLineStartingWith(QProcess& aProgram, const QString& aStart, QString& aSeen)
    {
        QString line;
        do {
            line = NextErrorLine(aProgram, aSeen);
        } while (!line.isEmpty() && !line.startsWith(aStart));
        return line;
    }

    // RUNRESULTS of every run as the database holds it, read by a connection of this process.
    QMap<int, QString> StoredStatuses() const
    {
        TDACDatabase db;
        ConnectTestDatabase(db, DatabasePath());
        std::unique_ptr<IDACQuery> query;
        db.OpenQuery(QStringLiteral("SELECT RUNID, RUNRESULTS FROM RUNS WHERE PROJECTID=3"), query);
        QMap<int, QString> statuses;
        while (query->Next()) statuses.insert(query->Value(0).toInt(), query->Value(1).toString());
        query->Close();
        db.Disconnect();
        return statuses;
    }
    // Runs an SQL statement on the database, by a connection of this process.
    void Execute(const QString& aSQL) const
    {
        TDACDatabase db;
        ConnectTestDatabase(db, DatabasePath());
        db.ExecuteDirect(aSQL);
        db.Disconnect();
    }
    // The names of the run folder's files, with their contents.
    QMap<QString, QByteArray> RunFolderFiles() const
    {
        QMap<QString, QByteArray> files;
        const QDir dir(FDir.filePath(QStringLiteral("PelkaProjects/Example/KAVELO")));
        for (const QString& name : dir.entryList(QDir::Files)) files.insert(name, ReadText(dir.filePath(name)));
        return files;
    }
    // Statuses as `status --json` reports them.
    QMap<int, QString> ReportedStatuses()
    {
        const TProgramResult r = RunProgram({"status", "--project", "Example", "--json"});
        EXPECT_EQ(r.Code, 0) << r.Err.toStdString();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(r.Out.toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << r.Out.toStdString();
        QMap<int, QString> statuses;
        for (const QJsonValue& run : doc.object().value("runs").toArray())
            statuses.insert(run.toObject().value("id").toInt(), run.toObject().value("status").toString());
        return statuses;
    }
    // Processes whose program is this test's model.
    // Whether a model process is at work within aMs: the next job starts a moment after a line
    // about the one before, later on a loaded machine.
    bool ModelAtWork(int aMs = 10000) const
    {
        const QDeadlineTimer deadline(aMs);
        while (ModelProcesses() == 0) {
            if (deadline.hasExpired()) return false;
            QThread::msleep(5);
        }
        return true;
    }
    int ModelProcesses() const
    {
        int count = 0;
        const QString model = QFileInfo(ModelPath()).canonicalFilePath();
        QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            const QString exe = QFileInfo(it.next() + QStringLiteral("/exe")).symLinkTarget();
            if (exe == model) ++count;
        }
        return count;
    }

    QProcessEnvironment FEnvironment;
};

inline const QMap<int, QString> kNotCalculated{{1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}};

}  // namespace commandlinetest
