/*
 * Gives a QCustomPlot chart its zoom, pan, reset and export actions, shared by a toolbar and a
 * context menu, and writes the chart as PNG, PDF or CSV. The export dialog keeps paper size and
 * resolution under one registry key, which Load reads back with range checks. Each export button
 * saves that size first, then runs a TChartTools export that asks for a path, writes the file and
 * remembers its folder. While a figure is drawn, a TExporting object marks the chart as exporting
 * and has the LayOutFor hook lay it out at the export width, undoing both when its scope ends.
 */
#include "TChartTools.h"

#include "OutputTarget.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "IDialogs.h"
#include "TApplicationSettings.h"
#include "TRegistryKey.h"

#include <QAction>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageSize>
#include <QPdfWriter>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <cmath>

namespace {

constexpr double kMmPerInch = 25.4;
// the chart is laid out as on a screen of this resolution, then scaled up
constexpr double kLayoutDpi = 96;
// a narrower figure is laid out at this width and drawn smaller: its texts keep their room
constexpr int kMinLayoutWidth = 640;

// The size the chart is laid out at for a figure of aSize: as on a screen, at least kMinLayoutWidth wide.
QSize LayoutSize(const TChartExportSize& aSize)
{
    // Example: a 100 × 60 mm figure is 100 / 25.4 × 96 ≈ 378 screen pixels wide, below the
    // minimum, so it is laid out at 640 × 384, keeping the paper's aspect ratio.
    const double screenWidth = aSize.WidthMm / kMmPerInch * kLayoutDpi;
    const double width = std::max<double>(screenWidth, kMinLayoutWidth);
    return {std::max(1, static_cast<int>(std::lround(width))), std::max(1, static_cast<int>(std::lround(width * aSize.HeightMm / aSize.WidthMm)))};
}
// The ranges Load accepts from the registry and the dialog's spin boxes allow.
constexpr double kMinMm = 20, kMaxMm = 1000;
constexpr int kMinDpi = 50, kMaxDpi = 1200;

QString RegistryKey()
{
    return TApplicationSettings::KaveloKey + QStringLiteral("\\Graphs");
}

// The chart drawn for a file: screen-only marks hidden while it lasts.
class TExporting {
public:
    // The destructor clears the property and calls the hook with 0, so both happen on every way
    // out of the scope, a throw during drawing included.
    TExporting(QCustomPlot* aChart, const std::function<void(int)>& aLayOutFor, int aWidth) : FChart(aChart), FLayOutFor(aLayOutFor)
    {
        FChart->setProperty(kChartExportingProperty, true);
        if (FLayOutFor) FLayOutFor(aWidth);
    }
    ~TExporting()
    {
        FChart->setProperty(kChartExportingProperty, false);
        if (FLayOutFor) FLayOutFor(0);
    }
    // A copy would clear the property and call the hook a second time.
    TExporting(const TExporting&) = delete;
    TExporting& operator=(const TExporting&) = delete;

private:
    QCustomPlot* FChart;
    std::function<void(int)> FLayOutFor;
};

}  // namespace

int TChartExportSize::PixelWidth() const
{
    // Example: 160 mm at 300 dpi is 160 / 25.4 × 300 = 1889.76, rounded to 1890 pixels.
    return static_cast<int>(std::lround(WidthMm / kMmPerInch * Dpi));
}

int TChartExportSize::PixelHeight() const
{
    return static_cast<int>(std::lround(HeightMm / kMmPerInch * Dpi));
}

TChartExportSize TChartExportSize::Load()
{
    TChartExportSize size;
    const TRegistryKey key(TRegistryRoot::CurrentUser, RegistryKey());
    // A value that is missing, not a number or outside the range leaves the default in place, so
    // the dialog never starts outside its limits.
    const auto real = [&key](const char* aName, double aMin, double aMax, double& aValue) {
        if (!key.ValueExists(QString::fromLatin1(aName))) return;
        bool ok = false;
        const double v = key.ReadString(QString::fromLatin1(aName)).toDouble(&ok);
        if (ok && v >= aMin && v <= aMax) aValue = v;
    };
    real("ExportWidthMm", kMinMm, kMaxMm, size.WidthMm);
    real("ExportHeightMm", kMinMm, kMaxMm, size.HeightMm);
    // The resolution is read as a real, range-checked, then truncated: a stored 299.7 gives 299.
    double dpi = size.Dpi;
    real("ExportDpi", kMinDpi, kMaxDpi, dpi);
    size.Dpi = static_cast<int>(dpi);
    return size;
}

