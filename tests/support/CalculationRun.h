#pragma once

#include "TCalculation.h"

#include <QEventLoop>

// Starts aCalculation and runs a loop of the test's own until it finished.
inline TCalculationResult CalculateToEnd(TCalculation& aCalculation, const QList<int>& aRunIDs, const TCalculationOptions& aOptions)
{
    QEventLoop loop;
    const auto connection = QObject::connect(&aCalculation, &TCalculation::Finished, &loop, &QEventLoop::quit);
    aCalculation.Start(aRunIDs, aOptions);
    loop.exec();
    QObject::disconnect(connection);
    return aCalculation.Result();
}

inline TCalculationResult CalculateToEnd(TCalculation&& aCalculation, const QList<int>& aRunIDs, const TCalculationOptions& aOptions)
{
    return CalculateToEnd(aCalculation, aRunIDs, aOptions);
}
