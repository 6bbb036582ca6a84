/*
 * Counts the elements added to a growing array and answers the size to reallocate to once that
 * count passes the allocated size.
 */
#include "TCapacityManager.h"

#include "Exceptions.h"

#include <algorithm>
#include <cmath>

TCapacityManager::TCapacityManager(int aInitialCount) : FInitialCount(aInitialCount)
{
    KAVELO_ASSERT(aInitialCount > 0, QStringLiteral("TCapacityManager.Create: aInitialCount <= 0"));
}

int TCapacityManager::Inc(int aAllocatedCount)
{
    ++FUsedCount;
    if (FUsedCount <= aAllocatedCount) return -1;
    if (aAllocatedCount < FInitialCount) return FInitialCount;
    // Below the initial size it jumps straight to it; otherwise it grows by about 30%, at least
    // one: 10 gives 13, 1 gives 2.
    const int grown = aAllocatedCount + static_cast<int>(std::lround(aAllocatedCount * 0.3));
    return std::max(grown, aAllocatedCount + 1);
}
