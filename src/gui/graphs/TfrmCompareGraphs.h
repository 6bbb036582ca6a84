#pragma once

#include "TRunComparison.h"
#include "TfrmGraph01.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QComboBox;
class QLabel;
class QListWidget;
class QVBoxLayout;

// One quantity of one substance of several runs on one chart, a series per run.
// The chart is a graph window of its own kind (export, zoom, options); the runs
// that are not drawn are listed below it with the reason.
class TfrmCompareGraphs : public QDialog {
    Q_OBJECT
public:
    // aExportFolder: where exports are proposed (the project's run folder).
    TfrmCompareGraphs(QWidget* aOwner, QList<TCompareRun> aRuns, const QString& aExportFolder);
    ~TfrmCompareGraphs() override;

    QComboBox* cbxQuantity() const { return FcbxQuantity; }
    QComboBox* cbxSubstance() const { return FcbxSubstance; }
    QComboBox* cbxYear() const { return FcbxYear; }
    QListWidget* lstLeftOut() const { return FlstLeftOut; }
    // The chart drawn last; nullptr before the first drawing.
    TfrmGraph01* Graph() const { return FGraph; }
    const TOverlay& Overlay() const { return FOverlay; }

    // Draws the chosen quantity, substance and year again.
    void Draw();

private:
    // Draw, its failure told in a message
    void Guarded();

    std::unique_ptr<TRunComparison> FComparison;
    QString FExportFolder;
    QComboBox* FcbxQuantity;
    QComboBox* FcbxSubstance;
    QComboBox* FcbxYear;
    QLabel* FlblLeftOut;
    QListWidget* FlstLeftOut;
    QVBoxLayout* FChartLayout;
    QPointer<TfrmGraph01> FGraph;
    TOverlay FOverlay;
};
