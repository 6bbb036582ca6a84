#pragma once

#include <QString>

// Every message box, question and file or folder choice that code below the
// windows needs goes through this interface: the GUI installs its Qt dialogs,
// tests install scripted answers.
class IDialogs {
public:
    virtual ~IDialogs() = default;

    virtual void ShowInformation(const QString& aText) = 0;
    virtual void ShowWarning(const QString& aText) = 0;
    virtual void ShowError(const QString& aText) = 0;
    // True for Yes.
    virtual bool AskYesNo(const QString& aText) = 0;
    // A folder chosen by the user, starting at aStartFolder; aAllowCreate offers
    // making a new folder. False when cancelled.
    virtual bool SelectDirectory(const QString& aCaption, const QString& aStartFolder, bool aAllowCreate,
                                 QString& aFolder) = 0;
    // A file to open; aFilter holds "description|patterns" pairs joined by "|"
    // ("DLL files (*.dll)|*.DLL|All files (*.*)|*.*"). Empty when cancelled.
    virtual QString OpenFileName(const QString& aTitle, const QString& aFilter) = 0;
};

// The installed dialogs; raises an assertion when none is installed.
IDialogs& Dialogs();
// Installs aDialogs (not owned; nullptr removes it) and returns the previous one.
IDialogs* SetDialogs(IDialogs* aDialogs);

// Installs dialogs for the lifetime of the object and restores the previous ones.
class TScopedDialogs {
public:
    explicit TScopedDialogs(IDialogs& aDialogs) : FPrevious(SetDialogs(&aDialogs)) {}
    ~TScopedDialogs() { SetDialogs(FPrevious); }
    TScopedDialogs(const TScopedDialogs&) = delete;
    TScopedDialogs& operator=(const TScopedDialogs&) = delete;

private:
    IDialogs* FPrevious;
};
