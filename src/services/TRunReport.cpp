#include "TRunReport.h"

#include "CommonKORAConstants.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TCollectionGenerator.h"
#include "TKORAInterface.h"
#include "TRunFiles.h"
#include "TRunStatuses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace TRunReport {

TSummaryReportRun RunOf(int aRunID)
{
    const auto runs = TCollectionGenerator::GenRun(aRunID, false);
    if (runs->Count() == 0) throw Exception(Format("There is no run %d", {aRunID}));
    TdciRUNS* run = runs->Item(0);
    TSummaryReportRun r;
    r.RunID = aRunID;
    r.Caption = run->CAPTION();
    // results of other inputs than the run has now are not shown as the stored status says
    r.Status = TRunStatuses::Effective(aRunID);
    r.RunDir = TRunFiles::RunDir(aRunID);
    r.Project = TCollectionGenerator::GenProject(run->PROJECTID())->Item(0)->CAPTION();
    const auto location = TCollectionGenerator::GenLocation(run->LOCATIONID());
    r.Location = location->Item(0)->CAPTION();
    r.WaterBody = TCollectionGenerator::GenWaterLayer(location->Item(0)->WATERLAYERID())->Item(0)->CAPTION();
    const QString code = TKORAInterface::GetSubstanceCodeByGUID(run->SUBSTANCEGUID());
    r.Substances << (code.isEmpty() ? Format("unknown substance %s", {run->SUBSTANCEGUID()}) : code);
    for (const int compartment : {CommonKORAConstants::CompartmentSoil, CommonKORAConstants::CompartmentWater,
                                  CommonKORAConstants::CompartmentSediment}) {
        TKORAEntryList metabolites;
        TKORAInterface::GetMetaboliteGUIDList(run->SUBSTANCEGUID(), compartment, true, true, metabolites);
        for (const TKORAEntry& m : metabolites) {
            const QString metabolite = KORAInfoValue(m.Info, QStringLiteral("SubstanceCode"));
            if (!r.Substances.contains(metabolite)) r.Substances << metabolite;
        }
    }
    return r;
}

TReportContext Context(IHTMLViewer* aViewer)
{
    TReportContext context;
    context.TemporaryFolder = PageFolder();
    context.GUIVersion = TApplicationTexts::ApplicationNameFileVersion();
    context.KORAVersion = TKORAInterface::Version();
    context.Viewer = aViewer;
    return context;
}

QString PageFolder()
{
    const TApplicationSettings& settings = TApplicationSettings::GetSingleton();
    const QString temporary = settings.TempDir();
    if (QDir(temporary) != QDir(settings.AppDir())) return temporary;
    // the program's folder may be an installation, and is no place for pages
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/kavelo");
    if (!QDir().mkpath(cache)) throw EInOutError(Format("Could not create directory \"%s\"", {cache}));
    return cache + QLatin1Char('/');
}

QString OutputProblem(const QString& aPath, const QString& aDatabasePath)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(aPath);
    struct stat target {};
    if (::lstat(path.constData(), &target) != 0) {
        if (errno != ENOENT) return Format("\"%s\" cannot be examined: %s", {aPath, QString::fromLocal8Bit(std::strerror(errno))});
        const QString folder = QFileInfo(aPath).absolutePath();
        struct stat info {};
        if (::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
            return Format("The folder \"%s\" of \"%s\" does not exist", {folder, aPath});
        if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
            return Format("The folder \"%s\" is not writable: \"%s\" cannot be made there", {folder, aPath});
        return QString();
    }
    if (S_ISLNK(target.st_mode)) return Format("\"%s\" is a symbolic link: give the path of a regular file or a new name", {aPath});
    if (!S_ISREG(target.st_mode)) return Format("\"%s\" is not a regular file: give the path of a regular file or a new name", {aPath});
    struct stat database {};
    if (!aDatabasePath.isEmpty() && ::stat(QFile::encodeName(aDatabasePath).constData(), &database) == 0 &&
        database.st_dev == target.st_dev && database.st_ino == target.st_ino)
        return Format("\"%s\" is the database file: the page never replaces it", {aPath});
    if (::access(QFile::encodeName(QFileInfo(aPath).absolutePath()).constData(), W_OK | X_OK) != 0)
        return Format("The folder of \"%s\" is not writable: the page cannot be written there", {aPath});
    return QString();
#else
    const QFileInfo target(aPath);
    if (target.isSymLink()) return Format("\"%s\" is a symbolic link: give the path of a regular file or a new name", {aPath});
    if (target.exists() && !target.isFile())
        return Format("\"%s\" is not a regular file: give the path of a regular file or a new name", {aPath});
    if (target.exists() && target.canonicalFilePath() == QFileInfo(aDatabasePath).canonicalFilePath())
        return Format("\"%s\" is the database file: the page never replaces it", {aPath});
    if (!QFileInfo(target.absolutePath()).isDir())
        return Format("The folder \"%s\" of \"%s\" does not exist", {target.absolutePath(), aPath});
    return QString();
#endif
}

QString Write(int aRunID, const QString& aPath)
{
    if (aPath.isEmpty()) return TSummaryReport::Write(RunOf(aRunID), Context());
    TSummaryReport::WriteTo(RunOf(aRunID), Context(), aPath);
    return aPath;
}

}  // namespace TRunReport
