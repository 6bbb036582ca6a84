/*
 * Tests TfrmGraph01, the chart window, through its public controls and synthetic input. The
 * fixture builds two daily series over 1982 with awkward values: a half-day date, a 1e-17
 * disturbance, and thirds. It adds them as line series, scales the axes, then shows and replots so
 * that the layout and pixel mapping exist. File dialogs and message boxes are scripted: each
 * Expect queues the kind of dialog, the text it should show and the answer to give, and a
 * std::nullopt answer writes no file. Settings run inside a sandbox. The tests then cover the
 * title, every export path, the toolbar and context menu, legend clicks, wheel, drag and
 * double-click, tooltips and the 10-pixel axis offsets.
 */
#include "ErrorOf.h"
#include "Exceptions.h"
#include "OutputTarget.h"
#include "QtPrinters.h"
#include "ScriptedDialogs.h"
#include "TChartTickers.h"
#include "TChartTools.h"
#include "TfrmGraph01.h"
#include "TfrmGraphOptions.h"
#include "ui_TfrmGraphOptions.h"

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>

#include <qcustomplot.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// A chart of two daily series over 1982, one with awkward numbers.
class Graph01 : public ::testing::Test {
protected:
    // The order matters: series must be added before ScaleAxes, and the chart shown and replotted
    // before any test maps a value to a pixel or reads tick labels.
    void SetUp() override
    {
        // FGraph is a plain alias for the tests while FOwner owns the window. With
        // WA_DeleteOnClose left on, closing it would make Qt delete it and the unique_ptr would
        // delete it again.
        FGraph = new TfrmGraph01(nullptr);
        FGraph->setAttribute(Qt::WA_DeleteOnClose, false);
        FOwner.reset(FGraph);
        for (int day = 0; day < 365; ++day) {
            // Day 10 falls at noon, which the CSV ("1982-01-11 12:00") and the tooltip
            // ("11/01/1982 12:00") must show; every other date is midnight.
            FValues.Dates.append(EncodeDate(1982, 1, 1) + day + (day == 10 ? 0.5 : 0));
            // 0.1 + 0.2·day gives awkward decimals (2.1 at day 10), and day 3 carries 1e-17 of
            // noise that the CSV must still keep exactly.
            FValues.Values.append(0.1 + 0.2 * day + (day == 3 ? 1e-17 : 0));
            FSecond.Dates.append(FValues.Dates.last());
            // -(day mod 7)/3, e.g. day 200: 200 mod 7 is 4, giving -1.33333 in the tooltip.
            FSecond.Values.append(-1.0 / 3.0 * (day % 7));
        }
        FGraph->SetTitle("Test chart");
        FGraph->SetLeftAxisCaption("Mass (g)");
        FGraph->AddLineSeries("Rising, fast", 0x0000FF, FValues, false);
        // The comma in one name and the quotes in the other exercise CSV quoting of the header.
        FGraph->AddLineSeries("Saw \"tooth\"", 0xFF0000, FSecond, false);
        FGraph->ScaleAxes();
        FGraph->show();
        FGraph->Chart1()->replot();
    }
    // Maps the aIndex-th stored point of series aSeries to widget pixels through that graph's own
    // key and value axes.
    QPointF PixelOf(int aSeries, int aIndex) const
    {
        const QCPGraph* g = FGraph->SeriesGraph(aSeries);
        auto it = g->data()->constBegin() + aIndex;
        return {g->keyAxis()->coordToPixel(it->key), g->valueAxis()->coordToPixel(it->value)};
    }
    // A press or double-click reports its button as held; a move or release reports none held,
    // which is why the drag test builds its own move event.
    void Send(QEvent::Type aType, QPointF aAt, Qt::MouseButton aButton = Qt::NoButton)
    {
        QMouseEvent e(aType, aAt, FGraph->Chart1()->mapToGlobal(aAt), aButton,
                      aType == QEvent::MouseMove || aType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(aButton),
                      Qt::NoModifier);
        QApplication::sendEvent(FGraph->Chart1(), &e);
    }
    // An angle delta of (0, 120) is one wheel notch forward at aAt, with the given modifiers.
    void Wheel(QPointF aAt, Qt::KeyboardModifiers aModifiers)
    {
        QWheelEvent e(aAt, FGraph->Chart1()->mapToGlobal(aAt), QPoint(), QPoint(0, 120), Qt::NoButton, aModifiers, Qt::NoScrollPhase,
                      false);
        QApplication::sendEvent(FGraph->Chart1(), &e);
    }

