#pragma once

#include "TGraphSeries.h"
#include "THydrologyType.h"
#include "TRead_KAVELOCSVFiles.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace Ui {
class TfrmGraphsPredefinedKAVELO;
}
class TfrmGraph01;
class TfrmGraphBook;

// A substance of the run (parent first, then metabolites 1, 2, ...) with the
// percentile years of the run.
struct _TPercYearWater {
    QString SubstanceName;
    int32_t PercYearWater;
    int32_t PercYearSediment;
};

// The predefined graphs of one calculated run: the user ticks graphs, substances
// and a year, and the graphs of each press open together in one window, a
// page per graph. The choices are remembered for the next run's graphs. The
// window reads each of the run's column files at most once while it lives.
class TfrmGraphsPredefinedKAVELO : public QDialog {
    Q_OBJECT
public:
    // aKAVELODir: the run's output folder (must exist); aTxwPrefix: the run
    // identifier as text; aOptThicknessSedimentOutput2: the run wrote the second
    // sediment target layer.
    TfrmGraphsPredefinedKAVELO(QWidget* aOwner, const QString& aKAVELODir, const QString& aTxwPrefix, bool aOptThicknessSedimentOutput2,
                               THydrologyType aHydrologyType);
    ~TfrmGraphsPredefinedKAVELO() override;

    // The run's number and name for the captions of the graph windows.
    void SetRunCaption(const QString& aRunCaption) { FRunCaption = aRunCaption; }
    // Which lateral entries the run's model has, for the lateral flux graphs.
    void SetLateralEntryRoute(TLateralEntryRoute aRoute) { FLateralEntryRoute = aRoute; }

    Ui::TfrmGraphsPredefinedKAVELO* Form() const { return FUi.get(); }
    const QList<_TPercYearWater>& PercYearWater() const { return FPercYearWater; }
    int GraphsCreatedCnt() const { return FGraphsCreatedCnt; }
    // The charts still open, in the order they were made.
    QList<TfrmGraph01*> GraphWindows() const;
    // The windows of the presses of the graph button still open, oldest first.
    QList<TfrmGraphBook*> GraphBooks() const;
    const TRead_KAVELOCSVFiles& Reader() const { return *FRead_KAVELOCSVFiles; }

    // The first activation fills the window from the run's files.
    void FormActivate();
    // Enables the year list and the graph button by what is ticked.
    void UpdateControls();
    // Opens a chart window per ticked graph and substance.
    void btnGraphClick();

protected:
    void showEvent(QShowEvent* aEvent) override;

private:
    using TFill = std::function<TSeriesValues(const QString& aVariable, const TYearFilter& aFilter)>;

    void EnableGraphBoxes();
    void BuildSubstanceArray();
    void ReadPercentileYears();
    void BuildGraphs(TGraphKind aKind);
    void BuildSubstanceGraphs(TGraphKind aKind, int aSubstanceNo);
    void BuildGraphWindow(const QString& aTitle, const TGraphSpec& aSpec, const TFill& aFill, const QString& aSubstance);
    TYearFilter YearFilter() const;
    QString BookCaption() const;
    void LoadChoices();
    void SaveChoices() const;
    QString YearText(int aSubstanceNo) const;

    std::unique_ptr<Ui::TfrmGraphsPredefinedKAVELO> FUi;
    bool FFormActivated = false;
    QString FKAVELODir;
    QString FTxwPrefix;
    std::unique_ptr<TRead_KAVELOCSVFiles> FRead_KAVELOCSVFiles;
    QList<_TPercYearWater> FPercYearWater;
    int FGraphsCreatedCnt = 0;
    THydrologyType FHydrologyType;
    bool FOptThicknessSedimentOutput2;
    QString FRunCaption;
    TLateralEntryRoute FLateralEntryRoute = TLateralEntryRoute::Unknown;
    QList<QPointer<TfrmGraph01>> FGraphs;
    QList<QPointer<TfrmGraphBook>> FBooks;
    // the window of the press being built
    QPointer<TfrmGraphBook> FBook;
};
