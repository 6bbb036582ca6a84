#pragma once

#include "TAxisScaling.h"
#include "TGraphSeries.h"

#include <QByteArray>
#include <QDialog>
#include <QSharedPointer>
#include <QString>

#include <functional>
#include <vector>

class QCustomPlot;
class QCPAxis;
class QCPGraph;
class QPushButton;
class QToolBar;
class TChartTools;
class TValueAxisTicker;

// One chart of a run's results in a window of its own. Series are time series
// over dates, on the left or the right value axis, as lines or stacked areas.
// The mouse zooms (wheel: time axis, with Ctrl the value axes), drags the
// chart, and a double click returns to the scaled view; the cursor's tooltip
// reads the date and the value of the nearest point. A tool bar and the
// context menu zoom, pan, reset and export. The window may also sit inside
// another as a page.
class TfrmGraph01 : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGraph01(QWidget* aOwner);
    ~TfrmGraph01() override;

    // The window caption and the chart's title.
    QString Title() const { return FTitle; }
    void SetTitle(const QString& aTitle);

    QCustomPlot* Chart1() const { return FChart1; }
    QPushButton* btnEditGraph() const { return FbtnEditGraph; }
    TChartTools* Tools() const { return FTools; }
    QToolBar* tbChart() const { return FtbChart; }

    void SetLeftAxisCaption(const QString& aCaption);
    void SetRightAxisCaption(const QString& aCaption);

    void AddLineSeries(const QString& aTitle, QRgb aColour, const TSeriesValues& aValues, bool aRightAxis);
    // An area stacked on the areas added before it; the series keeps its own values.
    void AddStackedAreaSeries(const QString& aTitle, QRgb aColour, const TSeriesValues& aValues);

    // Scales the value axes by the values drawn; fails with "No series" on an empty chart.
    void ScaleAxes();
    // The water depth axis starts at the depth of the kind of water body.
    void SetWaterDepthMinimum(THydrologyType aHydrologyType);

    int SeriesCount() const { return static_cast<int>(FSeries.size()); }
    // The series as drawn: of a long series only the points its pixel columns show (see DecimateToColumns).
    QCPGraph* SeriesGraph(int aIndex) const { return FSeries.at(aIndex).Graph; }
    // the series' own values (for stacked areas not the stacked sums)
    const TSeriesValues& SeriesValues(int aIndex) const { return FSeries.at(aIndex).Values; }
    bool SeriesOnRightAxis(int aIndex) const { return FSeries.at(aIndex).RightAxis; }
    void SetSeriesVisible(int aIndex, bool aVisible);
    // The dashed line at 0 of a mixed axis, or nullptr.
    QCPGraph* ZeroLine(bool aRightAxis) const { return aRightAxis ? FZeroLineRight : FZeroLineLeft; }
    const TAxisScale& LeftScale() const { return FLeftScale; }
    const TAxisScale& RightScale() const { return FRightScale; }
    bool UsesRightAxis() const;

    // The file name proposed for exports (without folder and extension).
    QString ExportBaseName() const { return FExportBaseName; }
    void SetExportBaseName(const QString& aName) { FExportBaseName = aName; }
    // Each written to a temporary name and renamed into place; EInOutError on failure.
    // The images at the size and resolution the user last chose.
    void ExportPng(const QString& aPath) const;
    void ExportPdf(const QString& aPath) const;
    void ExportCsv(const QString& aPath) const;
    // "Date" and one column per series, its name with the unit of its axis
    // ("Dissolved (µg.L⁻¹)"); the dates "yyyy-MM-dd hh:mm", the values as drawn.
    QByteArray CsvBytes() const;
    // The CSV export of a chart whose series lie on different dates, made by its owner.
    void SetCsvSource(std::function<QByteArray()> aSource) { FCsvSource = std::move(aSource); }

    // Back to the scaled ranges after zooming or dragging.
    void ResetView();
    // The date and value of the nearest visible point to a position in the chart; empty when none is near.
    QString ToolTipTextAt(const QPointF& aPosition) const;

public slots:
    void btnEditGraphClick();

    // A page inside another window is not closed by Escape.
    void reject() override;

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    struct TSeries {
        QCPGraph* Graph;
        TSeriesValues Values;
        QVector<double> Keys;
        QVector<double> Drawn;
        bool RightAxis;
    };

    void AddSeries(const QString& aTitle, QRgb aColour, const TSeriesValues& aValues, QVector<double> aDrawn, bool aRightAxis, bool aArea);
    void ApplyRanges();
    void ApplyAxisRange(QCPAxis* aAxis, const TAxisScale& aScale);
    QCPGraph* AddZeroLine(QCPAxis* aAxis);
    void UserChangedRange();
    void Redraw();
    // Gives the graphs the points of the time range shown at the chart's width, when either changed.
    void UpdateShownPoints();
    // Exports draw from every point, as they always did.
    void ShowAllPoints();
    // The legend below the chart in as many columns as fit its width.
    void UpdateLegendColumns(int aChartWidth);
    // Legend columns, date labels and the title's lines for a drawing aWidth wide; 0: the screen's chart.
    void LayOutFor(int aWidth);

    QCustomPlot* FChart1;
    QPushButton* FbtnEditGraph;
    TChartTools* FTools;
    QToolBar* FtbChart;
    QString FTitle;
    QString FExportBaseName;
    std::function<QByteArray()> FCsvSource;
    std::vector<TSeries> FSeries;
    QSharedPointer<TValueAxisTicker> FLeftTicker, FRightTicker;
    TAxisScale FLeftScale, FRightScale;
    double FFirstKey = 0, FLastKey = 0;
    QCPGraph* FZeroLineLeft = nullptr;
    QCPGraph* FZeroLineRight = nullptr;
    bool FScaled = false;
    // the view follows the scaled ranges until the user zooms or drags
    bool FFollowScale = true;
    bool FApplyingRange = false;
    // the view the graphs' points were chosen for; no columns: not chosen yet, or every point
    struct TShownView {
        double Lower = 0, Upper = 0;
        int Columns = 0;
        bool operator==(const TShownView&) const = default;
    } FShown;
};
