#pragma once

#include "Exceptions.h"

#include <QString>
#include <QUrl>

// Opens an HTML page in the user's browser. The GUI supplies the real one;
// tests record the pages instead.
class IHTMLViewer {
public:
    virtual ~IHTMLViewer() = default;
    virtual void ViewHTMLFile(const QString& aFilePath) = 0;
    // A document by its address (a help page); a viewer of files alone opens local addresses only.
    virtual void ViewURL(const QString& aURL)
    {
        const QUrl url = QUrl::fromUserInput(aURL);
        if (!url.isLocalFile()) throw EInOutError(QStringLiteral("No viewer can open \"%1\"").arg(aURL));
        ViewHTMLFile(url.toLocalFile());
    }
};
