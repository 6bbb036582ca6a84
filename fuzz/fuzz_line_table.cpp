// The line and table utilities: words of a line with separators and quotes,
// and table values of 8-bit text.
#include "AnsiText.h"
#include "Exceptions.h"
#include "TFileReader.h"
#include "TLineParse.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
    if (aSize < 2) return 0;
    // two bytes of settings, then the text
    const uint8_t flags = aData[0];
    const char separator = static_cast<char>(aData[1]);
    const QByteArray bytes(reinterpret_cast<const char*>(aData) + 2, static_cast<qsizetype>(aSize - 2));
    try {
        TLineParse parse;
        parse.SetSeparators(FromAnsi(QByteArray(1, separator)) + ((flags & 1) ? QStringLiteral(" ") : QString()));
        parse.SetQuoteChar((flags & 2) ? QStringLiteral("'") : QStringLiteral("\""));
        parse.SetSeparateRepetitive((flags & 4) != 0);
        for (const QString& line : TFileReader::SplitLines(FromAnsi(bytes))) {
            parse.SetLine(line);
            for (int i = 0; i < parse.Count(); ++i) {
                parse.Word(i);
                parse.WordsFrom(i);
            }
        }
        TFileReader::ScanTable(bytes, flags >> 5, 1 + ((flags >> 3) & 3) * 4, FromAnsi(QByteArray(1, separator)),
                               [](int, const std::string_view*) {});
    } catch (const Exception&) {
        // refusals are answers
    }
    return 0;
}