void TChartExportSize::Save() const
{
    // No range checks here: the only caller shown fills the size from the dialog's spin boxes,
    // whose ranges match Load's.
    TRegistryKey key(TRegistryRoot::CurrentUser, RegistryKey());
    key.WriteString(QStringLiteral("ExportWidthMm"), QString::number(WidthMm));
    key.WriteString(QStringLiteral("ExportHeightMm"), QString::number(HeightMm));
    key.WriteString(QStringLiteral("ExportDpi"), QString::number(Dpi));
}

TChartTools::TChartTools(QCustomPlot* aChart, QWidget* aWindow, TChartToolsHooks aHooks)
    : QObject(aChart), FChart(aChart), FWindow(aWindow), FHooks(std::move(aHooks))
{
    const auto action = [this](const char* aName, const QString& aText, const QString& aTip) {
        auto* a = new QAction(aText, this);
        a->setObjectName(QString::fromLatin1(aName));
        a->setToolTip(aTip);
        a->setStatusTip(aTip);
        return a;
    };
    FactZoomIn = action("actZoomIn", tr("Zoom in"), tr("Show a shorter period (mouse wheel; with Ctrl the values)"));
    FactZoomIn->setShortcut(QKeySequence::ZoomIn);
    FactZoomOut = action("actZoomOut", tr("Zoom out"), tr("Show a longer period"));
    FactZoomOut->setShortcut(QKeySequence::ZoomOut);
    FactZoomArea = action("actZoomArea", tr("Zoom to area"), tr("Drag a rectangle over the part to show"));
    FactPan = action("actPan", tr("Pan"), tr("Drag the chart to move the view"));
    // Zoom to area and Pan exclude each other through the action group; Pan starts checked, so the
    // selection rectangle stays off until Zoom to area is toggled on.
    for (QAction* a : {FactZoomArea, FactPan}) a->setCheckable(true);
    auto* mode = new QActionGroup(this);
    mode->addAction(FactZoomArea);
    mode->addAction(FactPan);
    FactPan->setChecked(true);
    FactResetView = action("actResetView", tr("Reset view"), tr("Back to the whole chart (double click)"));
    FactResetView->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    FactExport = action("actExport", tr("Export..."), tr("Save the chart as an image or PDF document, or its values as CSV"));
    FactExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    // Only these four get window shortcuts; the two mode actions have none. The shortcut context
    // keeps each shortcut active only while focus is within aWindow.
    for (QAction* a : {FactZoomIn, FactZoomOut, FactResetView, FactExport}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        aWindow->addAction(a);
    }

    // Only the time axis changes: 0.5 halves its span around the centre, 2 doubles it.
    connect(FactZoomIn, &QAction::triggered, this, [this] { ZoomBy(0.5); });
    connect(FactZoomOut, &QAction::triggered, this, [this] { ZoomBy(2); });
    connect(FactZoomArea, &QAction::toggled, this, [this](bool aOn) { FChart->setSelectionRectMode(aOn ? QCP::srmZoom : QCP::srmNone); });
    // Without a ResetView hook the action does nothing.
    connect(FactResetView, &QAction::triggered, this, [this] {
        if (FHooks.ResetView) FHooks.ResetView();
    });
    connect(FactExport, &QAction::triggered, this, &TChartTools::ShowExportDialog);

    FChart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FChart, &QWidget::customContextMenuRequested, this, [this](const QPoint& aAt) {
        // A new menu each time, deleted once closed; it holds the same actions as the toolbar, so
        // checked mode and shortcuts agree.
        QMenu* menu = CreateMenu(FChart);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(FChart->mapToGlobal(aAt));
    });
}

