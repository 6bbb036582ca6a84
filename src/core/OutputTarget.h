#pragma once

#include <QByteArray>
#include <QString>

// A file the program writes on a user's say-so (a report, an export) replaces nothing that is not
// such a file: never the open database (found by device and inode, so a link to it or another
// spelling of its path is seen too), a link, a FIFO, a device or a folder.

// The database while it is open; every open file is kept, a close forgets it.
void ProtectFile(const QString& aPath);
void UnprotectFile(const QString& aPath);

// Why aPath may not be written, empty when it may: a regular file or a new name in a folder that
// exists and is writable. aWhat names what would be written ("the page", "the export").
QString OutputTargetProblem(const QString& aPath, const QString& aWhat, const QString& aAlsoProtected = QString());
// Raises EInOutError with the problem.
void CheckOutputTarget(const QString& aPath, const QString& aWhat);
// CheckOutputTarget, then the bytes through a temporary beside it (WriteFileAtomically).
void WriteOutputFile(const QString& aPath, const QByteArray& aBytes, const QString& aWhat);
