#pragma once

#include "HTMLViewer.h"

#include <QStringList>

// Remembers the pages it was asked to open.
class TRecordingViewer : public IHTMLViewer {
public:
    void ViewHTMLFile(const QString& aFilePath) override { Pages.append(aFilePath); }
    QStringList Pages;
};
