#pragma once

#include "HTMLViewer.h"

#include <QStringList>

// Remembers the pages it was asked to open.
class TRecordingViewer : public IHTMLViewer {
public:
    void ViewHTMLFile(const QString& aFilePath) override { Pages.append(aFilePath); }
    void ViewURL(const QString& aURL) override { Pages.append(aURL); }
    QStringList Pages;
};
