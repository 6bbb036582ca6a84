#pragma once

#include <QDir>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

// The output of run 1 of the stand-in model on one of its example inputs
// (tests/model/data/<name>.txw, with <name>.m2t when it has one), calculated by the real program
// in a folder of its own.
class TCalculatedRun {
public:
    // aChanges: texts of the input replaced before the model runs (another period, output step).
    // aCodes: substance codes renamed in the input and its lateral-entry file alike.
    explicit TCalculatedRun(const QString& aInput, const QList<QPair<QByteArray, QByteArray>>& aChanges = {},
                            const QList<QPair<QByteArray, QByteArray>>& aCodes = {})
    {
        if (!FDir.isValid()) throw std::runtime_error("no temporary folder");
        QFile source(QStringLiteral(KAVELO_MODEL_DATA "/") + aInput + QStringLiteral(".txw"));
        if (!source.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the model input");
        QByteArray input = source.readAll();
        for (const auto& [from, to] : aChanges) {
            if (!input.contains(from)) throw std::runtime_error("the model input has no " + from.toStdString());
            input.replace(from, to);
        }
        for (const auto& [from, to] : aCodes) input.replace(from, to);
        QFile target(FDir.filePath("1.txw"));
        if (!target.open(QIODevice::WriteOnly) || target.write(input) != input.size())
            throw std::runtime_error("cannot copy the model input");
        target.close();
        // an input with drainage names its lateral-entry file beside it
        QFile entries(QStringLiteral(KAVELO_MODEL_DATA "/") + aInput + QStringLiteral(".m2t"));
        if (entries.exists()) {
            QByteArray rows = entries.open(QIODevice::ReadOnly) ? entries.readAll() : QByteArray();
            for (const auto& [from, to] : aCodes) rows.replace(from, to);
            QFile copy(FDir.filePath(aInput + QStringLiteral(".m2t")));
            if (rows.isEmpty() || !copy.open(QIODevice::WriteOnly) || copy.write(rows) != rows.size())
                throw std::runtime_error("cannot copy the lateral-entry file");
        }
        QProcess model;
        model.setWorkingDirectory(FDir.path());
        model.start(QStringLiteral(KAVELO_MODEL), {QStringLiteral("1")});
        if (!model.waitForFinished(120000) || model.exitStatus() != QProcess::NormalExit || model.exitCode() != 0)
            throw std::runtime_error("the model failed on " + aInput.toStdString());
    }
    QString Dir() const { return FDir.path(); }
    QString File(const QString& aName) const { return FDir.filePath(aName); }
    // A copy of the run's files in aTarget, for tests that take files away.
    void CopyTo(const QString& aTarget) const
    {
        for (const QString& name : QDir(FDir.path()).entryList(QDir::Files)) QFile::copy(FDir.filePath(name), QDir(aTarget).filePath(name));
    }

private:
    QTemporaryDir FDir;
};
