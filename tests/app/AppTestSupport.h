/*
 * Small file helpers for the application tests. WriteText creates any missing parent folders and
 * then replaces the file's content.
 */
#pragma once

#include "Exceptions.h"
#include "ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

#include "TempDir.h"  // MessageOf

inline void WriteText(const QString& aPath, const QByteArray& aText)
{
    QDir().mkpath(QFileInfo(aPath).absolutePath());
    QFile file(aPath);
    // In this void function, a failed open ends the function early, so nothing is written to the
    // file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(aText);
}

inline QByteArray ReadText(const QString& aPath)
{
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
