/*
 * A progress widget for one TCalculation at a time: caption, progress bar, count of busy runs and
 * Cancel button. Attach resets it and connects the calculation's signals, or hides it when given
 * none. Cancel pauses the calculation, asks the user and cancels on "Yes". When a cancelled
 * calculation finishes, an information message states the result.
 */
#include "TCalculationProgress.h"

#include "DelphiFormat.h"
#include "IDialogs.h"
#include "TCalculation.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

QString TCalculationProgress::PreparingText()
{
    return tr("Preparing the input files ...");
}

QString TCalculationProgress::StopQuestion()
{
    return tr("Stop the calculation? Finished runs keep their results.");
}

QString TCalculationProgress::CancellingText()
{
    return tr("Cancelling: the running models are ended, no other starts ...");
}

TCalculationProgress::TCalculationProgress(QWidget* aParent)
    : QWidget(aParent), FCaption(new QLabel(this)), FBar(new QProgressBar(this)), FBusy(new QLabel(this)), FCancel(new QPushButton(this))
{
    FCaption->setObjectName(QStringLiteral("lblCaption"));
    FBar->setObjectName(QStringLiteral("pbRuns"));
    FBusy->setObjectName(QStringLiteral("lblBusy"));
    FCancel->setObjectName(QStringLiteral("btnCancel"));
    FCancel->setText(tr("Cancel"));
    FCancel->setToolTip(tr("End the running models and start no other; finished runs keep their results"));
    // the caption grows with dots while the models run: it must not widen the window
    FCaption->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    FBar->setTextVisible(true);
    // Wide enough for "10000 of 10000 runs finished" plus 40 pixels, so the bar does not resize as
    // counts grow.
    FBar->setMinimumWidth(fontMetrics().horizontalAdvance(FinishedText(10000, 10000)) + 40);
    FBusy->setMinimumWidth(fontMetrics().horizontalAdvance(BusyText(100)));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FCaption, 0, 0, 1, 3);
    layout->addWidget(FBar, 1, 0);
    layout->addWidget(FBusy, 1, 1);
    layout->addWidget(FCancel, 1, 2);
    layout->setColumnStretch(0, 1);
    connect(FCancel, &QPushButton::clicked, this, &TCalculationProgress::CancelClicked);
    // Starts hidden and with Cancel disabled until a calculation is attached.
    Attach(nullptr);
}

QString TCalculationProgress::FinishedText(int aFinished, int aTotal)
{
    // The singular form only when the total is 1.
    return Format(aTotal == 1 ? tr("%d of %d run finished") : tr("%d of %d runs finished"), {aFinished, aTotal});
}

QString TCalculationProgress::BusyText(int aBusy)
{
    return Format(tr("%d busy"), {aBusy});
}

void TCalculationProgress::Attach(TCalculation* aCalculation)
{
    // The former calculation is disconnected so its signals no longer update this widget.
    if (FCalculation) disconnect(FCalculation, nullptr, this, nullptr);
    FCalculation = aCalculation;
    FCaption->setText(aCalculation ? PreparingText() : QString());
    // A range of 0 to 1 at 0 shows an empty bar until the first Progress.
    FBar->setRange(0, 1);
    FBar->setValue(0);
    FBar->setFormat(QString());
    FBusy->clear();
    FCancel->setEnabled(aCalculation != nullptr);
    // Each calculation starts without a pending cancel, so finishing it shows no message unless it
    // is cancelled.
    FCancelAsked = false;
    setVisible(aCalculation != nullptr);
    if (!aCalculation) return;
    connect(aCalculation, &TCalculation::Progress, this, &TCalculationProgress::ShowProgress);
    connect(aCalculation, &TCalculation::CaptionChanged, this, [this](const QString& aCaption) { FCaption->setText(aCaption); });
    connect(aCalculation, &TCalculation::Finished, this, &TCalculationProgress::CalculationFinished);
    // a calculation that is gone leaves nothing to show or cancel
    connect(aCalculation, &QObject::destroyed, this, [this] { Attach(nullptr); });
}

void TCalculationProgress::ShowProgress(int aFinished, int aBusy, int aTotal)
{
    // At least 1 so a total of 0 does not give a 0 to 0 range, which QProgressBar shows as a busy
    // indicator.
    FBar->setRange(0, std::max(1, aTotal));
    FBar->setValue(aFinished);
    FBar->setFormat(FinishedText(aFinished, aTotal));
    // After a cancel the busy count stays blank, matching the cleared label.
    FBusy->setText(FCancelAsked ? QString() : BusyText(aBusy));
}

void TCalculationProgress::CancelClicked()
{
    if (!FCalculation) return;
    // nothing goes on, and nothing ends, under the question
    const QPointer<TCalculation> calculation = FCalculation;
    calculation->Pause(true);
    const bool stop = Dialogs().Ask(TDialogKind::Confirmation, StopQuestion(), TDialogButtons::YesNo, TDialogResult::No) == TDialogResult::Yes;
    // If it was destroyed while asking, Attach(nullptr) has already reset the widget.
    if (!calculation) return;
    if (stop) {
        FCancel->setEnabled(false);
        FCancelAsked = true;
        FCaption->setText(CancellingText());
        // what ran is being ended: no count of busy runs is true any more
        FBusy->clear();
        calculation->Cancel();
    }
    // Resumed whether or not the user chose to stop.
    calculation->Pause(false);
}

void TCalculationProgress::CalculationFinished()
{
    // the user who stopped it learns what the stop cost and what stayed
    if (!FCalculation || !FCancelAsked) return;
    // Reset first so the message appears only once.
    FCancelAsked = false;
    Dialogs().ShowInformation(TCalculation::CancelledText(FCalculation->Result()));
}
