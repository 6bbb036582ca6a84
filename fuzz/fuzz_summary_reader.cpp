// The summary file reader: its lines, the report sections by name, the
// percentile block, the line searches and the maxima section.
#include "Exceptions.h"
#include "TFileReader.h"
#include "TSummaryMaxima.h"
#include "TVelderwerkFileReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// Writes each input to one file and feeds it to every reader in turn. An Exception from any reader
// ends the round as an accepted outcome, while any other failure reaches the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
    // Static, so the folder is made once and each call reuses the same file; Truncate drops the
    // previous input's bytes.
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    const QString path = dir.filePath(QStringLiteral("1.sum"));
    {
        // The inner block closes the file, so the bytes are on disk before the readers open the
        // path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(bytes);
    }
    try {
        TFileReader::ReadFileAsArray(path, true);
        TVelderwerkFileReader reader(path);
        QStringList section;
        for (const char* title : {"Run identification", "Water and mass balances", "Exposure"})
            reader.GetKAVELOReport(QString::fromLatin1(title), section);
        const int percentile = reader.LocateByLine(QStringLiteral("* Percentile year parent"), false);
        // A negative index means the heading was not found, so the line walks are skipped.
        if (percentile >= 0) {
            reader.DownUntilDataLine(percentile, false);
            reader.UpUntilDataLine(percentile, false);
            reader.DownUntilLastDataLine(percentile);
            reader.UpUntilFirstDataLine(percentile);
            reader.DownUntilEmptyLine(percentile);
            if (percentile + 2 < reader.GetLineCount()) reader.GetTable(percentile, percentile + 2, QStringLiteral(" :"));
        }
        // The same bytes go in as raw data, without the file.
        TVelderwerkFileReader::LocateByLineWithWords(bytes, {QStringLiteral("TIME"), QStringLiteral("DATE")}, false);
        TSummaryMaxima::Parse(bytes);
    } catch (const Exception&) {
        // refusals are answers
    }
    return 0;
}