    TSeriesValues FValues, FSecond;
    // Not an owner; FOwner deletes the window.
    TfrmGraph01* FGraph = nullptr;
    std::unique_ptr<TfrmGraph01> FOwner;
    QTemporaryDir FDir;
    TSettingsSandbox FSettings;
    TScriptedDialogs FDialogs;
    // Declared after FDialogs because it is initialised from it, and members are built in
    // declaration order.
    TScopedDialogs FScoped{FDialogs};
};

TEST_F(Graph01, TheTitleIsTheCaptionAndTheChartTitle)
{
    EXPECT_EQ(FGraph->windowTitle(), "Test chart");
    // The title is the first cell of the chart's layout, row 0 and column 0.
    auto* title = qobject_cast<QCPTextElement*>(FGraph->Chart1()->plotLayout()->element(0, 0));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Test chart");
    EXPECT_EQ(FGraph->btnEditGraph()->text(), "graph options...");
    EXPECT_EQ(FGraph->btnEditGraph()->toolTip(), "graph settings, print and export function");
}

// The chart's exports go only where a user's file may go: never over the open database.
TEST_F(Graph01, ItsExportsNeverReplaceTheDatabase)
{
    // A stand-alone file holding known bytes, marked with ProtectFile, on which each of the three
    // exports must throw EInOutError; the bytes are read back afterwards to prove nothing was
    // written.
    const QString database = FDir.filePath("kavelo.fdb");
    QFile file(database);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("database");
    file.close();
    ProtectFile(database);
    EXPECT_THROW(FGraph->ExportCsv(database), EInOutError);
    EXPECT_THROW(FGraph->ExportPng(database), EInOutError);
    EXPECT_THROW(FGraph->ExportPdf(database), EInOutError);
    UnprotectFile(database);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "database");
}

TEST_F(Graph01, TheCsvExportHoldsTheDateAndTheNumbersAsPlotted)
{
    const QString path = FDir.filePath("chart.csv");
    FGraph->ExportCsv(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Header, 365 rows, and the empty piece left after the final line break; rows end in CRLF,
    // hence the '\r' and the trimmed() calls.
    ASSERT_EQ(lines.size(), 1 + 365 + 1);
    // each value's column carries the unit of its axis
    EXPECT_EQ(lines[0], "Date,\"Rising, fast (g)\",\"Saw \"\"tooth\"\" (g)\"\r");
    EXPECT_EQ(lines[1].left(17), "1982-01-01 00:00,");
    EXPECT_EQ(lines[11].left(17), "1982-01-11 12:00,");
    for (int row = 0; row < 365; ++row) {
        const QList<QByteArray> fields = lines[row + 1].trimmed().split(',');
        ASSERT_EQ(fields.size(), 3);
        // Exact double comparison: the values, 1e-17 included, must round-trip without rounding.
        EXPECT_EQ(fields[1].toDouble(), FValues.Values[row]) << row;
        EXPECT_EQ(fields[2].toDouble(), FSecond.Values[row]) << row;
    }
}

TEST_F(Graph01, TheOptionsExportTheChartToTheChosenFiles)
{
    TfrmGraphOptions options(FGraph);
    const QString png = FDir.filePath("chart");
    const QString pdf = FDir.filePath("chart.pdf");
    // The PNG answer has no extension; the image is then read from png + ".png", so the export
    // adds it.
    FDialogs.Expect("save file", "PNG images (*.png)|*.png", png).Expect("save file", "PDF documents", pdf);
    FDialogs.Expect("save file", "CSV files", std::nullopt);
    options.Form()->btnExportPng->click();
    options.Form()->btnExportPdf->click();
    options.Form()->btnExportCsv->click();
    // a report's figure by default: 160 x 100 mm at 300 dpi
    const QImage image(png + ".png");
    // 160 mm at 300 dpi is 160/25.4·300 ≈ 1889.8, which rounds to 1890; 100 mm gives ≈ 1181.1,
    // which rounds to 1181.
    EXPECT_EQ(image.size(), QSize(1890, 1181));
    EXPECT_EQ(std::lround(image.dotsPerMeterX() * 0.0254), 300);
    QFile document(pdf);
    ASSERT_TRUE(document.open(QIODevice::ReadOnly));
    const QByteArray bytes = document.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // the page in points: 160 x 100 mm
    const QRegularExpressionMatch page = QRegularExpression(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])").match(QString::fromLatin1(bytes));
    ASSERT_TRUE(page.hasMatch());
    // 160 mm is 160/25.4·72 ≈ 453.5 points and 100 mm ≈ 283.5, each allowed within 1 point.
    EXPECT_NEAR(page.captured(1).toDouble(), 160 / 25.4 * 72, 1);
    EXPECT_NEAR(page.captured(2).toDouble(), 100 / 25.4 * 72, 1);
    // The CSV choice was answered with std::nullopt, so no file is written.
    EXPECT_FALSE(QFile::exists(FDir.filePath("chart.csv")));
}

