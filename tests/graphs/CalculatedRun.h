#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <stdexcept>

// The output of run 1 of the stand-in model on one of its example inputs
// (tests/model/data/<name>.txw, with <name>.m2t when it has one), calculated by the real program
// in a folder of its own.
class TCalculatedRun {
public:
    explicit TCalculatedRun(const QString& aInput)
    {
        if (!FDir.isValid()) throw std::runtime_error("no temporary folder");
        if (!QFile::copy(QStringLiteral(KAVELO_MODEL_DATA "/") + aInput + QStringLiteral(".txw"), FDir.filePath("1.txw")))
            throw std::runtime_error("cannot copy the model input");
        // an input with drainage names its lateral-entry file beside it
        const QString entries = QStringLiteral(KAVELO_MODEL_DATA "/") + aInput + QStringLiteral(".m2t");
        if (QFile::exists(entries) && !QFile::copy(entries, FDir.filePath(aInput + QStringLiteral(".m2t"))))
            throw std::runtime_error("cannot copy the lateral-entry file");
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
