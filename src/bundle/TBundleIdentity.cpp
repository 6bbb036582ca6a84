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
    return {info.fileName(), TAboutVersions::Read(info.absolutePath()).ModelVersion, Sha256OfFile(aPath)};
}

TProgramIdentity SubstancePlugin()
{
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
