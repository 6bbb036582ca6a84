/*
 * Builds the program's name and version texts from build macros; the bracketed file version comes
 * from the TVersionInfo singleton, which must exist before ApplicationNameFileVersion is called.
 */
#include "TApplicationTexts.h"

#include "TVersionInfo.h"

// Two levels so that a version macro is expanded to its number before # turns it into a string
// literal; one level would quote the macro's name.
#define KAVELO_STRINGIFY2(x) #x
#define KAVELO_STRINGIFY(x) KAVELO_STRINGIFY2(x)

QString TApplicationTexts::ApplicationName()
{
    return QStringLiteral(KAVELO_PROGRAM_NAME);
}

QString TApplicationTexts::Version()
{
    return QStringLiteral(KAVELO_STRINGIFY(KAVELO_VERSION_MAJOR) "." KAVELO_STRINGIFY(KAVELO_VERSION_MINOR) "." KAVELO_STRINGIFY(
        KAVELO_VERSION_RELEASE));
}

QString TApplicationTexts::ApplicationNameVersion()
{
    return ApplicationName() + QLatin1Char('_') + Version();
}

QString TApplicationTexts::ApplicationNameFileVersion()
{
    const TVersionInfo& info = TVersionInfo::GetSingleton();
    return ApplicationNameVersion() + QStringLiteral(" [") + info.MajorVersion() + QLatin1Char('.') + info.MinorVersion() +
           QLatin1Char('.') + info.Release() + QLatin1Char(']');
}

QString TApplicationTexts::ReleaseDate()
{
    return QStringLiteral("August 2022");
}

QString TApplicationTexts::Maker()
{
    return QStringLiteral("Developed and maintained by Velderwerk");
}
