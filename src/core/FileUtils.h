#pragma once

#include "DateTimeUtils.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string_view>

// Appends every line of the text file aSourcePath to aTargetPath (created when absent).
void FileAppend(const QString& aSourcePath, const QString& aTargetPath, bool aMustExist);

// aPath with a path delimiter at its end (nothing is added to one that has it).
QString IncludeTrailingPathDelimiter(const QString& aPath);

// Writes aBytes to a temporary name beside aPath and renames it into place, so
// that a reader never sees a half-written file. Raises EInOutError on failure.
// Without aSyncToDisk the data are not forced to the disk first: for files that
// are made again whenever needed (model input), where the sync costs most.
void WriteFileAtomically(const QString& aPath, const QByteArray& aBytes, bool aSyncToDisk = true);
// The most bytes of a file the program reads whole: no input, summary or output file
// of the model comes near it, and a larger one would exhaust the memory.
constexpr qint64 kMaxWholeFileBytes = qint64(1) << 30;
// Why aPath is not to be read whole, empty when it can be or does not exist: it is no
// regular file (a device such as /dev/zero never ends, a FIFO waits for a writer),
// or it holds more than aLimit bytes. The message names the file.
QString WholeFileProblem(const QString& aPath, qint64 aLimit = kMaxWholeFileBytes);

// The SHA-256 of a file's bytes as lower-case hex; empty when it cannot be read.
QString Sha256OfFile(const QString& aPath);
// The SHA-256 of the bytes as lower-case hex.
QString Sha256Of(const QByteArray& aBytes);

// The paths of the entries of aFolder that are no folder (a link counts as what it
// points to) and whose names pass aWanted, which sees each name as the file system's
// bytes. A folder that cannot be read has none. Names are filtered before anything
// else is asked of an entry, so a big folder costs little more than its listing.
QStringList FilesNamed(const QString& aFolder, const std::function<bool(std::string_view aName)>& aWanted);

// Lets the window message loop process pending events; long loops call it.
// The GUI installs the hook; without one, and on any thread but the
// application's, Yield only records the time.
void Yield();
void SetYieldHook(std::function<void()> aHook);
TDateTime LastYieldTime();
