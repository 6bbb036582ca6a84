#include "TCalculationStart.h"

#include "ExecuteExternal.h"
#include "IDialogs.h"
#include "TExecuteOptions.h"

#include <QCoreApplication>
#include <memory>

TCalculationStart::TCalculationStart(int aProjectID, QObject* aOwner, THooks aHooks)
    : FProjectID(aProjectID), FOwner(aOwner), FHooks(std::move(aHooks))
{
}

TCalculation* TCalculationStart::Start(const QList<int>& aRunIDs, const TOptionsSource& aOptions,
                                       const std::function<QString()>& aProgressCaption)
{
    if (aRunIDs.isEmpty()) {
        // said before the options: a calculation of nothing would end without a word
        Dialogs().ShowInformation(
            QCoreApplication::translate("TfrmRuns", "No run is ticked in the Selected column: tick the runs to calculate."));
        return nullptr;
    }
    // runs a calculation that died left "Prepared" are calculated like the others
    QStringList settled;
    for (int id : TCalculation::SettleLeftRuns(FProjectID, &settled)) FHooks.RunSettled(id);
    if (!settled.isEmpty()) Dialogs().ShowWarning(settled.join(QLatin1Char('\r')));
    // a window that goes while the calculation runs takes it along: cancelled, its processes ended
    auto calculation = std::make_unique<TCalculation>(FProjectID, FOwner);
    if (!calculation->CheckHighKoc(aRunIDs)) return nullptr;
    TCalculationOptions options;
    if (!aOptions(TExecuteOptions::MaxNrOfCores(MachineCoreCount()), options)) return nullptr;

    calculation->SetProgressCaption(aProgressCaption());
    const THooks hooks = FHooks;
    QObject::connect(calculation.get(), &TCalculation::RunStatusChanged, FOwner,
                     [hooks](int aRunID, const QString&) { ShowErrorsOf([&hooks, aRunID] { hooks.RunStatusChanged(aRunID); }); });
    QObject::connect(calculation.get(), &TCalculation::CaptionChanged, FOwner,
                     [hooks](const QString& aCaption) { ShowErrorsOf([&hooks, &aCaption] { hooks.CaptionChanged(aCaption); }); });
    TCalculation* started = calculation.get();
    hooks.Taken(started);
    // after the progress heard of the end
    QObject::connect(started, &TCalculation::Finished, FOwner,
                     [hooks, started] { ShowErrorsOf([&hooks, started] { hooks.Ended(started); }); });
    hooks.Started(started);
    try {
        calculation.release()->Start(aRunIDs, options);
    } catch (...) {
        hooks.Ended(started);
        throw;
    }
    return started;
}
