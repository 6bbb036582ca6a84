/*
 * Describes the programs a bundle's results depend on and the machine: the model by its file name,
 * the version from its folder's version file and its SHA-256, the loaded substance plug-in
 * likewise, and the system as one line.
 */
#include "TBundleIdentity.h"

#include "FileUtils.h"
#include "TAboutVersions.h"
#include "TKORAInterface.h"

#include <QFileInfo>
#include <QSysInfo>

namespace TBundleIdentity {

TProgramIdentity Model(const QString& aPath)
{
    const QFileInfo info(aPath);
    QString version = TAboutVersions::Read(info.absolutePath()).ModelVersion;
    // the version file names the program before its version
    if (version.startsWith(info.fileName() + QLatin1Char(' '))) version = version.mid(info.fileName().size() + 1);
    return {info.fileName(), version, Sha256OfFile(aPath)};
}

TProgramIdentity SubstancePlugin()
{
    // With no plug-in loaded, all three fields of the identity stay empty.
    if (!TKORAInterface::Created()) return {};
    const QString path = TKORAInterface::GetSingleton().DLLPath();
    return {QFileInfo(path).fileName(), TKORAInterface::Version(true), Sha256OfFile(path)};
}

QString OperatingSystem()
{
    return QStringLiteral("%1 (%2 %3, %4)")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture());
}

}  // namespace TBundleIdentity
