#include "TApplicationLifetime.h"

#include "DelphiFormat.h"
#include "FileUtils.h"
#include "IDialogs.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TCalculation.h"
#include "TDACDatabase.h"
#include "TDBVersion.h"
#include "TDatabaseCompletion.h"
#include "TFileLock.h"
#include "TFirstStart.h"
#include "TInstallLayout.h"
#include "TInstanceMarker.h"
#include "TKORAInterface.h"
#include "TProcessFormats.h"
#include "TProjectsRoot.h"
#include "TRunFiles.h"
#include "TRunProjectSource.h"
#include "TTableSupport.h"
#include "TVersionInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <ctime>

EStartupError::EStartupError(const QString& aCause) : Exception(QStringLiteral("Kavelo cannot start: \r\n") + aCause), FCause(aCause) {}

QString TApplicationLifetime::ShellLockFile(const QString& aAppDir)
{
    // The program lives in a folder of its own beside the shell's files.
    return QDir::cleanPath(aAppDir + QStringLiteral("/..")) + QStringLiteral("/Pelka.lck");
}

QString TApplicationLifetime::ModelContext(const QString& aKORAVersion)
{
    return aKORAVersion.contains(QStringLiteral("3.3")) ? QStringLiteral("MODEL=KAVELO/SHELL=FOCUS_KAVELO;1")
                                                        : QStringLiteral("MODEL=KAVELO/SHELL=FOCUS_KAVELO;2");
}

TApplicationLifetime::TEntryCheck TApplicationLifetime::CheckEntry(TInstanceMarker& aMarker, const QString& aAppDir,
                                                                   const QString& aMarkerFolder)
{
    if (!aMarker.Acquire()) {
        TInstanceMarker::RequestBringToFront(aMarker.Title(), aMarkerFolder);
        return ecAlreadyRunning;
    }
    if (TInstanceMarker::HeldElsewhere(ShellWindowTitle(), aMarkerFolder) && !QFileInfo::exists(ShellLockFile(aAppDir)))
        return ecShellWithoutLockFile;
    return ecStart;
}

void TApplicationLifetime::CreateSubstanceInterface()
{
    TKORAInterface::CreateSingleton(QStringLiteral("."));
}

TApplicationLifetime::TApplicationLifetime(TStartupOptions aOptions) : FOptions(std::move(aOptions))
{
    if (FOptions.Dialogs) FPreviousDialogs = SetDialogs(FOptions.Dialogs);
    if (FOptions.YieldHook) SetYieldHook(FOptions.YieldHook);
}

TApplicationLifetime::~TApplicationLifetime()
{
    ShutDown();
    if (FOptions.YieldHook) SetYieldHook(nullptr);
    if (FOptions.Dialogs) SetDialogs(FPreviousDialogs);
}

void TApplicationLifetime::StartUp()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    try {
        TApplicationSettings& settings = TApplicationSettings::CreateSingleton(FOptions.ExecutablePath);
        settings.CheckAndCreateHKCURegistry();
        RemoveOldPages();
        // new projects are made in the projects folder of this installation
        TTableEnvironment::SetDriveRoot(settings.DriveRoot());
        SetDefaultProjectsRoot(settings.ProjectsRoot());
        TDBVersion::CreateSingleton();
        TVersionInfo::CreateSingleton();
        TFileLock::CreateSingleton();
        TDACDatabaseConnection::CreateSingleton();
        TDACDatabase& db = TDACDatabaseConnection::GetSingleton().GetDACDatabase();
        db.SetServerBoolTrue(QStringLiteral("YES"));
        db.SetServerBoolFalse(QStringLiteral("NO"));
        const QString clientDir = FOptions.ClientDir.isEmpty() ? settings.ProgramDir() : FOptions.ClientDir;
        const QString database = FOptions.DatabaseFile.isEmpty() ? settings.DatabaseNamePath() : FOptions.DatabaseFile;
        try {
            db.Connect(dtDBXFirebirdEmbeddedLckFile, QString(), database, settings.DatabaseUserName(), settings.DatabasePassword(), false,
                       clientDir);
        } catch (const EFileLocked& e) {
            // the lock file keeps writers apart; a reader shares the file with the one that holds it
            if (!FOptions.ReadOnly)
                throw EFileLocked(
                    e.Message() +
                    QStringLiteral("\rAnother KAVELO program (its windows, or a calculation on the command line) has this database "
                                   "open: close it first. The commands that only read (list, status, results, risk, diff, report, bundle) work "
                                   "beside it."));
            db.Connect(dtDBXFirebirdEmbedded, QString(), database, settings.DatabaseUserName(), settings.DatabasePassword(), false,
                       clientDir);
            FBesideWriter = true;
        }
        // before the start-up's own writes (shipped projects, the completion of runs)
        TDBVersion::CheckNotNewer(db);
        if (settings.Layout().Installed() && !FBesideWriter)
            TFirstStart::AdoptShippedProjects(db, settings.ProjectsRoot(), TFirstStart::ShippedProjects(settings.Layout()));
        FRunProjectSource = std::make_unique<TRunProjectSource>(&db);
        TRunFiles::SetProjectSource(FRunProjectSource.get());
    } catch (const EAssertionFailed& e) {
        throw EStartupError(e.FullMessage());
    } catch (const EDatabaseError& e) {
        throw EStartupError(ShortMessageWithSQL(e.Message()));
    } catch (const Exception& e) {
        throw EStartupError(e.Message());
    }

    const QString context = ModelContext(TKORAInterface::Version());
    if (!TKORAInterface::SetModelVersions(context))
        Dialogs().ShowWarning(Format("Failed to initialize KORA with modelversion %s. KORA now has no modelversion context!", {context}));

    if (FOptions.CreateFindDialog) FOptions.CreateFindDialog();
    TProcessFormats::Fix();
    // the program that holds the database completed it and follows its own calculations
    if (FBesideWriter) return;
    try {
        TDatabaseCompletion::Complete(TDACDatabaseConnection::GetSingleton().GetDACDatabase());
    } catch (const EDatabaseError& e) {
        // a damaged file shows first here: the program cannot start on it
        if (e.IsUnusableDatabase()) throw EStartupError(ShortMessageWithSQL(e.Message()));
        throw;
    }
    // the instance marker is ours: a run still marked as being calculated was
    // left by a calculation that died (killed, or its terminal closed)
    QStringList settled;
    TCalculation::SettleLeftRuns(0, &settled);
    if (!settled.isEmpty()) Dialogs().ShowWarning(settled.join(QLatin1Char('\r')));
    if (!FFirstStart.isEmpty()) Dialogs().ShowInformation(FFirstStart);
    FFirstStart.clear();
}

