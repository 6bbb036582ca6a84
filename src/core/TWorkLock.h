#pragma once

#include <QString>

// A file that a process holds locked while it works on something (a model
// process on its run), so that another process can see that the work is
// going on. The lock ends with the process, however it ends; a holder that
// releases it removes the file, one that dies leaves it behind unlocked.
class TWorkLock {
public:
    TWorkLock() = default;
    ~TWorkLock();
    TWorkLock(const TWorkLock&) = delete;
    TWorkLock& operator=(const TWorkLock&) = delete;

    // Answers false when another holder has it. Raises when the file cannot be made.
    bool TryAcquire(const QString& aPath);
    void Release();
    bool Held() const { return FHandle != kNone; }

    // True while some process holds aPath.
    static bool HeldByOther(const QString& aPath);

private:
    static constexpr long long kNone = -1;
    long long FHandle = kNone;
    QString FPath;
};
