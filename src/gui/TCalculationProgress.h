#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class TCalculation;

// The progress of a calculation: the caption the job list writes, a bar of
// "N of M runs finished" with how many run now, and a Cancel button that
// ends the running models and starts no other, asks first and tells
// afterwards which runs it stopped. Hidden while no calculation
// is attached.
class TCalculationProgress : public QWidget {
    Q_OBJECT
public:
    explicit TCalculationProgress(QWidget* aParent = nullptr);

    // Follows aCalculation from now on (nullptr: none; hides). Attach before its Start.
    void Attach(TCalculation* aCalculation);
    TCalculation* Calculation() const { return FCalculation; }

    QLabel* CaptionLabel() const { return FCaption; }
    QProgressBar* Bar() const { return FBar; }
    QLabel* BusyLabel() const { return FBusy; }
    QPushButton* CancelButton() const { return FCancel; }

    static QString FinishedText(int aFinished, int aTotal);
    static QString BusyText(int aBusy);
    static QString PreparingText();
    static QString CancellingText();
    // Asked before a Cancel stops the calculation.
    static QString StopQuestion();

private:
    void ShowProgress(int aFinished, int aBusy, int aTotal);
    void CancelClicked();
    void CalculationFinished();

    QPointer<TCalculation> FCalculation;
    QLabel* FCaption;
    QProgressBar* FBar;
    QLabel* FBusy;
    QPushButton* FCancel;
    bool FCancelAsked = false;
};
