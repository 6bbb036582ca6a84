#pragma once

#include "IDialogs.h"

#include <cstdio>

// Dialogs of a program without windows: messages go to a stream, questions
// are answered No and choices are cancelled, so nothing waits for a user.
class TConsoleDialogs : public IDialogs {
public:
    explicit TConsoleDialogs(std::FILE* aStream = stderr) : FStream(aStream) {}

    void ShowInformation(const QString& aText) override;
    void ShowWarning(const QString& aText) override;
    void ShowError(const QString& aText) override;
    bool AskYesNo(const QString& aText) override;
    bool SelectDirectory(const QString& aCaption, const QString& aStartFolder, bool aAllowCreate, QString& aFolder) override;
    QString OpenFileName(const QString& aTitle, const QString& aFilter) override;

private:
    void Write(const char* aKind, const QString& aText);
    std::FILE* FStream;
};
