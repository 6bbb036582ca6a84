/*
 * Lets the user pick which predefined charts to draw from one calculation run's output files, for
 * which substances and which year, and builds them into graph books. On first show it checks which
 * output files exist, lists the parent substance and its metabolites, reads the percentile years
 * from the run's summary file and restores the last saved choices from the registry. Each press of
 * the graph button saves the choices, then builds every ticked and enabled graph kind for every
 * ticked substance into one new book, created with its first graph. The reader object caches the
 * tables it reads, and fill functions built on it produce each chart's series for the chosen year
 * filter.
 */
#include "TfrmGraphsPredefinedKAVELO.h"

#include "ui_TfrmGraphsPredefinedKAVELO.h"

#include "ConvertUtils.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "IDialogs.h"
#include "NullValues.h"
#include "TApplicationSettings.h"
#include "TApplicationTexts.h"
#include "TRegistryKey.h"
#include "TVelderwerkFileReader.h"
#include "TfrmGraph01.h"
#include "TfrmGraphBook.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>

namespace {

// The years offered as a specific year: 1980 to 1994, fifteen entries.
constexpr int kFirstYear = 1980;
constexpr int kLastYear = 1994;
// Pixels that each further open book is shifted right and down.
constexpr int kWindowOffset = 20;
const QString kChoicesGraphs = QStringLiteral("Graphs");
const QString kChoicesYear = QStringLiteral("Year");
const QString kChoicesSpecificYear = QStringLiteral("SpecificYear");
const QString kChoicesUntickedSubstances = QStringLiteral("UntickedSubstances");

// The registry key under the current user where the choices are saved and read.
QString ChoicesKey()
{
    return TApplicationSettings::KaveloKey + QStringLiteral("\\Graphs");
}
const char* const kConcentrationsTgt = "ConcentrationsTgt";

// The hourglass while the charts are read and built, also when building fails.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    // Not copyable, so each set of the override cursor is restored exactly once.
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Splits on spaces, ignoring runs of them; for "a b  c d 1987 e" the result is "1987". Fewer than
// five words throws, naming the line and the file.
QString FifthWord(const QString& aLine, const QString& aPath)
{
    const QStringList words = aLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 5)
        throw Exception(Format(TfrmGraphsPredefinedKAVELO::tr("No percentile year in the line \"%s\" of %s"), {aLine, aPath}));
    return words.at(4);
}

// The series of one substance from a table the window's reader keeps.
template <class TTable>
std::function<TSeriesValues(const QString&, const TYearFilter&)> SubstanceFill(const TTable& aTable, int aSubstanceNo)
{
    // The lambda holds a reference to the table, so it stays usable only while the reader keeps
    // that table.
    return [&aTable, aSubstanceNo](const QString& aVariable, const TYearFilter& aFilter) {
        return FillSeries(aTable, aSubstanceNo, aFilter, aVariable);
    };
}

}  // namespace

