#pragma once

#include <QByteArray>
#include <QDialog>
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QCustomPlot;
class QDoubleSpinBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolBar;
class QWidget;

// While a chart is drawn for a file its dynamic property of this name is true:
// legend check boxes and other screen-only marks stay out of the file.
inline constexpr const char* kChartExportingProperty = "kaveloExporting";

// The size of an exported chart on paper and the resolution of its image.
struct TChartExportSize {
    double WidthMm = 160;
    double HeightMm = 100;
    int Dpi = 300;

    // The image's pixels at the resolution.
    int PixelWidth() const;
    int PixelHeight() const;

    // Kept in the user settings with the export folder; missing or
    // unreasonable values read as the defaults.
    static TChartExportSize Load();
    void Save() const;
};

// What a chart window tells the tools about itself.
struct TChartToolsHooks {
    // back to the scaled view
    std::function<void()> ResetView;
    // the plotted values as comma-separated text
    std::function<QByteArray()> CsvBytes;
    // the file name (without folder and extension) proposed for exports
    std::function<QString()> BaseName;
    // the title a PDF document carries
    std::function<QString()> Title;
    // lays the chart out for a drawing aWidth pixels wide (legend columns, date labels,
    // a title broken into lines), before the drawing; 0: for the screen again, after it
    std::function<void(int aWidth)> LayOutFor;
};

// Zoom, pan, reset and export of one chart, as actions for a tool bar and the
// chart's context menu. Exports ask for the file through the dialogs
// interface, start in the folder the user exported to last (first time: the
// documents folder) and write at the remembered size and resolution.
class TChartTools : public QObject {
    Q_OBJECT
public:
    TChartTools(QCustomPlot* aChart, QWidget* aWindow, TChartToolsHooks aHooks);

    QAction* actZoomIn() const { return FactZoomIn; }
    QAction* actZoomOut() const { return FactZoomOut; }
    // dragging draws a rectangle to zoom into
    QAction* actZoomArea() const { return FactZoomArea; }
    // dragging moves the view (the default)
    QAction* actPan() const { return FactPan; }
    QAction* actResetView() const { return FactResetView; }
    // the export dialog: size, resolution, and the three kinds of file
    QAction* actExport() const { return FactExport; }

    // A tool bar with every action, for the chart's window.
    QToolBar* CreateToolBar(QWidget* aParent) const;
    // The chart's context menu.
    QMenu* CreateMenu(QWidget* aParent) const;

    // Ask for a file and write it; errors are shown, not raised. The path
    // written, or empty when the user cancelled or writing failed.
    QString ExportImage();
    QString ExportPdf();
    QString ExportCsv();

    // Each written to a temporary name and renamed into place; EInOutError on failure.
    void WritePng(const QString& aPath, const TChartExportSize& aSize) const;
    void WritePdf(const QString& aPath, const TChartExportSize& aSize) const;

    // The folder exports start in: the last one used, else the user's documents.
    static QString ExportFolder();
    static void SetExportFolder(const QString& aFolder);

private:
    void ZoomBy(double aFactor);
    void ShowExportDialog();
    template <class TWrite>
    QString Export(const QString& aTitle, const QString& aFilter, const QString& aSuffix, TWrite aWrite);

    QCustomPlot* FChart;
    QWidget* FWindow;
    TChartToolsHooks FHooks;
    QAction* FactZoomIn;
    QAction* FactZoomOut;
    QAction* FactZoomArea;
    QAction* FactPan;
    QAction* FactResetView;
    QAction* FactExport;
};

// Size and resolution of the exported chart, and a button per kind of file.
class TfrmChartExport : public QDialog {
    Q_OBJECT
public:
    TfrmChartExport(TChartTools* aTools, QWidget* aParent);

    QDoubleSpinBox* edtWidth() const { return FedtWidth; }
    QDoubleSpinBox* edtHeight() const { return FedtHeight; }
    QSpinBox* edtDpi() const { return FedtDpi; }
    QPushButton* btnPng() const { return FbtnPng; }
    QPushButton* btnPdf() const { return FbtnPdf; }
    QPushButton* btnCsv() const { return FbtnCsv; }

private:
    void SaveSize() const;
    void UpdatePixels();

    TChartTools* FTools;
    QDoubleSpinBox* FedtWidth;
    QDoubleSpinBox* FedtHeight;
    QSpinBox* FedtDpi;
    QLabel* FlblPixels;
    QPushButton* FbtnPng;
    QPushButton* FbtnPdf;
    QPushButton* FbtnCsv;
};
