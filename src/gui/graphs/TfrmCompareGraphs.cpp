/*
 * Shows one chart that overlays a chosen quantity across several runs, with a list of the runs
 * that had to be left out. Three combo boxes pick the quantity, substance and year; any change
 * redraws through Guarded, which passes Draw to ShowErrorsOf. Draw asks the shared TRunComparison
 * for an overlay, replaces the embedded TfrmGraph01 with a new one holding its series, and fills
 * the left-out list. The last overlay is kept in FOverlay.
 */
#include "TfrmCompareGraphs.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "IDialogs.h"
#include "TApplicationTexts.h"
#include "TfrmGraph01.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Distinct colours for up to a dozen runs, then again.
constexpr QRgb kRunColours[] = {0x1F77B4, 0xD62728, 0x2CA02C, 0xFF7F0E, 0x9467BD, 0x8C564B,
                                0xE377C2, 0x17BECF, 0x7F7F7F, 0xBCBD22, 0x000000, 0x393B79};

QComboBox* Combo(QWidget* aOwner, const char* aName)
{
    auto* box = new QComboBox(aOwner);
    box->setObjectName(QString::fromLatin1(aName));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

}  // namespace

TfrmCompareGraphs::TfrmCompareGraphs(QWidget* aOwner, QList<TCompareRun> aRuns, const QString& aExportFolder)
    : QDialog(aOwner), FComparison(std::make_unique<TRunComparison>(std::move(aRuns))), FExportFolder(aExportFolder)
{
    setObjectName(QStringLiteral("frmCompareGraphs"));
    setWindowTitle(Format(tr("%s - Compare graphs"), {TApplicationTexts::ApplicationNameVersion()}));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    FcbxQuantity = Combo(this, "cbxQuantity");
    // Each item carries the quantity's enum value as its data, and Draw casts it back.
    for (TCompareQuantity q : AllCompareQuantities()) FcbxQuantity->addItem(CompareQuantityInfo(q).Caption, static_cast<int>(q));
    FcbxSubstance = Combo(this, "cbxSubstance");
    FcbxYear = Combo(this, "cbxYear");
    // The all-years item carries 0 as its year, and Draw passes each item's data as the year.
    FcbxYear->addItem(tr("All years"), 0);

    auto* choices = new QHBoxLayout;
    // Each label is the buddy of its box, so the underlined letter in its caption moves focus to
    // that box.
    const auto add = [&](const QString& aCaption, QComboBox* aBox) {
        auto* label = new QLabel(aCaption, this);
        label->setBuddy(aBox);
        choices->addWidget(label);
        choices->addWidget(aBox);
        choices->addSpacing(12);
    };
    add(tr("&Quantity:"), FcbxQuantity);
    add(tr("&Substance:"), FcbxSubstance);
    add(tr("&Year:"), FcbxYear);
    choices->addStretch();

    FChartLayout = new QVBoxLayout;
    FChartLayout->setContentsMargins(0, 0, 0, 0);
    FlblLeftOut = new QLabel(this);
    FlblLeftOut->setObjectName(QStringLiteral("lblLeftOut"));
    FlstLeftOut = new QListWidget(this);
    FlstLeftOut->setObjectName(QStringLiteral("lstLeftOut"));
    FlstLeftOut->setMaximumHeight(90);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addLayout(FChartLayout, 1);
    layout->addWidget(FlblLeftOut);
    layout->addWidget(FlstLeftOut);
    resize(900, 640);

    for (const QString& code : FComparison->SubstanceCodes()) FcbxSubstance->addItem(code);
    for (int year : FComparison->Years()) FcbxYear->addItem(QString::number(year), year);
    // connected once filled: each choice draws once
    for (QComboBox* box : {FcbxQuantity, FcbxSubstance, FcbxYear})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Guarded(); });
    // This first drawing is not wrapped by Guarded, so an error in it leaves the constructor as an
    // exception.
    Draw();
}

TfrmCompareGraphs::~TfrmCompareGraphs() = default;

void TfrmCompareGraphs::Guarded()
{
    ShowErrorsOf([this] { Draw(); });
}

void TfrmCompareGraphs::Draw()
{
    const auto quantity = static_cast<TCompareQuantity>(FcbxQuantity->currentData().toInt());
    const TCompareQuantityInfo& info = CompareQuantityInfo(quantity);
    // The substance box is greyed out for quantities that are not per substance, or when the
    // comparison lists no substances; its current text is still passed to Overlay.
    FcbxSubstance->setEnabled(info.PerSubstance && FcbxSubstance->count() > 0);
    // The wait cursor is restored on both paths, and the rethrow hands the error on to the caller.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        FOverlay = FComparison->Overlay(quantity, FcbxSubstance->currentText(), FcbxYear->currentData().toInt());
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();

    // a chart keeps the series it was given: a new drawing is a new chart
    if (FGraph) delete FGraph.data();
    auto* graph = new TfrmGraph01(this);
    // The chart is embedded as a plain child widget, and closing it does not delete it; the dialog
    // replaces it on the next Draw.
    graph->setAttribute(Qt::WA_DeleteOnClose, false);
    graph->setWindowFlags(Qt::Widget);
    graph->SetTitle(FOverlay.Title);
    setWindowTitle(Format(tr("%s - Compare graphs - %s"), {TApplicationTexts::ApplicationNameVersion(), FOverlay.Title}));
    graph->SetLeftAxisCaption(info.AxisCaption);
    for (int i = 0; i < FOverlay.Series.size(); ++i) {
        const TOverlaySeries& s = FOverlay.Series.at(i);
        // Colours cycle by series index: with 12 colours, the thirteenth run reuses the first.
        graph->AddLineSeries(s.Name, kRunColours[i % std::size(kRunColours)], TSeriesValues{s.Dates, s.Values}, false);
    }
    if (!FOverlay.Series.isEmpty()) graph->ScaleAxes();
    graph->btnEditGraph()->setEnabled(!FOverlay.Series.isEmpty());
    // The export name is built from the folder, then Compare_, the quantity's Name, an underscore
    // and the substance code when there is one, then an underscore and the year, or AllYears for
    // year 0.
    const QString year = FOverlay.Year ? QString::number(FOverlay.Year) : QStringLiteral("AllYears");
    const QString substance = FOverlay.SubstanceCode.isEmpty() ? QString() : QLatin1Char('_') + FOverlay.SubstanceCode;
    graph->SetExportBaseName(IncludeTrailingPathDelimiter(FExportFolder) + QStringLiteral("Compare_") + info.Name + substance +
                             QLatin1Char('_') + year);
    // This is a copy, so the chart's CSV keeps the drawn data after a later Draw replaces
    // FOverlay.
    const TOverlay overlay = FOverlay;
    graph->SetCsvSource([overlay] { return TRunComparison::Csv(overlay); });
    FChartLayout->addWidget(graph);
    graph->show();
    FGraph = graph;

    FlstLeftOut->clear();
    for (const TLeftOutRun& r : FOverlay.LeftOut) FlstLeftOut->addItem(Format("%s: %s", {r.Name, r.Reason}));
    // The count compares the left-out runs with all runs of the comparison, as in 2 of 5; the list
    // is hidden when no run is left out.
    FlblLeftOut->setText(FOverlay.LeftOut.isEmpty()
                             ? tr("Every run is drawn.")
                             : Format(tr("Not drawn (%d of %d runs):"),
                                      {static_cast<int>(FOverlay.LeftOut.size()), static_cast<int>(FComparison->Runs().size())}));
    FlstLeftOut->setVisible(!FOverlay.LeftOut.isEmpty());
}