void TApplicationLifetime::RemoveOldPages()
{
    // pages of earlier sessions pile up in the cache folder; a day is long enough to read one
    try {
        TApplicationSettings::RemoveOldPages(TInstallLayout::UserCacheDir(), QDateTime::currentDateTime().addDays(-1));
    } catch (const Exception&) {
        // a page that cannot go is no reason not to start
    }
}

void TApplicationLifetime::PrepareUser()
{
    try {
        FFirstStart = TFirstStart::Prepare(TInstallLayout::Of(FOptions.ExecutablePath));
    } catch (const Exception& e) {
        throw EStartupError(e.Message());
    }
}

bool TApplicationLifetime::StartUpOrShowFailure()
{
    try {
        // the substance library of an installed program is registered before it is looked for
        PrepareUser();
        CreateSubstanceInterface();
        StartUp();
        return true;
    } catch (const EStartupError& e) {
        Dialogs().ShowError(e.Message());
    } catch (const EAssertionFailed& e) {
        Dialogs().ShowError(EStartupError(e.FullMessage()).Message());
    } catch (const Exception& e) {
        // The substance interface and the completion fail with their own messages.
        Dialogs().ShowError(TDACDatabaseConnection::Created() ? e.Message() : EStartupError(e.Message()).Message());
    }
    ShutDown();
    return false;
}

QStringList TApplicationLifetime::ShutDown()
{
    QStringList failures;
    const auto step = [&failures](bool aCreated, const std::function<void()>& aDestroy) {
        if (!aCreated) return;
        try {
            aDestroy();
        } catch (const std::exception& e) {
            failures << QString::fromUtf8(e.what());
        }
    };
    if (FOptions.DestroyFindDialog) {
        step(true, FOptions.DestroyFindDialog);
        FOptions.DestroyFindDialog = nullptr;
    }
    step(TKORAInterface::Created(), [] { TKORAInterface::DestroySingleton(); });
    if (FRunProjectSource) {
        // another source installed since stays
        const IRunProjectSource* current = TRunFiles::SetProjectSource(nullptr);
        if (current != FRunProjectSource.get()) TRunFiles::SetProjectSource(current);
        FRunProjectSource.reset();
    }
    step(TDACDatabaseConnection::Created(), [] { TDACDatabaseConnection::DestroySingleton(); });
    step(TFileLock::Created(), [] { TFileLock::DestroySingleton(); });
    step(TVersionInfo::Created(), [] { TVersionInfo::DestroySingleton(); });
    step(TDBVersion::Created(), [] { TDBVersion::DestroySingleton(); });
    step(TApplicationSettings::Created(), [] { TApplicationSettings::DestroySingleton(); });
    TTableEnvironment::ResetDriveRoot();
    TProcessFormats::Restore();
    return failures;
}
