#pragma once

#include "TCalculation.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The start of a calculation of a project's ticked runs: the checks before it
// (a run ticked at all, runs a calculation that died left behind, substances
// of high Koc), the run options the user confirms, and the calculation started.
// The window follows the calculation through the hooks; each hook's error is
// shown to the user.
class TCalculationStart {
public:
    // The calculation's choices; false: the user cancelled.
    using TOptionsSource = std::function<bool(int aMaxCores, TCalculationOptions& aOptions)>;
    struct THooks {
        // A run's row shows what changed: a run settled before the start, or one being calculated.
        std::function<void(int aRunID)> RunSettled;
        std::function<void(int aRunID)> RunStatusChanged;
        std::function<void(const QString& aCaption)> CaptionChanged;
        // The calculation is about to start: the window takes it (its progress first hears of its end).
        std::function<void(TCalculation* aCalculation)> Taken;
        // After the window took it, just before it starts.
        std::function<void(TCalculation* aCalculation)> Started;
        // It has finished, or its start failed; it is deleted later.
        std::function<void(TCalculation* aCalculation)> Ended;
    };

    // aOwner: the window, which a calculation under way goes with.
    TCalculationStart(int aProjectID, QObject* aOwner, THooks aHooks);

    // Checks aRunIDs, asks for the options and starts; nullptr when nothing started
    // (no run ticked, a question answered no, the options cancelled).
    // aProgressCaption is asked once the options are chosen.
    TCalculation* Start(const QList<int>& aRunIDs, const TOptionsSource& aOptions, const std::function<QString()>& aProgressCaption);

private:
    int FProjectID;
    QObject* FOwner;
    THooks FHooks;
};