TfrmGraphsPredefinedKAVELO::TfrmGraphsPredefinedKAVELO(QWidget* aOwner, const QString& aKAVELODir, const QString& aTxwPrefix,
                                                       bool aOptThicknessSedimentOutput2, THydrologyType aHydrologyType)
    : QDialog(aOwner),
      FUi(std::make_unique<Ui::TfrmGraphsPredefinedKAVELO>()),
      FHydrologyType(aHydrologyType),
      FOptThicknessSedimentOutput2(aOptThicknessSedimentOutput2)
{
    KAVELO_ASSERT(!aKAVELODir.isEmpty() && QDir(aKAVELODir).exists(), "The run's output folder must exist");
    KAVELO_ASSERT(!aTxwPrefix.isEmpty(), "The base name of the run's files must not be empty");
    FUi->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(Format(TfrmGraphsPredefinedKAVELO::tr("%s - Graphs"), {TApplicationTexts::ApplicationNameVersion()}));
    // The trailing delimiter lets paths be built by appending the prefix and a suffix, as
    // ReadPercentileYears does.
    FKAVELODir = IncludeTrailingPathDelimiter(aKAVELODir);
    FTxwPrefix = aTxwPrefix;
    FRead_KAVELOCSVFiles = std::make_unique<TRead_KAVELOCSVFiles>();

    // Every box tick, radio button, substance tick and year change re-evaluates whether the graph
    // button can be pressed.
    const auto update = [this] { UpdateControls(); };
    for (QCheckBox* box : {FUi->cbSubstanceConcentration, FUi->cbContentTargetLayer1, FUi->cbContentTargetLayer2, FUi->cbMassBalSubWatLay,
                           FUi->cbMassBalSubSed, FUi->cbDistributionSub, FUi->cbLateralFluxes, FUi->cbHydrology})
        connect(box, &QCheckBox::toggled, this, update);
    for (QRadioButton* rb : {FUi->rbPercentileWater, FUi->rbPercentileSediment, FUi->rbSpecificYear, FUi->rbAllYears})
        connect(rb, &QRadioButton::toggled, this, update);
    connect(FUi->clbSubstances, &QListWidget::itemChanged, this, update);
    connect(FUi->cbxSpecificYear, &QComboBox::currentIndexChanged, this, update);
    connect(FUi->btnGraph, &QPushButton::clicked, this, &TfrmGraphsPredefinedKAVELO::btnGraphClick);
    UpdateControls();
}

TfrmGraphsPredefinedKAVELO::~TfrmGraphsPredefinedKAVELO() = default;

QList<TfrmGraph01*> TfrmGraphsPredefinedKAVELO::GraphWindows() const
{
    QList<TfrmGraph01*> open;
    // Graphs deleted with a closed book leave null pointers behind; only the live ones are
    // returned.
    for (const QPointer<TfrmGraph01>& graph : FGraphs)
        if (graph) open << graph;
    return open;
}

QList<TfrmGraphBook*> TfrmGraphsPredefinedKAVELO::GraphBooks() const
{
    QList<TfrmGraphBook*> open;
    for (const QPointer<TfrmGraphBook>& book : FBooks)
        if (book) open << book;
    return open;
}

QString TfrmGraphsPredefinedKAVELO::BookCaption() const
{
    // Without a run caption the book is named after the run's file prefix.
    const QString run = FRunCaption.isEmpty() ? TfrmGraphsPredefinedKAVELO::tr("Run %1").arg(FTxwPrefix) : FRunCaption;
    return Format(TfrmGraphsPredefinedKAVELO::tr("%s - Graphs - %s"), {run, TApplicationTexts::ApplicationNameVersion()});
}

void TfrmGraphsPredefinedKAVELO::LoadChoices()
{
    const TRegistryKey key(TRegistryRoot::CurrentUser, ChoicesKey());
    // Without a saved graph list nothing else is restored either, and the defaults set by
    // FormActivate stay.
    if (!key.ValueExists(kChoicesGraphs)) return;
    const QStringList graphs = key.ReadString(kChoicesGraphs).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QCheckBox* box : FUi->grpPredefinedGraphs->findChildren<QCheckBox*>())
        box->setChecked(box->isEnabled() && graphs.contains(box->objectName()));
    if (key.ValueExists(kChoicesYear)) {
        QRadioButton* const years[] = {FUi->rbPercentileWater, FUi->rbPercentileSediment, FUi->rbSpecificYear, FUi->rbAllYears};
        const int year = key.ReadString(kChoicesYear).toInt();
        // The index order matches SaveChoices; a value outside 0 to 3 is ignored.
        if (year >= 0 && year < 4) years[year]->setChecked(true);
    }
    if (key.ValueExists(kChoicesSpecificYear)) {
        const int index = FUi->cbxSpecificYear->findText(key.ReadString(kChoicesSpecificYear));
        // A saved year that is not in the list is ignored.
        if (index >= 0) FUi->cbxSpecificYear->setCurrentIndex(index);
    }
    if (key.ValueExists(kChoicesUntickedSubstances)) {
        const QStringList unticked = key.ReadString(kChoicesUntickedSubstances).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (int i = 0; i < FUi->clbSubstances->count(); ++i) {
            QListWidgetItem* item = FUi->clbSubstances->item(i);
            // Substances are stored as the unticked names, so a substance new since the save comes
            // up ticked.
            item->setCheckState(unticked.contains(item->text()) ? Qt::Unchecked : Qt::Checked);
        }
    }
}

