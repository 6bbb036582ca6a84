#pragma once

#include "IDialogs.h"

#include <cstdio>

// Dialogs of a program without windows: messages go to a stream, questions
// get the negative answer (or the positive one when the user said so up
// front) and choices are cancelled, so nothing waits for a user.
class TConsoleDialogs : public IDialogs {
public:
    explicit TConsoleDialogs(std::FILE* aStream = stderr) : FStream(aStream) {}

    void ShowInformation(const QString& aText) override;
    void ShowWarning(const QString& aText) override;
    void ShowError(const QString& aText) override;
    TDialogResult Ask(TDialogKind aKind, const QString& aText, TDialogButtons aButtons, TDialogResult aDefault) override;
    bool SelectDirectory(const QString& aCaption, const QString& aStartFolder, bool aAllowCreate, QString& aFolder) override;
    QString OpenFileName(const QString& aTitle, const QString& aFilter) override;
    QString SaveFileName(const QString& aTitle, const QString& aFilter, const QString& aDefaultPath) override;

    // Questions answered Yes or OK instead of No or Cancel.
    void SetAssumeYes(bool aValue) { FAssumeYes = aValue; }

private:
    void Write(const char* aKind, const QString& aText);
    std::FILE* FStream;
    bool FAssumeYes = false;
};
