// The readers of the model's comma-separated files, each kind in turn, over a
// file in a folder of their own.
#include "Exceptions.h"
#include "TRead_KAVELOCSVFiles.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {
void Write(const QString& aPath, const QByteArray& aBytes)
{
    QFile f(aPath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(aBytes);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
    static QTemporaryDir dir;
    if (aSize == 0) return 0;
    // the first byte picks the kind, the rest is the file
    const int kind = aData[0] % 6;
    const QByteArray bytes(reinterpret_cast<const char*>(aData) + 1, static_cast<qsizetype>(aSize - 1));
    static const char* const kinds[] = {"ConcentrationsTgt", "MassBalanceWaterLayer", "MassBalanceSediment", "Distribution",
                                        "LateralFluxes"};
    TRead_KAVELOCSVFiles reader;
    const QString folder = dir.path() + QStringLiteral("/");
    try {
        if (kind == 5) {
            Write(TRead_KAVELOCSVFiles::HydrologyFileName(folder, QStringLiteral("1")), bytes);
            reader.EnsureReadFilesHydrology(folder, QStringLiteral("1"));
        } else {
            Write(TRead_KAVELOCSVFiles::SubstanceFileName(folder, QStringLiteral("1"), kinds[kind], 0), bytes);
            switch (kind) {
            case 0: reader.EnsureReadFilesConcentrationsTgt(folder, QStringLiteral("1"), 0, (aData[0] & 0x80) != 0); break;
            case 1: reader.EnsureReadFilesMassBalanceWaterLayer(folder, QStringLiteral("1"), 0); break;
            case 2: reader.EnsureReadFilesMassBalanceSediment(folder, QStringLiteral("1"), 0); break;
            case 3: reader.EnsureReadFilesDistribution(folder, QStringLiteral("1"), 0); break;
            default: reader.EnsureReadFilesLateralFluxes(folder, QStringLiteral("1"), 0); break;
            }
        }
    } catch (const Exception&) {
        // a refused file is an answer; only crashes and undefined behaviour are faults
    }
    return 0;
}