void TfrmGraphsPredefinedKAVELO::SaveChoices() const
{
    QStringList graphs;
    for (const QCheckBox* box : FUi->grpPredefinedGraphs->findChildren<QCheckBox*>())
        if (box->isChecked()) graphs << box->objectName();
    const QRadioButton* const years[] = {FUi->rbPercentileWater, FUi->rbPercentileSediment, FUi->rbSpecificYear, FUi->rbAllYears};
    int year = 0;
    while (year < 3 && !years[year]->isChecked()) ++year;
    QStringList unticked;
    for (int i = 0; i < FUi->clbSubstances->count(); ++i)
        if (FUi->clbSubstances->item(i)->checkState() != Qt::Checked) unticked << FUi->clbSubstances->item(i)->text();
    TRegistryKey key(TRegistryRoot::CurrentUser, ChoicesKey());
    key.WriteString(kChoicesGraphs, graphs.join(QLatin1Char(',')));
    key.WriteString(kChoicesYear, QString::number(year));
    key.WriteString(kChoicesSpecificYear, FUi->cbxSpecificYear->currentText());
    key.WriteString(kChoicesUntickedSubstances, unticked.join(QLatin1Char('\n')));
}

void TfrmGraphsPredefinedKAVELO::showEvent(QShowEvent* aEvent)
{
    QDialog::showEvent(aEvent);
    // Centring and the setup run only on the first show.
    if (FFormActivated) return;
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    FormActivate();
}

