/*
 * Edits one chart's title, axis labels, series names and series visibility, applying each change
 * to the graph and replotting at once, and passes export requests to the graph's tools. The
 * constructor first copies the current values into the fields and only then connects the signals,
 * and the edits listen to textEdited, so filling the fields writes nothing back.
 */
#include "TfrmGraphOptions.h"

#include "ui_TfrmGraphOptions.h"

#include "TChartTools.h"
#include "TfrmGraph01.h"

#include <qcustomplot.h>

TfrmGraphOptions::TfrmGraphOptions(TfrmGraph01* aGraph) : QDialog(aGraph), FUi(std::make_unique<Ui::TfrmGraphOptions>()), FGraph(aGraph)
{
    FUi->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QCustomPlot* chart = FGraph->Chart1();
    FUi->edtTitle->setText(FGraph->Title());
    FUi->edtTitle->setCursorPosition(0);
    FUi->edtLeftAxis->setText(chart->yAxis->label());
    FUi->edtRightAxis->setText(chart->yAxis2->label());
    FUi->edtRightAxis->setEnabled(FGraph->UsesRightAxis());
    FUi->lblRightAxis->setEnabled(FGraph->UsesRightAxis());
    FUi->edtBottomAxis->setText(chart->xAxis->label());
    // Rows are added in series order, so a row number is the series index the change handler uses.
    for (int i = 0; i < FGraph->SeriesCount(); ++i) {
        auto* item = new QListWidgetItem(FGraph->SeriesGraph(i)->name(), FUi->lstSeries);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
        item->setCheckState(FGraph->SeriesGraph(i)->visible() ? Qt::Checked : Qt::Unchecked);
    }

    connect(FUi->edtTitle, &QLineEdit::textEdited, FGraph, &TfrmGraph01::SetTitle);
    // Builds one slot per axis that sets that axis's label and replots the chart.
    const auto axisTitle = [this, chart](QCPAxis* aAxis) {
        return [chart, aAxis](const QString& aText) {
            aAxis->setLabel(aText);
            chart->replot();
        };
    };
    connect(FUi->edtLeftAxis, &QLineEdit::textEdited, this, axisTitle(chart->yAxis));
    connect(FUi->edtRightAxis, &QLineEdit::textEdited, this, axisTitle(chart->yAxis2));
    connect(FUi->edtBottomAxis, &QLineEdit::textEdited, this, axisTitle(chart->xAxis));
    // Fires both when a row is renamed and when its tick changes; either way the handler writes
    // the name and the visibility back.
    connect(FUi->lstSeries, &QListWidget::itemChanged, this, [this, chart](QListWidgetItem* aItem) {
        const int i = FUi->lstSeries->row(aItem);
        FGraph->SeriesGraph(i)->setName(aItem->text());
        FGraph->SetSeriesVisible(i, aItem->checkState() == Qt::Checked);
        chart->replot();
    });
    connect(FUi->btnExportPng, &QPushButton::clicked, this, &TfrmGraphOptions::btnExportPngClick);
    connect(FUi->btnExportPdf, &QPushButton::clicked, this, &TfrmGraphOptions::btnExportPdfClick);
    connect(FUi->btnExportCsv, &QPushButton::clicked, this, &TfrmGraphOptions::btnExportCsvClick);
    connect(FUi->btnClose, &QPushButton::clicked, this, &QDialog::accept);
}

TfrmGraphOptions::~TfrmGraphOptions() = default;

void TfrmGraphOptions::btnExportPngClick()
{
    // Each export button only forwards to the graph's tools.
    FGraph->Tools()->ExportImage();
}

void TfrmGraphOptions::btnExportPdfClick()
{
    FGraph->Tools()->ExportPdf();
}

void TfrmGraphOptions::btnExportCsvClick()
{
    FGraph->Tools()->ExportCsv();
}
