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