TEST_F(Graph01, TheExportDialogWritesAtTheChosenSizeAndRemembersSizeAndFolder)
{
    // the first export starts in the documents folder, not among the run's files
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when there is no documents folder; the suggested name is the
    // export base name plus the format's extension.
    const QString start = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    FGraph->SetExportBaseName("1_Concentration_PAR_1982");
    QDir(FDir.path()).mkdir("figures");
    const QString png = FDir.filePath("figures/chart.png");
    FDialogs.Expect("save file", "PNG images (*.png)|*.png | " + QDir(start).filePath("1_Concentration_PAR_1982.png"), png);
    // A zero-delay timer fires once the export dialog's modal loop is running, finds that dialog
    // as the active modal widget and lets aFill drive it. It returns whether the dialog was seen,
    // so a dialog that never opened fails the test instead of passing silently.
    const auto exportWith = [this](std::function<void(TfrmChartExport*)> aFill) {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<TfrmChartExport*>(QApplication::activeModalWidget());
            if (!dialog) return;
            seen = true;
            aFill(dialog);
        });
        FGraph->Tools()->actExport()->trigger();
        return seen;
    };
    EXPECT_TRUE(exportWith([](TfrmChartExport* d) {
        EXPECT_EQ(d->edtDpi()->value(), 300);
        d->edtWidth()->setValue(80);
        d->edtHeight()->setValue(60);
        d->edtDpi()->setValue(150);
        d->btnPng()->click();
    }));
    const QImage image(png);
    // 80 mm at 150 dpi is ≈ 472.4 pixels and 60 mm ≈ 354.3, which round to 472 x 354.
    EXPECT_EQ(image.size(), QSize(472, 354));
    EXPECT_EQ(std::lround(image.dotsPerMeterX() * 0.0254), 150);

    // the next export starts where the last went, at the size chosen then
    FDialogs.Expect("save file", "CSV files (*.csv)|*.csv | " + FDir.filePath("figures/1_Concentration_PAR_1982.csv"), std::nullopt);
    // The width and dpi chosen last time come back, and the suggested file now sits in the folder
    // of the last export.
    EXPECT_TRUE(exportWith([](TfrmChartExport* d) {
        EXPECT_EQ(d->edtWidth()->value(), 80);
        EXPECT_EQ(d->edtDpi()->value(), 150);
        d->btnCsv()->click();
        // a cancelled choice leaves the dialog open
        EXPECT_TRUE(d->isVisible());
        d->reject();
    }));
}

