#include "TRunInputFile.h"

#include "AnsiText.h"
#include "DelphiFormat.h"
#include "FileUtils.h"
#include "TInputRecord.h"
#include "TRunFiles.h"

#include <QDir>
#include <QFileInfo>

namespace TRunInputFile {

namespace {

void CheckNoControlCharacters(int aRunID, const QStringList& aLines)
{
    for (qsizetype line = 0; line < aLines.size(); ++line) {
        const QString& text = aLines[line];
        // a whole line at once first: the loop below stops at the first hit and cannot be vectorised
        const char16_t* chars = QStringView(text).utf16();
        bool any = false;
        for (qsizetype i = 0; i < text.size(); ++i) any |= (chars[i] < 0x20) | (chars[i] == 0x7F);
        if (!any) continue;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].unicode() >= 0x20 && text[i].unicode() != 0x7F) continue;
            throw EInOutError(Format("TSaveToKaveloMFile.CreateInputFile : Run %d: line %d of the input file would hold the "
                                     "control character %s after \"%s\"",
                                     {aRunID, static_cast<int>(line + 1), UnicodeName(text, i), text.left(i).trimmed()}));
        }
    }
}

}  // namespace

QString Sha256(const QStringList& aLines)
{
    return Sha256Of(AnsiLinesCRLF(aLines));
}

void Save(int aRunID, const TRunInputLines& aLines)
{
    CheckNoControlCharacters(aRunID, aLines.Lines);
    const QString dir = QFileInfo(aLines.OutputPath).absolutePath();
    if (!QDir().mkpath(dir)) throw EInOutError(Format("Could not create directory \"%s\"", {dir}));
    // not synced: it is made again for every run
    WriteFileAtomically(aLines.OutputPath, AnsiLinesCRLF(aLines.Lines), false);
}

TStartRecord StartRecordOf(const QString& aRunDir, const TRunInputLines& aLines, TOutputOption aOption)
{
    // the file as it is on disk, and the files it names for the model: the report and the
    // statuses tell later whether the results still belong to them
    return {TInputRecord::Make(Sha256OfFile(aLines.OutputPath), aRunDir, aLines.ModelReadFiles).Text(),
            QByteArray::number(static_cast<int>(aOption)) + "\r\n"};
}

void StartOutputs(const QString& aRunDir, int aRunID, const TStartRecord& aRecord)
{
    TRunFiles::DeleteRunOutputsIn(aRunDir, aRunID);
    WriteFileAtomically(TRunFiles::InputChecksumFileIn(aRunDir, aRunID), aRecord.Record, false);
    WriteFileAtomically(TRunFiles::OutputChoiceFileIn(aRunDir, aRunID), aRecord.OutputChoice, false);
}

}  // namespace TRunInputFile