QToolBar* TChartTools::CreateToolBar(QWidget* aParent) const
{
    auto* bar = new QToolBar(aParent);
    bar->setObjectName(QStringLiteral("tbChart"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addActions({FactZoomIn, FactZoomOut, FactZoomArea, FactPan});
    bar->addSeparator();
    bar->addAction(FactResetView);
    bar->addSeparator();
    bar->addAction(FactExport);
    return bar;
}

QMenu* TChartTools::CreateMenu(QWidget* aParent) const
{
    auto* menu = new QMenu(aParent);
    menu->setObjectName(QStringLiteral("mnuChart"));
    menu->addActions({FactZoomIn, FactZoomOut, FactZoomArea, FactPan});
    menu->addSeparator();
    menu->addAction(FactResetView);
    menu->addSeparator();
    menu->addAction(FactExport);
    return menu;
}

void TChartTools::ZoomBy(double aFactor)
{
    QCPAxis* time = FChart->xAxis;
    // Example: a range of 0 to 100 scaled by 0.5 becomes 25 to 75.
    time->scaleRange(aFactor, time->range().center());
    FChart->replot();
}

void TChartTools::ShowExportDialog()
{
    TfrmChartExport dialog(this, FWindow);
    dialog.exec();
}

QString TChartTools::ExportFolder()
{
    const TRegistryKey key(TRegistryRoot::CurrentUser, RegistryKey());
    // The stored folder is used only while it still exists; otherwise Documents, and if that is
    // not a folder, the home folder.
    if (key.ValueExists(QStringLiteral("ExportFolder"))) {
        const QString folder = key.ReadString(QStringLiteral("ExportFolder"));
        if (QFileInfo(folder).isDir()) return folder;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void TChartTools::SetExportFolder(const QString& aFolder)
{
    TRegistryKey(TRegistryRoot::CurrentUser, RegistryKey()).WriteString(QStringLiteral("ExportFolder"), aFolder);
}

template <class TWrite>
QString TChartTools::Export(const QString& aTitle, const QString& aFilter, const QString& aSuffix, TWrite aWrite)
{
    // The proposed file sits in the export folder, named by the BaseName hook or "chart".
    const QString base = FHooks.BaseName ? FHooks.BaseName() : QStringLiteral("chart");
    QString path = Dialogs().SaveFileName(aTitle, aFilter, QDir(ExportFolder()).filePath(base + aSuffix));
    // An empty result means cancelled or failed: errors from CheckOutputTarget or the writer are
    // shown here and not thrown on, and the folder is remembered only after a file is written.
    if (path.isEmpty()) return QString();
    // A name typed without an extension gets aSuffix; one with any other extension keeps it.
    if (QFileInfo(path).suffix().isEmpty()) path += aSuffix;
    try {
        CheckOutputTarget(path, tr("the export"));
        aWrite(path);
    } catch (const Exception& e) {
        Dialogs().ShowError(e.Message());
        return QString();
    }
    SetExportFolder(QFileInfo(path).absolutePath());
    return path;
}

QString TChartTools::ExportImage()
{
    return Export(tr("Export the chart as an image"), tr("PNG images (*.png)|*.png"), QStringLiteral(".png"),
                  [this](const QString& aPath) { WritePng(aPath, TChartExportSize::Load()); });
}

QString TChartTools::ExportPdf()
{
    return Export(tr("Export the chart as a PDF document"), tr("PDF documents (*.pdf)|*.pdf"), QStringLiteral(".pdf"),
                  [this](const QString& aPath) { WritePdf(aPath, TChartExportSize::Load()); });
}

QString TChartTools::ExportCsv()
{
    return Export(tr("Export the plotted data"), tr("CSV files (*.csv)|*.csv"), QStringLiteral(".csv"),
                  [this](const QString& aPath) { WriteOutputFile(aPath, FHooks.CsvBytes(), tr("the export")); });
}

void TChartTools::WritePng(const QString& aPath, const TChartExportSize& aSize) const
{
    // laid out as on a screen (a narrow figure as a wider one), then drawn scaled to exactly the pixels asked for
    const int pixelWidth = aSize.PixelWidth(), pixelHeight = aSize.PixelHeight();
    const QSize layout = LayoutSize(aSize);
    const int width = layout.width(), height = layout.height();
    // Example: 160 × 100 mm at 300 dpi is 1890 × 1181 pixels; the layout is 640 × 400, so the
    // painter scales by about 2.95 in each direction.
    QImage image(pixelWidth, pixelHeight, QImage::Format_ARGB32);
    // The pixels of a new QImage are not initialised; filling gives a white ground.
    image.fill(Qt::white);
    {
        const TExporting exporting(FChart, FHooks.LayOutFor, width);
        QCPPainter painter(&image);
        painter.setMode(QCPPainter::pmNoCaching);
        painter.scale(static_cast<double>(pixelWidth) / width, static_cast<double>(pixelHeight) / height);
        FChart->toPainter(&painter, width, height);
    }
    // PNG keeps resolution per metre: 300 dpi becomes about 11811 dots per metre.
    constexpr double kInchesPerMetre = 1000 / kMmPerInch;
    image.setDotsPerMeterX(static_cast<int>(std::lround(aSize.Dpi * kInchesPerMetre)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(aSize.Dpi * kInchesPerMetre)));
    // The image is encoded in memory first, so aPath is written only once encoding has succeeded.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG")) throw EInOutError(Format(tr("Cannot make the image of %s"), {aPath}));
    WriteFileAtomically(aPath, bytes, false);
}

void TChartTools::WritePdf(const QString& aPath, const TChartExportSize& aSize) const
{
    // the page has the size asked for; the chart is laid out as the image is and drawn onto the page as vectors
    const QSize layout = LayoutSize(aSize);
    // The document is written to a temporary folder and copied to aPath only after the painter,
    // the TExporting and the writer have all ended with the if block.
    QTemporaryDir dir;
    const QString temporary = dir.filePath(QStringLiteral("chart.pdf"));
    bool saved = false;
    if (dir.isValid()) {
        QPdfWriter pdf(temporary);
        pdf.setTitle(FHooks.Title ? FHooks.Title() : QString());
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        pdf.setPageSize(QPageSize(QSizeF(aSize.WidthMm, aSize.HeightMm), QPageSize::Millimeter));
        // texts sized in points come out as on the screen the layout stands for
        pdf.setResolution(static_cast<int>(kLayoutDpi));
        const TExporting exporting(FChart, FHooks.LayOutFor, layout.width());
        QCPPainter painter;
        if (painter.begin(&pdf)) {
            painter.setMode(QCPPainter::pmVectorized);
            painter.setMode(QCPPainter::pmNoCaching);
            painter.setMode(QCPPainter::pmNonCosmetic);
            // The window maps the layout onto the page: a 160 mm page at 96 dpi is about 605 units
            // wide, so a 640-wide layout is drawn at 605 / 640.
            painter.setWindow(0, 0, layout.width(), layout.height());
            FChart->toPainter(&painter, layout.width(), layout.height());
            // A painter that fails to begin or end leaves saved false, which throws below.
            saved = painter.end();
        }
    }
    QFile file(temporary);
    // An invalid temporary folder also lands here, since saved stays false.
    if (!saved || !file.open(QIODevice::ReadOnly)) throw EInOutError(Format(tr("Cannot make the PDF document of %s"), {aPath}));
    WriteFileAtomically(aPath, file.readAll(), false);
}

TfrmChartExport::TfrmChartExport(TChartTools* aTools, QWidget* aParent) : QDialog(aParent), FTools(aTools)
{
    setObjectName(QStringLiteral("frmChartExport"));
    setWindowTitle(tr("Export the chart"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const TChartExportSize size = TChartExportSize::Load();
    // Whole millimetres only, within the same range Load accepts.
    const auto millimetres = [this](const char* aName, double aValue) {
        auto* edit = new QDoubleSpinBox(this);
        edit->setObjectName(QString::fromLatin1(aName));
        edit->setRange(kMinMm, kMaxMm);
        edit->setDecimals(0);
        edit->setSuffix(QStringLiteral(" mm"));
        edit->setValue(aValue);
        edit->setToolTip(tr("Size on paper, %1 to %2 mm").arg(kMinMm).arg(kMaxMm));
        return edit;
    };
    FedtWidth = millimetres("edtWidth", size.WidthMm);
    FedtHeight = millimetres("edtHeight", size.HeightMm);
    FedtDpi = new QSpinBox(this);
    FedtDpi->setObjectName(QStringLiteral("edtDpi"));
    FedtDpi->setRange(kMinDpi, kMaxDpi);
    FedtDpi->setSuffix(QStringLiteral(" dpi"));
    FedtDpi->setValue(size.Dpi);
    FedtDpi->setToolTip(tr("Dots per inch of the image: 300 for a printed report, 96 for a screen"));
    FlblPixels = new QLabel(this);
    FlblPixels->setObjectName(QStringLiteral("lblPixels"));

    auto* form = new QFormLayout;
    form->addRow(tr("Width:"), FedtWidth);
    form->addRow(tr("Height:"), FedtHeight);
    form->addRow(tr("Resolution:"), FedtDpi);
    form->addRow(tr("Image:"), FlblPixels);

    const auto button = [this](const char* aName, const QString& aText, const QString& aTip) {
        auto* b = new QPushButton(aText, this);
        b->setObjectName(QString::fromLatin1(aName));
        b->setToolTip(aTip);
        // Not auto-default, so pressing Enter in an edit does not start an export.
        b->setAutoDefault(false);
        return b;
    };
    FbtnPng = button("btnPng", tr("PNG image..."), tr("The chart as an image of the size and resolution above"));
    FbtnPdf = button("btnPdf", tr("PDF document..."), tr("The chart as a PDF page of the size above"));
    FbtnCsv = button("btnCsv", tr("CSV values..."), tr("The plotted values with their units"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FbtnPng);
    buttons->addWidget(FbtnPdf);
    buttons->addWidget(FbtnCsv);
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(close);

    connect(FedtWidth, &QDoubleSpinBox::valueChanged, this, &TfrmChartExport::UpdatePixels);
    connect(FedtHeight, &QDoubleSpinBox::valueChanged, this, &TfrmChartExport::UpdatePixels);
    connect(FedtDpi, &QSpinBox::valueChanged, this, &TfrmChartExport::UpdatePixels);
    // a file written closes the dialog; a cancelled choice leaves it open
    const auto exportWith = [this](QString (TChartTools::*aExport)()) {
        return [this, aExport] {
            ShowErrorsOf([this, aExport] {
                // The size is saved before exporting because ExportImage and ExportPdf read it
                // back with TChartExportSize::Load rather than from the dialog; it stays saved
                // even when the file choice is cancelled.
                SaveSize();
                if (!(FTools->*aExport)().isEmpty()) accept();
            });
        };
    };
    connect(FbtnPng, &QPushButton::clicked, this, exportWith(&TChartTools::ExportImage));
    connect(FbtnPdf, &QPushButton::clicked, this, exportWith(&TChartTools::ExportPdf));
    connect(FbtnCsv, &QPushButton::clicked, this, exportWith(&TChartTools::ExportCsv));
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Fills the pixel label before the dialog is first shown.
    UpdatePixels();
}

void TfrmChartExport::SaveSize() const
{
    TChartExportSize size;
    size.WidthMm = FedtWidth->value();
    size.HeightMm = FedtHeight->value();
    size.Dpi = FedtDpi->value();
    size.Save();
}

void TfrmChartExport::UpdatePixels()
{
    // The same conversion WritePng uses, so the label gives the exact image size; the PDF page
    // uses only the millimetres, and CSV uses none of these values.
    TChartExportSize size;
    size.WidthMm = FedtWidth->value();
    size.HeightMm = FedtHeight->value();
    size.Dpi = FedtDpi->value();
    FlblPixels->setText(tr("%1 × %2 pixels").arg(size.PixelWidth()).arg(size.PixelHeight()));
}