TEST_F(Graph01, TheExportedImageLeavesOutTheLegendsCheckBoxes)
{
    // at the screen's resolution and the chart's own size the image is laid out as the window
    QCustomPlot* chart = FGraph->Chart1();
    TChartExportSize size;
    size.Dpi = 96;
    // Pixels·25.4/96 gives millimetres that map back to exactly the chart's pixel size at 96 dpi,
    // so the image and the screen grab line up pixel for pixel.
    size.WidthMm = chart->width() * 25.4 / 96;
    size.HeightMm = chart->height() * 25.4 / 96;
    const QString path = FDir.filePath("legend.png");
    FGraph->Tools()->WritePng(path, size);
    const QImage exported(path);
    ASSERT_EQ(exported.size(), chart->size());
    const QImage screen = chart->grab().toImage();
    const QRect item = chart->legend->itemWithPlottable(FGraph->SeriesGraph(0))->outerRect();
    // inside the box, clear of its tick
    const QPoint inBox(item.left() + 3, item.center().y() - 3);
    EXPECT_EQ(screen.pixelColor(inBox), QColor(Qt::white));
    // The same pixel shows white on screen but 0xEEEEEE in the export, and the exporting property
    // is reset once the image is written.
    EXPECT_EQ(exported.pixelColor(inBox), QColor(0xEE, 0xEE, 0xEE));
    EXPECT_FALSE(chart->property(kChartExportingProperty).toBool());
}

TEST_F(Graph01, TheToolBarAndTheContextMenuOfferZoomPanResetAndExport)
{
    // The toolbar and the context menu must offer the same six actions in this order, separators
    // ignored.
    const QStringList names{"actZoomIn", "actZoomOut", "actZoomArea", "actPan", "actResetView", "actExport"};
    for (QWidget* place : {static_cast<QWidget*>(FGraph->tbChart()), static_cast<QWidget*>(FGraph->Tools()->CreateMenu(FGraph))}) {
        QStringList offered;
        for (const QAction* a : place->actions())
            if (!a->isSeparator()) offered << a->objectName();
        EXPECT_EQ(offered, names) << place->metaObject()->className();
    }
    EXPECT_EQ(FGraph->Chart1()->contextMenuPolicy(), Qt::CustomContextMenu);
    QCustomPlot* chart = FGraph->Chart1();
    const QCPRange x0 = chart->xAxis->range();
    FGraph->Tools()->actZoomIn()->trigger();
    // Zoom in halves the key range about its centre; two zoom-outs then double the original, and
    // reset restores it exactly.
    EXPECT_NEAR(chart->xAxis->range().size(), x0.size() / 2, 1);
    EXPECT_NEAR(chart->xAxis->range().center(), x0.center(), 1);
    FGraph->Tools()->actZoomOut()->trigger();
    FGraph->Tools()->actZoomOut()->trigger();
    EXPECT_NEAR(chart->xAxis->range().size(), x0.size() * 2, 1);
    FGraph->Tools()->actResetView()->trigger();
    EXPECT_EQ(chart->xAxis->range(), x0);
    // dragging pans until the user picks the rectangle
    EXPECT_TRUE(FGraph->Tools()->actPan()->isChecked());
    EXPECT_EQ(chart->selectionRectMode(), QCP::srmNone);
    FGraph->Tools()->actZoomArea()->trigger();
    EXPECT_FALSE(FGraph->Tools()->actPan()->isChecked());
    EXPECT_EQ(chart->selectionRectMode(), QCP::srmZoom);
    FGraph->Tools()->actPan()->trigger();
    EXPECT_EQ(chart->selectionRectMode(), QCP::srmNone);
}

TEST_F(Graph01, AnExportThatCannotBeWrittenSaysWhy)
{
    TfrmGraphOptions options(FGraph);
    const QString path = FDir.filePath("no such folder/chart.csv");
    // The folder does not exist, so the write fails and an error dialog must show the path.
    FDialogs.Expect("save file", "CSV files", path).Expect("error", "no such folder/chart.csv");
    options.Form()->btnExportCsv->click();
}

