#pragma once

#include <QString>

#include <algorithm>

// aPath with a path delimiter at the end ("/" unless it ends with one already).
inline QString WithPathDelimiter(const QString& aPath)
{
    if (aPath.endsWith(QLatin1Char('/')) || aPath.endsWith(QLatin1Char('\\'))) return aPath;
    return aPath + QLatin1Char('/');
}

// The name of a file without its folder.
inline QString FileNameOf(const QString& aPath)
{
    const qsizetype slash = std::max(aPath.lastIndexOf(QLatin1Char('/')), aPath.lastIndexOf(QLatin1Char('\\')));
    return aPath.mid(slash + 1);
}
