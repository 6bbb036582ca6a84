#pragma once

#include <QString>

// Opens an HTML page in the user's browser. The GUI supplies the real one;
// tests record the pages instead.
class IHTMLViewer {
public:
    virtual ~IHTMLViewer() = default;
    virtual void ViewHTMLFile(const QString& aFilePath) = 0;
};
