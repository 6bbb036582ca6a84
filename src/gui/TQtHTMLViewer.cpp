/*
 * Opens local HTML files and web addresses with the desktop's default handler through
 * QDesktopServices. When nothing opens, it warns through the program's dialogs and names where the
 * page is. A path that is not a file raises EInOutError before any attempt to open it.
 */
#include "TQtDialogs.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

QString TQtHTMLViewer::NoBrowserText(const QString& aPage)
{
    return Format(QCoreApplication::translate("TQtHTMLViewer",
                                              "No browser could be opened. The page is saved as \"%s\": open it in a browser yourself."),
                  {aPage});
}

void TQtHTMLViewer::ViewHTMLFile(const QString& aFilePath)
{
    if (!QFileInfo(aFilePath).isFile())
        throw EInOutError(QCoreApplication::translate("TQtHTMLViewer", "File \"%1\" does not exist").arg(aFilePath));
    // The absolute path goes into both the URL and the warning, so the user gets a full location
    // to open by hand.
    const QString page = QFileInfo(aFilePath).absoluteFilePath();
    // the page is written and stays: the user can still open it by hand
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(page))) Dialogs().ShowWarning(NoBrowserText(page));
}

void TQtHTMLViewer::ViewURL(const QString& aURL)
{
    if (!QDesktopServices::openUrl(QUrl::fromUserInput(aURL)))
        Dialogs().ShowWarning(Format(
            QCoreApplication::translate("TQtHTMLViewer", "No browser could be opened for \"%s\": open it in a browser yourself."), {aURL}));
}
