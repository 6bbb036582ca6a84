#pragma once

// Tells a growing array when and how far to grow.
class TCapacityManager {
public:
    explicit TCapacityManager(int aInitialCount);
    void Clear() { FUsedCount = 0; }
    // Counts one more element; answers the new size to allocate when
    // aAllocatedCount is exceeded, else -1.
    int Inc(int aAllocatedCount);
    int UsedCount() const { return FUsedCount; }

private:
    int FInitialCount;
    int FUsedCount = 0;
};
