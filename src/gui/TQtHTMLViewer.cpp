#include "TQtDialogs.h"

#include "Exceptions.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

void TQtHTMLViewer::ViewHTMLFile(const QString& aFilePath)
{
    if (!QFileInfo(aFilePath).isFile()) throw EInOutError(QStringLiteral("The page \"%1\" does not exist").arg(aFilePath));
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(aFilePath).absoluteFilePath())))
        throw EInOutError(QStringLiteral("No browser could open the page \"%1\"").arg(aFilePath));
}

void TQtHTMLViewer::ViewURL(const QString& aURL)
{
    if (!QDesktopServices::openUrl(QUrl::fromUserInput(aURL)))
        throw EInOutError(QStringLiteral("No browser could open \"%1\"").arg(aURL));
}
