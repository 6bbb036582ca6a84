#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

#include <map>
#include <memory>
#include <string>
#include <utility>

// A fresh embedded database file in a temporary folder, created by isql-fb from
// the generated DDL script and opened through Qt's InterBase driver. isql-fb builds
// the file once per process; each test opens a copy of its own.
class FirebirdTestDatabase : public ::testing::Test {
protected:
    void SetUp() override { OpenCopyOf("ddl", &CreateFromDdl); }

    // A copy of the database file aMake builds at the path it is given (answering an error
    // text, empty on success), built the first time a test asks for aName in this process.
    void OpenCopyOf(const char* aName, QString (*aMake)(const QString&))
    {
        ASSERT_TRUE(FDir.isValid());
        FPath = FDir.filePath(QStringLiteral("test.fdb"));
        static std::map<std::string, std::pair<std::unique_ptr<QTemporaryDir>, QString>> built;
        auto& [folder, error] = built[aName];
        if (!folder) {
            folder = std::make_unique<QTemporaryDir>();
            error = folder->isValid() ? aMake(folder->filePath(QStringLiteral("built.fdb"))) : QStringLiteral("no temporary folder");
        }
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(QFile::copy(folder->filePath(QStringLiteral("built.fdb")), FPath));
        ASSERT_TRUE(QFile(FPath).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));

        FConnection = QStringLiteral("schema_test_%1").arg(reinterpret_cast<quintptr>(this));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), FConnection);
        db.setDatabaseName(FPath);
        db.setUserName(QStringLiteral("SYSDBA"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
    }

    // Runs isql-fb (aProgram) with aArgs; answers what went wrong, empty when nothing did.
    static QString RunIsql(const QString& aProgram, const QStringList& aArgs)
    {
        QProcess isql;
        isql.start(aProgram, aArgs);
        if (!isql.waitForStarted()) return QStringLiteral("isql-fb (package firebird3.0-utils) is not installed");
        if (!isql.waitForFinished(120000)) return QStringLiteral("isql-fb did not finish");
        const QString err = QString::fromLocal8Bit(isql.readAllStandardError()).trimmed();
        if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
            return QStringLiteral("isql-fb failed (%1): %2").arg(isql.exitCode()).arg(err);
        return err;
    }

    // The database file aPath made by isql-fb from the DDL script.
    static QString CreateFromDdl(const QString& aPath)
    {
        const QString script = QFileInfo(aPath).absoluteDir().filePath(QStringLiteral("create.sql"));
        {
            QFile f(script);
            if (!f.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write ") + script;
            QTextStream s(&f);
            s << "CREATE DATABASE '" << aPath << "' DEFAULT CHARACTER SET WIN1252;\n";
            s << "INPUT '" << QStringLiteral(KAVELO_SCHEMA_DDL) << "';\n";
        }
        return RunIsql(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), script});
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
