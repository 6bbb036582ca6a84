#pragma once

#include "TMitigationVariants.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class TMitigationCatalogue;

// "Mitigation variants": which buffers, nozzle classes and filter strips to combine for the ticked
// runs, each setting from the database's tables, and whether to calculate the runs made.
class TfrmMitigationVariants : public QDialog {
    Q_OBJECT
public:
    // aRuns: how many runs are ticked; aRunoffRuns: how many of them have run-off and erosion.
    TfrmMitigationVariants(const TMitigationCatalogue& aCatalogue, int aRuns, int aRunoffRuns, QWidget* aParent = nullptr);

    TMitigationPlan Plan() const;
    bool CalculateRuns() const;
    // How many runs OK makes.
    int RunCount() const;

    // One setting of a measure: its check box and value (null: without the measure).
    struct TSetting {
        QCheckBox* Box = nullptr;
        double Value = 0;
    };

private:
    void Update();

    int FRuns;
    int FRunoffRuns;
    QList<TSetting> FBuffers, FNozzles, FStrips;
    QLabel* FCount = nullptr;
    QCheckBox* FCalculate = nullptr;
    class QPushButton* FOK = nullptr;
};