// Each edit in the options form acts on the chart at once: unchecking hides, renaming renames the
// graph, and typing retitles the window and the axis. The right-axis field stays disabled for this
// chart.
TEST_F(Graph01, TheOptionsShowHideAndRenameSeriesAndRetitle)
{
    TfrmGraphOptions options(FGraph);
    QListWidget* list = options.Form()->lstSeries;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Rising, fast");
    list->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(FGraph->SeriesGraph(1)->visible());
    list->item(0)->setText("Rising");
    EXPECT_EQ(FGraph->SeriesGraph(0)->name(), "Rising");
    QTest::keyClick(options.Form()->edtTitle, Qt::Key_End);
    QTest::keyClicks(options.Form()->edtTitle, " 2");
    EXPECT_EQ(FGraph->windowTitle(), "Test chart 2");
    options.Form()->edtLeftAxis->selectAll();
    QTest::keyClicks(options.Form()->edtLeftAxis, "Masse");
    EXPECT_EQ(FGraph->Chart1()->yAxis->label(), "Masse");
    EXPECT_FALSE(options.Form()->edtRightAxis->isEnabled());
}

TEST_F(Graph01, ALegendClickHidesAndShowsItsSeries)
{
    QCPAbstractLegendItem* item = FGraph->Chart1()->legend->itemWithPlottable(FGraph->SeriesGraph(0));
    ASSERT_NE(item, nullptr);
    // on its text, and on its check box (left of the text, in the item's margin)
    const QPointF text = item->rect().center();
    // Six pixels in from the item's outer left edge lies in the margin left of the text, where the
    // check box is drawn; the next line asserts that.
    const QPointF box(item->outerRect().left() + 6, item->rect().center().y());
    ASSERT_LT(box.x(), item->rect().left());
    // Each place is clicked twice: the first click hides the series and the second shows it again.
    for (const QPointF& at : {text, box}) {
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton);
        EXPECT_FALSE(FGraph->SeriesGraph(0)->visible()) << at.x();
        Send(QEvent::MouseButtonPress, at, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, at, Qt::LeftButton);
        EXPECT_TRUE(FGraph->SeriesGraph(0)->visible()) << at.x();
    }
}

// The data is mixed (0.1 to 72.9 against -2 to 0), so both ends are padded. Pixel y grows
// downwards, so the data's top sits 10 px below the axis's top and its bottom 10 px above the
// axis's bottom.
TEST_F(Graph01, TheValueAxisEndsTenPixelsBeyondTheData)
{
    QCPAxis* y = FGraph->Chart1()->yAxis;
    const auto endsAt = [y](double aValue) { return y->coordToPixel(aValue); };
    // mixed values: both ends get the offset
    EXPECT_NEAR(endsAt(FGraph->LeftScale().Upper), endsAt(y->range().upper) + 10, 0.01);
    EXPECT_NEAR(endsAt(FGraph->LeftScale().Lower), endsAt(y->range().lower) - 10, 0.01);
    // and still after the window changes size
    const double height = FGraph->Chart1()->axisRect()->height();
    FGraph->resize(900, 600);
    FGraph->Chart1()->replot();
    // The plot must grow by more than 50 px, otherwise an offset that was not recomputed could
    // still pass.
    ASSERT_GT(FGraph->Chart1()->axisRect()->height(), height + 50);
    EXPECT_NEAR(endsAt(FGraph->LeftScale().Upper), endsAt(y->range().upper) + 10, 0.01);
    EXPECT_NEAR(endsAt(FGraph->LeftScale().Lower), endsAt(y->range().lower) - 10, 0.01);
}

