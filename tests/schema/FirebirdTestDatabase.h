#pragma once

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QTemporaryDir>
#include <QTextStream>
#include <QVariant>

#include <gtest/gtest.h>

// A fresh embedded database file in a temporary folder, created by isql-fb from
// the generated DDL script and opened through Qt's InterBase driver.
class FirebirdTestDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FPath = FDir.filePath(QStringLiteral("test.fdb"));
        const QString script = FDir.filePath(QStringLiteral("create.sql"));
        {
            QFile f(script);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QTextStream s(&f);
            s << "CREATE DATABASE '" << FPath << "' DEFAULT CHARACTER SET WIN1252;\n";
            s << "INPUT '" << QStringLiteral(KAVELO_SCHEMA_DDL) << "';\n";
        }
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), script});
        ASSERT_TRUE(isql.waitForStarted()) << "isql-fb (package firebird3.0-utils) is not installed";
        ASSERT_TRUE(isql.waitForFinished(120000));
        const QByteArray err = isql.readAllStandardError();
        ASSERT_EQ(isql.exitCode(), 0) << err.toStdString();
        ASSERT_TRUE(err.trimmed().isEmpty()) << err.toStdString();

        FConnection = QStringLiteral("schema_test_%1").arg(reinterpret_cast<quintptr>(this));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), FConnection);
        db.setDatabaseName(FPath);
        db.setUserName(QStringLiteral("SYSDBA"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    }

    void TearDown() override
    {
        if (FConnection.isEmpty()) return;
        QSqlDatabase::database(FConnection, false).close();
        QSqlDatabase::removeDatabase(FConnection);
    }

    QSqlDatabase Db() const { return QSqlDatabase::database(FConnection, false); }

    // Runs a statement and reports its error text, empty on success.
    QString Exec(const QString& aSql) const
    {
        QSqlQuery q(Db());
        return q.exec(aSql) ? QString() : q.lastError().text();
    }

    // The rows of a query, each as a list of values.
    QList<QVariantList> Rows(const QString& aSql) const
    {
        QList<QVariantList> rows;
        QSqlQuery q(Db());
        q.setForwardOnly(true);
        if (!q.exec(aSql)) {
            ADD_FAILURE() << aSql.toStdString() << ": " << q.lastError().text().toStdString();
            return rows;
        }
        while (q.next()) {
            QVariantList row;
            for (int i = 0; i < q.record().count(); ++i) row << q.value(i);
            rows << row;
        }
        return rows;
    }

    qlonglong Count(const QString& aSql) const
    {
        const QList<QVariantList> rows = Rows(aSql);
        return rows.isEmpty() ? -1 : rows[0][0].toLongLong();
    }

    QTemporaryDir FDir;
    QString FPath;
    QString FConnection;
};
