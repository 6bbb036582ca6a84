/*
 * Gives tests a fixture with a temporary folder of their own and helpers that write and read raw
 * bytes by file name; ErrorOf comes with it through the include.
 */
#pragma once

#include "ErrorOf.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A fresh folder per test, with helpers to write and read raw bytes.
class TempDirTest : public ::testing::Test {
protected:
    QString Path(const QString& aName) const { return FDir.filePath(aName); }
    QString WriteBytes(const QString& aName, const QByteArray& aBytes) const
    {
        QFile f(Path(aName));
        // A failed open is recorded as a test failure, and the path is returned either way.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(aBytes);
        return Path(aName);
    }
    QByteArray ReadBytes(const QString& aName) const
    {
        QFile f(Path(aName));
        // A file that cannot be opened reads as empty bytes, the same as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir FDir;
};