TEST_F(Graph01, TheWheelZoomsTheDragPansAndADoubleClickResets)
{
    QCustomPlot* chart = FGraph->Chart1();
    const QCPRange x0 = chart->xAxis->range(), y0 = chart->yAxis->range();
    const QPointF centre = chart->axisRect()->rect().center();
    // A plain wheel zooms only the key axis; Ctrl with the wheel zooms the value axis.
    Wheel(centre, Qt::NoModifier);
    EXPECT_LT(chart->xAxis->range().size(), x0.size());
    EXPECT_EQ(chart->yAxis->range(), y0);
    Wheel(centre, Qt::ControlModifier);
    EXPECT_LT(chart->yAxis->range().size(), y0.size());
    const QCPRange zoomed = chart->xAxis->range();
    Send(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    // The move reports the left button held, which marks a drag in progress; dragging 50 px right
    // moves the view to earlier keys.
    QMouseEvent move(QEvent::MouseMove, centre + QPointF(50, 0), chart->mapToGlobal(centre + QPointF(50, 0)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(chart, &move);
    Send(QEvent::MouseButtonRelease, centre + QPointF(50, 0), Qt::LeftButton);
    EXPECT_LT(chart->xAxis->range().lower, zoomed.lower);
    // A double-click restores both ranges exactly.
    Send(QEvent::MouseButtonDblClick, centre, Qt::LeftButton);
    EXPECT_EQ(chart->xAxis->range(), x0);
    EXPECT_EQ(chart->yAxis->range(), y0);
}

TEST_F(Graph01, TheTooltipReadsDateAndValueAtTheCursor)
{
    // Three pixels below point 10 of the first series: its date shows the time because it falls at
    // noon.
    Send(QEvent::MouseMove, PixelOf(0, 10) + QPointF(0, 3));
    EXPECT_EQ(QToolTip::text(), "11/01/1982 12:00\nRising, fast: 2.1");
    // Day 200 is 20 July at midnight, so no time is shown; the value prints -4/3 to six
    // significant digits.
    EXPECT_EQ(FGraph->ToolTipTextAt(PixelOf(1, 200)), "20/07/1982\nSaw \"tooth\": -1.33333");
    // A point outside the axis rect gives an empty text.
    EXPECT_EQ(FGraph->ToolTipTextAt(FGraph->Chart1()->axisRect()->rect().topLeft() + QPointF(-40, -40)), "");
}

// Values from 0 to 0.0005 are positive, so the chart has no zero line. The first label reads as
// zero and the others share ×10⁻⁴, and the date axis reads dd/MM/yyyy.
TEST(Graph01Scaling, SmallPositiveValuesShareAPowerOfTenAndZeroReadsZero)
{
    TfrmGraph01 graph(nullptr);
    TSeriesValues v;
    for (int day = 0; day < 30; ++day) {
        v.Dates.append(EncodeDate(1982, 5, 1) + day);
        v.Values.append(0.0005 * day / 29);
    }
    graph.AddLineSeries("Small", 0, v, false);
    graph.ScaleAxes();
    graph.show();
    graph.Chart1()->replot();
    EXPECT_EQ(graph.LeftScale().Sign, TAxisSign::Positive);
    EXPECT_EQ(graph.ZeroLine(false), nullptr);
    const QVector<QString> labels = graph.Chart1()->yAxis->tickVectorLabels();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_TRUE(labels.first() == "0" || labels.first() == "0.0") << labels.first().toStdString();
    for (const QString& label : labels.mid(1)) EXPECT_TRUE(label.endsWith(QStringLiteral("×10⁻⁴"))) << label.toStdString();
    const QVector<QString> dates = graph.Chart1()->xAxis->tickVectorLabels();
    ASSERT_FALSE(dates.isEmpty());
    EXPECT_TRUE(QDate::fromString(dates.first(), "dd/MM/yyyy").isValid()) << dates.first().toStdString();
}

// Scaling needs at least one series and otherwise fails with "No series".
TEST(Graph01Scaling, AChartWithoutSeriesCannotBeScaled)
{
    TfrmGraph01 graph(nullptr);
    EXPECT_EQ(ErrorOf([&] { graph.ScaleAxes(); }), "No series");
}

}  // namespace
