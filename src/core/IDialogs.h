#pragma once

#include <QString>

#include <functional>

// What a message box says it is.
enum class TDialogKind { Information, Warning, Error, Confirmation };
// The buttons of a question.
enum class TDialogButtons { YesNo, YesNoCancel, OKCancel, YesCancel };
// The button the user pressed; Cancel also when the box was closed without one.
enum class TDialogResult { Yes, No, OK, Cancel };

QString DialogKindName(TDialogKind aKind);
QString DialogResultName(TDialogResult aResult);
// True when aResult is one of the buttons of aButtons.
bool DialogOffers(TDialogButtons aButtons, TDialogResult aResult);

// Every message box, question and file or folder choice that code below the
// windows needs goes through this interface: the GUI installs its Qt dialogs,
// tests install scripted answers.
class IDialogs {
public:
    virtual ~IDialogs() = default;

    virtual void ShowInformation(const QString& aText) = 0;
    virtual void ShowWarning(const QString& aText) = 0;
    virtual void ShowError(const QString& aText) = 0;
    // An error whose box is left with Close rather than OK; elsewhere an error as any other.
    virtual void ShowErrorToClose(const QString& aText) { ShowError(aText); }
    // A question with the given buttons; aDefault is the button that Enter presses.
    virtual TDialogResult Ask(TDialogKind aKind, const QString& aText, TDialogButtons aButtons,
                              TDialogResult aDefault) = 0;
    // A folder chosen by the user, starting at aStartFolder; aAllowCreate offers
    // making a new folder. False when cancelled.
    virtual bool SelectDirectory(const QString& aCaption, const QString& aStartFolder, bool aAllowCreate,
                                 QString& aFolder) = 0;
    // A file to open; aFilter holds "description|patterns" pairs joined by "|"
    // ("DLL files (*.dll)|*.DLL|All files (*.*)|*.*"). Empty when cancelled.
    virtual QString OpenFileName(const QString& aTitle, const QString& aFilter) = 0;
    // The same, starting in aStartFolder where the dialogs can.
    virtual QString OpenFileNameIn(const QString& aTitle, const QString& aFilter, const QString& aStartFolder)
    {
        Q_UNUSED(aStartFolder);
        return OpenFileName(aTitle, aFilter);
    }
    // A file to write, proposing aDefaultPath; aFilter as for OpenFileName. Empty when cancelled.
    virtual QString SaveFileName(const QString& aTitle, const QString& aFilter, const QString& aDefaultPath) = 0;

    // True for Yes.
    bool AskYesNo(const QString& aText)
    {
        return Ask(TDialogKind::Confirmation, aText, TDialogButtons::YesNo, TDialogResult::Yes) == TDialogResult::Yes;
    }
    TDialogResult AskYesNoCancel(const QString& aText, TDialogResult aDefault = TDialogResult::Yes)
    {
        return Ask(TDialogKind::Confirmation, aText, TDialogButtons::YesNoCancel, aDefault);
    }
    // True for OK.
    bool AskOKCancel(const QString& aText, TDialogKind aKind = TDialogKind::Confirmation)
    {
        return Ask(aKind, aText, TDialogButtons::OKCancel, TDialogResult::OK) == TDialogResult::OK;
    }
};

// The installed dialogs; raises an assertion when none is installed.
IDialogs& Dialogs();
// Runs aAction; what it throws is shown as an error instead of leaving through the event loop:
// the one error boundary of the windows' actions and slots.
void ShowErrorsOf(const std::function<void()>& aAction);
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
