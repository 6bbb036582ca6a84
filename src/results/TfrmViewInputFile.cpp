/*
 * Gathers one file's lines for a browser page. SetFileName must come before LoadFromFile and
 * ShowInBrowser, both of which assert a name, while AddStrings supplies lines without reading.
 * ShowInBrowser hands the name, lines, context, width and page label to ShowMemoInBrowser.
 */
#include "TfrmViewInputFile.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "TFileReader.h"

#include <QFileInfo>

#include <algorithm>

namespace {
const char* const kClass = "TfrmViewInputFile";
}  // namespace

const QString TfrmViewInputFile::NotFoundText = QStringLiteral("The error file is not found. Try to calculate the run (again) first.");
const QString TfrmViewInputFile::EmptyText = QStringLiteral(
    "The error file is empty. The run might be interrupted (e.g. ^C by the user) before error message(s) could be written to the error "
    "file.");

TfrmViewInputFile::TfrmViewInputFile(TReportContext aContext) : FContext(std::move(aContext)) {}

void TfrmViewInputFile::SetFileName(const QString& aFileName)
{
    KAVELO_ASSERT(!aFileName.trimmed().isEmpty(), Format("%s.%s : File name is blank", {kClass, "SetFileName"}));
    FFileName = aFileName;
}

void TfrmViewInputFile::LoadFromFile()
{
    KAVELO_ASSERT(!FFileName.isEmpty(), Format("%s.%s : No file name", {kClass, "LoadFromFile"}));
    // Cleared first, so a failure below leaves no text from an earlier load.
    FLines.clear();
    // isFile is false for a folder as well as for a missing path, and both give NotFoundText.
    if (!QFileInfo(FFileName).isFile()) throw EDACStateValueError(NotFoundText);
    const QStringList lines = TFileReader::ReadFileAsArray(FFileName, true);
    if (SaysNothing(lines)) throw EDACStateValueError(EmptyText);
    FLines = lines;
}

bool TfrmViewInputFile::SaysNothing(const QStringList& aLines)
{
    // An empty list counts too, because all_of holds for no lines, so an empty file gets
    // EmptyText.
    return std::all_of(aLines.cbegin(), aLines.cend(), [](const QString& aLine) { return aLine.trimmed().isEmpty(); });
}

void TfrmViewInputFile::AddStrings(const QStringList& aStrings)
{
    FLines = aStrings;
}

void TfrmViewInputFile::ShowInBrowser(int aPageWidth) const
{
    KAVELO_ASSERT(!FFileName.isEmpty(), Format("%s.%s : No file name", {kClass, "ShowInBrowser"}));
    ShowMemoInBrowser(FFileName, FLines, FContext, aPageWidth, FPageLabel);
}
