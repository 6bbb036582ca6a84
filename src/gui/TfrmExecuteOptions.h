#pragma once

#include "TCalculation.h"
#include "TExecuteOptions.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmExecuteOptions;
}

// "Multiple run options": execute the model or only write the input files,
// which comma-separated outputs to ask for, the model's window and the number
// of cores. Shows the stored choices whenever it is shown and stores them
// only when closed with OK.
class TfrmExecuteOptions : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExecuteOptions(QWidget* aParent = nullptr);
    ~TfrmExecuteOptions() override;

    // Offers "1" ... aMax cores (at least one).
    void SetMaxNrOfCores(int aMax);
    // Why the default leaves one core free, for a machine of aMax cores.
    static QString CoresAdviceText(int aMax);

    bool GetDoExecute() const;
    TOutputOption GetOutputOption() const;
    TWindowMode GetWindowStyleOption() const;
    // 0 while no count is chosen.
    int GetNrOfCores() const;
    TRunPlace GetRunPlace() const;
    TSlurmOptions GetSlurmOptions() const;
    // The choices as the calculation takes them.
    TCalculationOptions Options() const;

    Ui::TfrmExecuteOptions* Form() const { return FUi.get(); }

    // OK with "execute" needs a core count; OK stores the choices.
    void done(int aResult) override;

    // The text shown when OK is pressed to execute without a core count.
    static QString NoCoresText(int aMax);

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    void ScrollGroups();
    void ShowStoredOptions();
    void StoreOptions();
    void UpdateEnabled();

    std::unique_ptr<Ui::TfrmExecuteOptions> FUi;
    int FMaxNrOfCores = 1;
};
