#pragma once

#include "DateTimeUtils.h"
#include "Singleton.h"

#include <QString>

// The program's own version, compiled in from the build's project version.
class TVersionInfo : public TSingleton<TVersionInfo> {
    friend class TSingleton<TVersionInfo>;

public:
    static constexpr const char* SingletonClassName = "TVersionInfo";
    // "major.minor.release.build" of this build.
    static QString BuildVersionText();

    const QString& MajorVersion() const { return FMajorVersion; }
    const QString& MinorVersion() const { return FMinorVersion; }
    const QString& Release() const { return FRelease; }
    const QString& Build() const { return FBuild; }
    TDateTime BuildDateAsDate() const { return FBuildDateAsDate; }
    const QString& BetaVersion() const { return FBetaVersion; }

    // The four numbers joined by "." without trailing zero parts, then the beta text if any.
    QString MinimalVersion() const;

private:
    // aVersionText: four numbers joined by "."; the build's own when empty.
    explicit TVersionInfo(const QString& aVersionText = QString(), const QString& aBetaVersion = QString());
    ~TVersionInfo() override = default;

    QString FMajorVersion;
    QString FMinorVersion;
    QString FRelease;
    QString FBuild;
    TDateTime FBuildDateAsDate;
    QString FBetaVersion;
};
