#pragma once

#include "DateTimeUtils.h"

#include <QString>
#include <functional>

// Appends every line of the text file aSourcePath to aTargetPath (created when absent).
void FileAppend(const QString& aSourcePath, const QString& aTargetPath, bool aMustExist);

// aPath with a path delimiter at its end (nothing is added to one that has it).
QString IncludeTrailingPathDelimiter(const QString& aPath);

// Writes aBytes to a temporary name beside aPath and renames it into place, so
// that a reader never sees a half-written file. Raises EInOutError on failure.
// Without aSyncToDisk the data are not forced to the disk first: for files that
// are made again whenever needed (model input), where the sync costs most.
// The SHA-256 of a file's bytes as lower-case hex; empty when it cannot be read.
QString Sha256OfFile(const QString& aPath);
void WriteFileAtomically(const QString& aPath, const QByteArray& aBytes, bool aSyncToDisk = true);

// Lets the window message loop process pending events; long loops call it.
// The GUI installs the hook; without one Yield only records the time.
void Yield();
void SetYieldHook(std::function<void()> aHook);
TDateTime LastYieldTime();