void TfrmGraphsPredefinedKAVELO::FormActivate()
{
    if (FFormActivated) {
        update();
        return;
    }
    // Set before the setup, so a failing setup is not tried again on a later show.
    FFormActivated = true;
    setMinimumSize(size());
    try {
        // The order matters: BuildSubstanceArray fills FPercYearWater before ReadPercentileYears
        // stores the years into it, and the substance list is then built from it.
        EnableGraphBoxes();
        BuildSubstanceArray();
        ReadPercentileYears();
        for (const _TPercYearWater& substance : FPercYearWater) {
            auto* item = new QListWidgetItem(substance.SubstanceName, FUi->clbSubstances);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
        for (int year = kFirstYear; year <= kLastYear; ++year) FUi->cbxSpecificYear->addItem(QString::number(year));
        FUi->cbxSpecificYear->setCurrentIndex(0);
        // Defaults: every available per-substance kind ticked, lateral fluxes and hydrology
        // unticked; LoadChoices then overrides them with what was saved.
        for (QCheckBox* box : {FUi->cbSubstanceConcentration, FUi->cbContentTargetLayer1, FUi->cbContentTargetLayer2,
                               FUi->cbMassBalSubWatLay, FUi->cbMassBalSubSed, FUi->cbDistributionSub})
            box->setChecked(box->isEnabled());
        FUi->cbLateralFluxes->setChecked(false);
        FUi->cbHydrology->setChecked(false);
        LoadChoices();
    } catch (const std::exception&) {
        Dialogs().ShowInformation(TfrmGraphsPredefinedKAVELO::tr("No output found for this run. Please calculate the run first."));
    }
    // Runs also after a failure, so the graph button reflects what was filled in.
    UpdateControls();
}

void TfrmGraphsPredefinedKAVELO::EnableGraphBoxes()
{
    using R = TRead_KAVELOCSVFiles;
    // Number 0 checks the parent substance's files; the boxes are enabled only from what exists
    // for it.
    const bool concentrations = R::ExistsFileConcentrationsTgt(FKAVELODir, FTxwPrefix, 0);
    FUi->cbSubstanceConcentration->setEnabled(concentrations);
    FUi->cbContentTargetLayer1->setEnabled(concentrations);
    // The second sediment layer needs both the concentrations file and the run's option for second
    // layer output.
    FUi->cbContentTargetLayer2->setEnabled(concentrations && FOptThicknessSedimentOutput2);
    FUi->cbMassBalSubWatLay->setEnabled(R::ExistsFileMassBalanceWaterLayer(FKAVELODir, FTxwPrefix, 0));
    FUi->cbMassBalSubSed->setEnabled(R::ExistsFileMassBalanceSediment(FKAVELODir, FTxwPrefix, 0));
    FUi->cbDistributionSub->setEnabled(R::ExistsFileDistribution(FKAVELODir, FTxwPrefix, 0));
    FUi->cbLateralFluxes->setEnabled(R::ExistsFileLateralFluxes(FKAVELODir, FTxwPrefix, 0));
    FUi->cbHydrology->setEnabled(R::ExistsFileHydrology(FKAVELODir, FTxwPrefix));
}

void TfrmGraphsPredefinedKAVELO::BuildSubstanceArray()
{
    const QString parent = TRead_KAVELOCSVFiles::SubstanceFileName(FKAVELODir, FTxwPrefix, kConcentrationsTgt, 0);
    if (!QFile::exists(parent)) throw Exception(TfrmGraphsPredefinedKAVELO::tr("File not found: ") + parent);
    FPercYearWater.append({TRead_KAVELOCSVFiles::SubstanceNameOf(parent), NullInteger, NullInteger});
    // Metabolites are numbered from 1 and looked up until the first missing file, so a gap in the
    // numbering ends the list. Their years stay null until ReadPercentileYears.
    for (int n = 1;; ++n) {
        const QString metabolite = TRead_KAVELOCSVFiles::SubstanceFileName(FKAVELODir, FTxwPrefix, kConcentrationsTgt, n);
        if (!QFile::exists(metabolite)) break;
        FPercYearWater.append({TRead_KAVELOCSVFiles::SubstanceNameOf(metabolite), NullInteger, NullInteger});
    }
}

void TfrmGraphsPredefinedKAVELO::ReadPercentileYears()
{
    const QString path = FKAVELODir + FTxwPrefix + QStringLiteral(".sum");
    if (!QFile::exists(path)) throw Exception(TfrmGraphsPredefinedKAVELO::tr("File not found: ") + path);
    const TVelderwerkFileReader reader(path);
    QString water = QStringLiteral("<unknown>");
    QString sediment = water;
    // The water year is the fifth word of the line after the marker, the sediment year that of the
    // third line after it; without the marker both stay "<unknown>".
    static const QString marker = QStringLiteral("* Percentile year parent");
    for (int i = 0; i < reader.GetLineCount(); ++i)
        if (reader.GetLine(i).startsWith(marker)) {
            water = FifthWord(reader.GetLine(i + 1), path);
            sediment = FifthWord(reader.GetLine(i + 3), path);
            break;
        }
    FUi->lblPercentileWater->setText(water);
    FUi->lblPercentileSediment->setText(sediment);
    const int waterYear = StrToInt(water);
    const int sedimentYear = StrToInt(sediment);
    // Every substance gets the same two years.
    for (_TPercYearWater& substance : FPercYearWater) {
        substance.PercYearWater = waterYear;
        substance.PercYearSediment = sedimentYear;
    }
}

void TfrmGraphsPredefinedKAVELO::UpdateControls()
{
    FUi->cbxSpecificYear->setEnabled(FUi->rbSpecificYear->isChecked());
    const auto ticked = [](const QCheckBox* aBox) { return aBox->isChecked() && aBox->isEnabled(); };
    bool substance = false;
    for (int i = 0; i < FUi->clbSubstances->count(); ++i) substance |= FUi->clbSubstances->item(i)->checkState() == Qt::Checked;
    bool perSubstance = false;
    for (const QCheckBox* box : {FUi->cbSubstanceConcentration, FUi->cbContentTargetLayer1, FUi->cbContentTargetLayer2,
                                 FUi->cbMassBalSubWatLay, FUi->cbMassBalSubSed, FUi->cbDistributionSub, FUi->cbLateralFluxes})
        perSubstance |= ticked(box);
    // Example: hydrology ticked with no substance ticked enables the button; a ticked
    // concentration box with every substance unticked does not.
    FUi->btnGraph->setEnabled((ticked(FUi->cbHydrology) || (perSubstance && substance)));
}

TYearFilter TfrmGraphsPredefinedKAVELO::YearFilter() const
{
    // The percentile years are parsed back from their labels.
    if (FUi->rbPercentileWater->isChecked()) return TYearFilter::Year(StrToInt(FUi->lblPercentileWater->text()));
    if (FUi->rbPercentileSediment->isChecked()) return TYearFilter::Year(StrToInt(FUi->lblPercentileSediment->text()));
    if (FUi->rbSpecificYear->isChecked()) return TYearFilter::Year(StrToInt(FUi->cbxSpecificYear->currentText()));
    return TYearFilter::AllYears();
}

QString TfrmGraphsPredefinedKAVELO::YearText(int aSubstanceNo) const
{
    // Title texts come from the stored per-substance years rather than the labels; for all years
    // the radio button's own caption is used.
    if (FUi->rbPercentileWater->isChecked()) return QString::number(FPercYearWater.at(aSubstanceNo).PercYearWater);
    if (FUi->rbPercentileSediment->isChecked()) return QString::number(FPercYearWater.at(aSubstanceNo).PercYearSediment);
    if (FUi->rbSpecificYear->isChecked()) return FUi->cbxSpecificYear->currentText();
    return FUi->rbAllYears->text();
}

void TfrmGraphsPredefinedKAVELO::btnGraphClick()
{
    // FBook is cleared so this press gets a new book, made when its first graph is built.
    FGraphsCreatedCnt = 0;
    FBook = nullptr;
    // Saved before building, so the choices are kept even when building fails.
    SaveChoices();
    const struct {
        QCheckBox* Box;
        QList<TGraphKind> Kinds;
    } graphs[] = {
        {FUi->cbSubstanceConcentration, {TGraphKind::Concentration}}, {FUi->cbContentTargetLayer1, {TGraphKind::Sediment1}},
        {FUi->cbContentTargetLayer2, {TGraphKind::Sediment2}},        {FUi->cbMassBalSubWatLay, {TGraphKind::MassBalanceWaterLayer}},
        {FUi->cbMassBalSubSed, {TGraphKind::MassBalanceSediment}},    {FUi->cbDistributionSub, {TGraphKind::Distribution}},
        {FUi->cbLateralFluxes, {TGraphKind::LateralWaterFlow}},       {FUi->cbHydrology, {TGraphKind::WaterDepth}},
    };
    // The first error ends the whole pass; graphs built before it stay in the book.
    ShowErrorsOf([&] {
        // one pass without yielding to the event loop: the book paints its pages when the
        // press is done, and nothing can press again or close this window half-way
        const TWaitCursor wait;
        for (const auto& graph : graphs) {
            if (!graph.Box->isChecked() || !graph.Box->isEnabled()) continue;
            // Hydrology yields two windows and lateral fluxes two per substance, so windows do not
            // match ticked boxes one to one.
            for (TGraphKind kind : graph.Kinds) BuildGraphs(kind);
        }
    });
    // Raised only when at least one graph was built.
    if (FBook) FBook->raise();
    UpdateControls();
}

void TfrmGraphsPredefinedKAVELO::BuildGraphs(TGraphKind aKind)
{
    // Hydrology is read once and shared by the water depth and discharge windows; the empty
    // substance keeps a substance out of their export names and list captions.
    if (aKind == TGraphKind::WaterDepth) {
        FRead_KAVELOCSVFiles->EnsureReadFilesHydrology(FKAVELODir, FTxwPrefix);
        const TFill fill = [this](const QString& aVariable, const TYearFilter& aFilter) {
            return FillSeries(FRead_KAVELOCSVFiles->GetHydrology(), aFilter, aVariable);
        };
        BuildGraphWindow(TfrmGraphsPredefinedKAVELO::tr("Water depth (no substance)"), GraphSpec(TGraphKind::WaterDepth), fill, QString());
        BuildGraphWindow(TfrmGraphsPredefinedKAVELO::tr("Discharge (no substance)"), GraphSpec(TGraphKind::Discharge), fill, QString());
        return;
    }
    // Substances go in list order; the row number is the substance number the reader uses.
    for (int i = 0; i < FUi->clbSubstances->count(); ++i)
        if (FUi->clbSubstances->item(i)->checkState() == Qt::Checked) BuildSubstanceGraphs(aKind, i);
}

void TfrmGraphsPredefinedKAVELO::BuildSubstanceGraphs(TGraphKind aKind, int aSubstanceNo)
{
    TRead_KAVELOCSVFiles& reader = *FRead_KAVELOCSVFiles;
    const QString& dir = FKAVELODir;
    const QString& root = FTxwPrefix;
    TFill fill;
    QString firstText;
    switch (aKind) {
    case TGraphKind::Concentration:
    case TGraphKind::Sediment1:
    case TGraphKind::Sediment2:
        // All three kinds share one concentrations table and differ only in the spec and in the
        // box caption that opens the title.
        reader.EnsureReadFilesConcentrationsTgt(dir, root, aSubstanceNo, FOptThicknessSedimentOutput2);
        fill = SubstanceFill(reader.GetConcentrationsTgt(), aSubstanceNo);
        firstText = aKind == TGraphKind::Concentration ? FUi->cbSubstanceConcentration->text()
                    : aKind == TGraphKind::Sediment1   ? FUi->cbContentTargetLayer1->text()
                                                       : FUi->cbContentTargetLayer2->text();
        break;
    case TGraphKind::MassBalanceWaterLayer:
        reader.EnsureReadFilesMassBalanceWaterLayer(dir, root, aSubstanceNo);
        fill = SubstanceFill(reader.GetMassBalanceWaterLayer(), aSubstanceNo);
        firstText = FUi->cbMassBalSubWatLay->text();
        break;
    case TGraphKind::MassBalanceSediment:
        reader.EnsureReadFilesMassBalanceSediment(dir, root, aSubstanceNo);
        fill = SubstanceFill(reader.GetMassBalanceSediment(), aSubstanceNo);
        firstText = FUi->cbMassBalSubSed->text();
        break;
    case TGraphKind::Distribution:
        reader.EnsureReadFilesDistribution(dir, root, aSubstanceNo);
        fill = SubstanceFill(reader.GetDistribution(), aSubstanceNo);
        firstText = FUi->cbDistributionSub->text();
        break;
    case TGraphKind::LateralWaterFlow:
    case TGraphKind::LateralMassFlux: {
        reader.EnsureReadFilesLateralFluxes(dir, root, aSubstanceNo);
        fill = SubstanceFill(reader.GetLateralFluxes(), aSubstanceNo);
        // Both windows carry the substance for export names and list captions, though the water
        // flow title leaves it out.
        const QString substance = FPercYearWater.at(aSubstanceNo).SubstanceName;
        // the water is no substance's: its window is titled without one
        BuildGraphWindow(Format(tr("%s (year=%s)"), {tr("Lateral water flow"), YearText(aSubstanceNo)}),
                         GraphSpec(TGraphKind::LateralWaterFlow, FLateralEntryRoute), fill, substance);
        BuildGraphWindow(Format(tr("%s %s (year=%s)"), {tr("Lateral mass flux of"), substance, YearText(aSubstanceNo)}),
                         GraphSpec(TGraphKind::LateralMassFlux, FLateralEntryRoute), fill, substance);
        return;
    }
    default: RaiseInternalError("5C3A1E0B-7D42-4F8E-9B61-2A9C0D4E7F13");
    }
    const QString substance = FPercYearWater.at(aSubstanceNo).SubstanceName;
    // The title joins the box caption, the substance name and the year text, such as "... S
    // (year=1987)".
    BuildGraphWindow(Format(tr("%s %s (year=%s)"), {firstText, substance, YearText(aSubstanceNo)}), GraphSpec(aKind), fill, substance);
}

void TfrmGraphsPredefinedKAVELO::BuildGraphWindow(const QString& aTitle, const TGraphSpec& aSpec, const TFill& aFill,
                                                  const QString& aSubstance)
{
    // The filter is read once so every series of the chart uses the same year.
    const TYearFilter filter = YearFilter();
    QList<TSeriesValues> values;
    bool any = false;
    for (const TSeriesSpec& series : aSpec.Series) {
        values.append(aFill(series.Variable, filter));
        any |= !values.last().Dates.isEmpty();
    }
    // Only the first series is refilled for all years to find the covered range; the years in the
    // message come from its first and last dates.
    if (!any) {
        // an empty chart would have no dates to show: say which years there are
        const TSeriesValues all = aFill(aSpec.Series.first().Variable, TYearFilter::AllYears());
        if (all.Dates.isEmpty())
            throw Exception(Format(TfrmGraphsPredefinedKAVELO::tr("The output of this run holds no results for \"%s\"."), {aTitle}));
        int firstYear, lastYear, month, day;
        DecodeDate(all.Dates.first(), firstYear, month, day);
        DecodeDate(all.Dates.last(), lastYear, month, day);
        throw Exception(Format(TfrmGraphsPredefinedKAVELO::tr("No results in the year %d: the output of this run covers %d to %d."),
                               {filter.FilterYear(), firstYear, lastYear}));
    }
    // Owned here until handed to the book, so a throw before that deletes it.
    auto window = std::make_unique<TfrmGraph01>(nullptr);
    window->SetTitle(aTitle);
    window->SetLeftAxisCaption(aSpec.LeftCaption);
    if (!aSpec.RightCaption.isEmpty()) window->SetRightAxisCaption(aSpec.RightCaption);
    for (int i = 0; i < aSpec.Series.size(); ++i) {
        const TSeriesSpec& series = aSpec.Series.at(i);
        if (aSpec.Stacked)
            window->AddStackedAreaSeries(series.Title, series.Colour, values.at(i));
        else
            window->AddLineSeries(series.Title, series.Colour, values.at(i), series.RightAxis);
    }
    window->ScaleAxes();
    // Water depth alone gets a minimum that depends on the hydrology type.
    if (aSpec.Kind == TGraphKind::WaterDepth) window->SetWaterDepthMinimum(FHydrologyType);
    const QString year = filter.IsAllYears() ? QStringLiteral("AllYears") : QString::number(filter.FilterYear());
    // Example: prefix "run1", spec name "Conc", substance "S" and year 1987 give
    // "run1_Conc_S_1987"; without a substance that part is left out.
    window->SetExportBaseName(FTxwPrefix + QLatin1Char('_') + aSpec.Name +
                              (aSubstance.isEmpty() ? QString() : QLatin1Char('_') + aSubstance) + QLatin1Char('_') + year);
    if (!FBook) {
        FBook = new TfrmGraphBook(this, BookCaption());
        // a further press's window a little beside the one before
        const int open = static_cast<int>(GraphBooks().size());
        FBooks << FBook;
        FBook->show();
        const QPoint beside(open * kWindowOffset, open * kWindowOffset);
        // Moved from the restored place when there is one, else from the centre of its screen.
        if (FBook->OpenedAtStoredPlace())
            FBook->move(FBook->pos() + beside);
        else if (const QScreen* s = FBook->screen())
            FBook->move(s->availableGeometry().center() - FBook->rect().center() + beside);
    }
    // The book's page stack takes over the window from here.
    TfrmGraph01* graph = window.release();
    // the substance's name follows the kind's, as in the title
    FBook->AddGraph(graph,
                    aSubstance.isEmpty() ? GraphListCaption(aSpec.Kind) : GraphListCaption(aSpec.Kind) + QLatin1Char(' ') + aSubstance);
    FGraphs << graph;
    ++FGraphsCreatedCnt;
}
