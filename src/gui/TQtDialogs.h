#pragma once

#include "HTMLViewer.h"
#include "IDialogs.h"

#include <memory>

class QMessageBox;
class QWidget;

// The message boxes, questions and file and folder choices of the program,
// as Qt dialogs over the active window.
class TQtDialogs : public IDialogs {
public:
    void ShowInformation(const QString& aText) override;
    void ShowWarning(const QString& aText) override;
    void ShowError(const QString& aText) override;
    void ShowErrorToClose(const QString& aText) override;
    TDialogResult Ask(TDialogKind aKind, const QString& aText, TDialogButtons aButtons, TDialogResult aDefault) override;
    bool SelectDirectory(const QString& aCaption, const QString& aStartFolder, bool aAllowCreate, QString& aFolder) override;
    QString OpenFileName(const QString& aTitle, const QString& aFilter) override;
    QString OpenFileNameIn(const QString& aTitle, const QString& aFilter, const QString& aStartFolder) override;
    QString SaveFileName(const QString& aTitle, const QString& aFilter, const QString& aDefaultPath) override;

    // The box a question shows, not yet executed.
    static std::unique_ptr<QMessageBox> QuestionBox(TDialogKind aKind, const QString& aText, TDialogButtons aButtons,
                                                    TDialogResult aDefault, QWidget* aParent);
    // What the user's button of a box made by QuestionBox means.
    static TDialogResult ResultOf(int aPressed, TDialogButtons aButtons);
    // "Text files (*.txt)|*.TXT|All files (*.*)|*.*" as Qt's filter text.
    static QString QtFilter(const QString& aFilter);
};

// Opens pages in the user's browser; without one it says where the page is.
class TQtHTMLViewer : public IHTMLViewer {
public:
    void ViewHTMLFile(const QString& aFilePath) override;
    void ViewURL(const QString& aURL) override;
    static QString NoBrowserText(const QString& aPage);
};
