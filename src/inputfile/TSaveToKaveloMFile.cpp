/*
 * Gathers a run's input, turns it into lines, and saves them to file only when asked.
 */
#include "TSaveToKaveloMFile.h"

void TSaveToKaveloMFile::CreateInputFile(int aRunID, bool aSaveToFile, std::optional<bool> aHighSorption)
{
    // Cleared first, so if Gather throws, no earlier run's input or lines stay behind.
    FInput = TRunInput();
    FLines = TRunInputLines();
    FInput = FGather.Gather(aRunID, aHighSorption);
    FLines = TRunInputFormatter::Lines(FInput, FRecordColumns);
    if (aSaveToFile) TRunInputFile::Save(aRunID, FLines);
}
