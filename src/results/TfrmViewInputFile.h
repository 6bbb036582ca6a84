#pragma once

#include "Report.h"

#include <QString>
#include <QStringList>

// The text of one file (a run's input, summary, log or error file) on its way
// to a page in the browser: name it, load it or add its lines, show it.
// Nothing of it is ever displayed itself.
class TfrmViewInputFile {
public:
    explicit TfrmViewInputFile(TReportContext aContext);

    const QString& FileName() const { return FFileName; }
    // The file's full path; a blank name is refused.
    void SetFileName(const QString& aFileName);
    // What the page is besides the file ("preview"): its heading and name say it.
    void SetPageLabel(const QString& aLabel) { FPageLabel = aLabel; }

    // Reads the named file. A missing file, or one with nothing but blanks,
    // leaves no text and fails with NotFoundText or EmptyText whatever kind
    // of file it is.
    void LoadFromFile();
    // Replaces the text by aStrings.
    void AddStrings(const QStringList& aStrings);
    const QStringList& Lines() const { return FLines; }

    // Writes the text as a page named after the file and opens it; aPageWidth
    // in pixels, 0 for the usual width.
    void ShowInBrowser(int aPageWidth = 0) const;

    // True when no line holds more than blanks: such a file says as little as an empty one.
    static bool SaysNothing(const QStringList& aLines);

    static const QString NotFoundText;
    static const QString EmptyText;

private:
    TReportContext FContext;
    QString FFileName;
    QString FPageLabel;
    QStringList FLines;
};
