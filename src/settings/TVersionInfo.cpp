/*
 * Parses a four-number version text, by default the one compiled into the build, into its parts
 * and renders it without trailing zeros.
 */
#include "TVersionInfo.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QStringList>

// The two levels make the preprocessor expand the version macros before turning them into text, so
// the number appears rather than the macro's name.
#define KAVELO_STRINGIFY2(x) #x
#define KAVELO_STRINGIFY(x) KAVELO_STRINGIFY2(x)

QString TVersionInfo::BuildVersionText()
{
    return QStringLiteral(KAVELO_STRINGIFY(KAVELO_VERSION_MAJOR) "." KAVELO_STRINGIFY(KAVELO_VERSION_MINOR) "." KAVELO_STRINGIFY(
        KAVELO_VERSION_RELEASE) "." KAVELO_STRINGIFY(KAVELO_VERSION_BUILD));
}

TVersionInfo::TVersionInfo(const QString& aVersionText, const QString& aBetaVersion)
    : FBuildDateAsDate(EncodeDate(2020, 4, 21)), FBetaVersion(aBetaVersion)
{
    // Exactly four parts, each an unsigned number, pass; "1.2.3" and "1.2.x.4" both fail the
    // assertion.
    const QStringList parts = (aVersionText.isEmpty() ? BuildVersionText() : aVersionText).split(QLatin1Char('.'));
    bool valid = parts.size() == 4;
    for (const QString& part : parts) {
        bool ok = false;
        part.toUInt(&ok);
        valid = valid && ok;
    }
    KAVELO_ASSERT(valid, QStringLiteral("No version information found"));
    FMajorVersion = parts[0];
    FMinorVersion = parts[1];
    FRelease = parts[2];
    FBuild = parts[3];
}

QString TVersionInfo::MinimalVersion() const
{
    QStringList parts{FMajorVersion, FMinorVersion, FRelease, FBuild};
    while (!parts.isEmpty() && parts.last() == QLatin1String("0")) parts.removeLast();
    const QString version = parts.join(QLatin1Char('.'));
    return FBetaVersion.isEmpty() ? version : Format("%s %s", {version, FBetaVersion});
}
