#pragma once

#include "IDialogs.h"
#include "QtPrinters.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>

// Dialogs a test expects, in order, each with its answer. Every dialog shown
// is written to Log. A dialog that was not expected, one of another kind or
// without the expected text fragment, an answer that is not one of the
// dialog's buttons, and an expectation left over at the end fail the test.
//
// Kinds: "information", "warning", "error", "question", "directory",
// "open file", "save file". Answers: a question's button ("Yes", "No", "OK",
// "Cancel"); a directory or file chosen, or std::nullopt for Cancel.
class TScriptedDialogs : public IDialogs {
public:
    struct TExpected {
        QString Kind;
        QString Fragment;
        std::optional<QString> Answer;
        // runs while the dialog is open, before it is answered
        std::function<void()> WhileOpen;
    };

    ~TScriptedDialogs() override { Verify(); }

    TScriptedDialogs& Expect(const QString& aKind, const QString& aFragment, std::optional<QString> aAnswer = std::nullopt)
    {
        FExpected.push_back({aKind, aFragment, std::move(aAnswer), {}});
        return *this;
    }
    // As Expect, with aWhileOpen run while the dialog is open.
    TScriptedDialogs& ExpectWhile(const QString& aKind, const QString& aFragment, std::optional<QString> aAnswer,
                                  std::function<void()> aWhileOpen)
    {
        FExpected.push_back({aKind, aFragment, std::move(aAnswer), std::move(aWhileOpen)});
        return *this;
    }
    // Fails the test for every expected dialog that was not shown, and forgets them.
    void Verify()
    {
        for (const TExpected& e : FExpected)
            ADD_FAILURE() << "expected dialog not shown: " << e.Kind.toStdString() << " with \""
                          << e.Fragment.toStdString() << "\"";
        FExpected.clear();
    }
    bool AllShown() const { return FExpected.empty(); }

    void ShowInformation(const QString& aText) override { Take("information", aText); }
    void ShowWarning(const QString& aText) override { Take("warning", aText); }
    void ShowError(const QString& aText) override { Take("error", aText); }
    TDialogResult Ask(TDialogKind aKind, const QString& aText, TDialogButtons aButtons, TDialogResult aDefault) override
    {
        const std::optional<QString> answer =
            Take("question", QStringLiteral("%1 (%2, default %3)").arg(aText, DialogKindName(aKind), DialogResultName(aDefault)));
        for (TDialogResult r : {TDialogResult::Yes, TDialogResult::No, TDialogResult::OK, TDialogResult::Cancel})
            if (answer && *answer == DialogResultName(r)) {
                if (!DialogOffers(aButtons, r)) break;
                return r;
            }
        ADD_FAILURE() << "no button \"" << answer.value_or(QString()).toStdString() << "\" on the question: " << aText.toStdString();
        return TDialogResult::Cancel;
    }
    bool SelectDirectory(const QString& aCaption, const QString& aStartFolder, bool aAllowCreate, QString& aFolder) override
    {
        const std::optional<QString> answer =
            Take("directory", QStringLiteral("%1 | %2 | %3").arg(aCaption, aStartFolder, aAllowCreate ? "create" : "no create"));
        if (answer) aFolder = *answer;
        return answer.has_value();
    }
    QString OpenFileName(const QString& aTitle, const QString& aFilter) override
    {
        return Take("open file", QStringLiteral("%1 | %2").arg(aTitle, aFilter)).value_or(QString());
    }
    QString SaveFileName(const QString& aTitle, const QString& aFilter, const QString& aDefaultPath) override
    {
        return Take("save file", QStringLiteral("%1 | %2 | %3").arg(aTitle, aFilter, aDefaultPath)).value_or(QString());
    }

    QStringList Log;

private:
    std::optional<QString> Take(const QString& aKind, const QString& aText)
    {
        Log << aKind + ": " + aText;
        if (FExpected.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << Log.last().toStdString();
            return std::nullopt;
        }
        const TExpected expected = FExpected.front();
        FExpected.pop_front();
        if (expected.WhileOpen) expected.WhileOpen();
        if (expected.Kind != aKind || !aText.contains(expected.Fragment))
            ADD_FAILURE() << "expected " << expected.Kind.toStdString() << " with \"" << expected.Fragment.toStdString()
                          << "\", shown: " << Log.last().toStdString();
        // a cancel is kept as a flag beside the text: gcc 12 misreads an optional<QString> copy
        const bool given = expected.Answer.has_value();
        const QString text = given ? *expected.Answer : QString();
        return given ? std::optional<QString>(text) : std::nullopt;
    }

    std::deque<TExpected> FExpected;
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
