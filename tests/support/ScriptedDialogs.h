#pragma once

#include "IDialogs.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <optional>

// Dialogs answered from a script; every dialog shown is written to Log.
// An answer of std::nullopt is Cancel. A dialog without a scripted answer fails the test.
class TScriptedDialogs : public IDialogs {
public:
    void ShowInformation(const QString& aText) override { Log << "information: " + aText; }
    void ShowWarning(const QString& aText) override { Log << "warning: " + aText; }
    void ShowError(const QString& aText) override { Log << "error: " + aText; }
    bool AskYesNo(const QString& aText) override
    {
        Log << "question: " + aText;
        return Next().has_value();
    }
    bool SelectDirectory(const QString& aCaption, const QString& aStartFolder, bool aAllowCreate, QString& aFolder) override
    {
        Log << QStringLiteral("directory: %1 | %2 | %3").arg(aCaption, aStartFolder, aAllowCreate ? "create" : "no create");
        const std::optional<QString> answer = Next();
        if (answer) aFolder = *answer;
        return answer.has_value();
    }
    QString OpenFileName(const QString& aTitle, const QString& aFilter) override
    {
        Log << QStringLiteral("open file: %1 | %2").arg(aTitle, aFilter);
        return Next().value_or(QString());
    }

    std::deque<std::optional<QString>> Answers;
    QStringList Log;

private:
    std::optional<QString> Next()
    {
        if (Answers.empty()) {
            ADD_FAILURE() << "unscripted dialog: " << Log.last().toStdString();
            return std::nullopt;
        }
        // a cancel is kept as a flag beside the text: gcc 12 misreads an optional<QString> copy
        const bool given = Answers.front().has_value();
        const QString text = given ? *Answers.front() : QString();
        Answers.pop_front();
        return given ? std::optional<QString>(text) : std::nullopt;
    }
};

// Points the user and machine settings (the registry) at folders of their own,
// so that a test never reads or writes the real ones.
class TSettingsSandbox {
public:
    TSettingsSandbox()
    {
        for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
            QSettings::setPath(format, QSettings::UserScope, FDir.filePath("user"));
            QSettings::setPath(format, QSettings::SystemScope, FDir.filePath("machine"));
        }
    }
    QString Path() const { return FDir.path(); }

private:
    QTemporaryDir FDir;
};
