/*
 * Shows the results of a project's runs in two grids: a results table and a risk table that judges
 * them against the project's RACs. Reload starts a TOutdatedCheck for the runs' current statuses.
 * When it finishes, ReadSummaries reads the rows on a pool thread and posts them back to ShowRows,
 * which fills the model and the filter boxes, then rereads the RACs and judges. Each reload takes
 * a new number from FReload, so statuses and rows that arrive late from an earlier reload are
 * dropped. Each grid is an item model behind a TResultFilterModel that filters by substance and
 * location and sorts on the raw UserRole values; copying and exporting use the rows as filtered
 * and sorted.
 */
#include "TfrmResults.h"

#include "OutputTarget.h"
#include "TApplicationSettings.h"
#include "TRegistryKey.h"
#include "TWindowPlacement.h"
#include "TfrmRacs.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "IDialogs.h"
#include "TDACDatabase.h"
#include "TResultExport.h"
#include "TRiskExport.h"
#include "ui_TfrmResults.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QClipboard>
#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLocale>
#include <QSet>
#include <QShortcut>

#include <algorithm>
#include <map>

namespace {

// The first entry of each filter box, at index 0; an index of 0 or below means no filter.
const QString kAllEntries = QStringLiteral("(all)");

bool IsValueColumn(int aColumn)
{
    // Treats every column from colWaterMax on as a value column, so the value columns must come
    // last in TResultTable's column order.
    return aColumn >= TResultTable::colWaterMax;
}

}  // namespace

// ---- TResultItemModel

void TResultItemModel::SetRows(QVector<TResultRow> aRows)
{
    // A full reset tells the proxy and the grid that the whole row set was replaced.
    beginResetModel();
    FRows = std::move(aRows);
    endResetModel();
}

int TResultItemModel::rowCount(const QModelIndex& aParent) const
{
    // The table is flat: a valid parent index has no child rows.
    return aParent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TResultItemModel::columnCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : TResultTable::colCount;
}

QVariant TResultItemModel::data(const QModelIndex& aIndex, int aRole) const
{
    if (!aIndex.isValid() || aIndex.row() >= FRows.size()) return {};
    const TResultRow& row = FRows[aIndex.row()];
    const int column = aIndex.column();
    const TResultKind kind = TResultTable::Columns()[column].Kind;
    switch (aRole) {
    // The raw value, with no formatting; the filter and the sort both read this role.
    case Qt::UserRole: return TResultTable::Value(row, column);
    case Qt::DisplayRole: {
        const QVariant value = TResultTable::Value(row, column);
        if (value.isNull()) return QString();
        if (kind == TResultKind::Number)
            return value.toDouble() == 0 ? QStringLiteral("0") : QLocale::c().toString(value.toDouble(), 'g', 4);
        if (kind == TResultKind::DateTime) return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        // A run with an empty status has never been calculated.
        if (column == TResultTable::colStatus && value.toString().isEmpty()) return tr("not calculated");
        return value;
    }
    case Qt::TextAlignmentRole:
        // Text is left-aligned; numbers and dates are right-aligned.
        return kind == TResultKind::Text ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Only marked rows change colour: the status turns dark red and the value columns grey, so
        // stale values stand out.
        if (!row.Marked()) return {};
        if (column == TResultTable::colStatus) return QColor(170, 0, 0);
        return IsValueColumn(column) ? QColor(150, 150, 150) : QVariant();
    case Qt::FontRole:
        if (row.Marked() && column == TResultTable::colStatus) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::ToolTipRole:
        // Tooltip order: a stated problem first, then the warning about values from older inputs,
        // then the note that the run has no results.
        if (!row.Problem.isEmpty()) return row.Problem;
        if (row.Marked() && row.HasValues)
            return Format(tr("Run %d is \"%s\": these values are not results of its current inputs"), {row.RunID, row.Status});
        if (!row.HasValues) return Format(tr("Run %d has no results"), {row.RunID});
        return {};
    default: return {};
    }
}

QVariant TResultItemModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    // Vertical headers and sections out of range fall back to Qt's default header.
    if (aOrientation != Qt::Horizontal || aSection < 0 || aSection >= TResultTable::colCount)
        return QAbstractTableModel::headerData(aSection, aOrientation, aRole);
    if (aRole == Qt::DisplayRole) {
        // the unit on a line of its own keeps the columns narrow
        QString caption = TResultTable::Columns()[aSection].Caption;
        // The last " (" marks the unit: "Water max (µg/L)" becomes "Water max" with "(µg/L)" on a
        // second line. A match at position 0 is left alone.
        const qsizetype unit = caption.lastIndexOf(QStringLiteral(" ("));
        if (unit > 0) caption[unit] = QLatin1Char('\n');
        return caption;
    }
    // The tooltip keeps the caption on one line.
    if (aRole == Qt::ToolTipRole) return TResultTable::Columns()[aSection].Caption;
    return {};
}

// ---- TResultFilterModel

void TResultFilterModel::SetSubstance(const QString& aSubstance)
{
    FSubstance = aSubstance;
    // invalidateFilter makes the proxy run filterAcceptsRow again for every source row.
    invalidateFilter();
}

void TResultFilterModel::SetLocation(const QString& aLocation)
{
    FLocation = aLocation;
    invalidateFilter();
}

void TResultFilterModel::SetRowFilter(std::function<bool(int)> aKeep)
{
    FKeep = std::move(aKeep);
    invalidateFilter();
}

bool TResultFilterModel::filterAcceptsRow(int aSourceRow, const QModelIndex&) const
{
    // A row must pass FKeep when one is set, and then match each non-empty filter exactly and
    // case-sensitively on its raw text.
    if (FKeep && !FKeep(aSourceRow)) return false;
    const auto text = [&](int aColumn) { return sourceModel()->index(aSourceRow, aColumn).data(Qt::UserRole).toString(); };
    return (FSubstance.isEmpty() || text(FSubstanceColumn) == FSubstance) && (FLocation.isEmpty() || text(FLocationColumn) == FLocation);
}

bool TResultFilterModel::lessThan(const QModelIndex& aLeft, const QModelIndex& aRight) const
{
    const QVariant left = aLeft.data(Qt::UserRole);
    const QVariant right = aRight.data(Qt::UserRole);
    // empty cells after the values, whichever way the column is sorted
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    // Traced for ascending order with a null left cell: the result is false, so the null sorts
    // after the value. In descending order the result is true, and because Qt reverses the order,
    // the null again lands last.
    if (left.isNull() != right.isNull()) return right.isNull() == ascending;
    int order = 0;
    if (!left.isNull()) {
        // The left value's type decides the comparison; any type not listed is compared as
        // locale-aware text.
        switch (left.typeId()) {
        case QMetaType::Int: order = left.toInt() < right.toInt() ? -1 : left.toInt() > right.toInt() ? 1 : 0; break;
        case QMetaType::Double: order = left.toDouble() < right.toDouble() ? -1 : left.toDouble() > right.toDouble() ? 1 : 0; break;
        case QMetaType::QDateTime:
            order = left.toDateTime() < right.toDateTime() ? -1 : left.toDateTime() > right.toDateTime() ? 1 : 0;
            break;
        default: order = QString::localeAwareCompare(left.toString(), right.toString()); break;
        }
    }
    // equal values keep the order of the table (a run's substances as the model lists them)
    return order != 0 ? order < 0 : aLeft.row() < aRight.row();
}

// ---- TfrmResults

TfrmResults::TfrmResults(int aProjectID, const QString& aProjectCaption, const QList<int>& aSelectedRunIDs, QWidget* aParent)
    : QDialog(aParent),
      FUi(std::make_unique<Ui::TfrmResults>()),
      FProjectID(aProjectID),
      FProjectCaption(aProjectCaption),
      FSelectedRunIDs(aSelectedRunIDs),
      FModel(new TResultItemModel(this)),
      FProxy(new TResultFilterModel(TResultTable::colSubstance, TResultTable::colLocation, this)),
      FRiskModel(new TRiskItemModel(this)),
      FRiskProxy(new TResultFilterModel(TRiskItemModel::colSubstance, TRiskItemModel::colLocation, this))
{
    // The proxies are built in the initializer list; here each one gets its source model and its
    // grid.
    FUi->setupUi(this);
    setWindowTitle(Format(tr("Results - %s"), {aProjectCaption}));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    TWindowPlacement::Attach(this, QStringLiteral("TfrmResults"));
    FProxy->setSourceModel(FModel);
    FUi->grdResults->setModel(FProxy);
    FUi->grdResults->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter | Qt::AlignVCenter);
    FUi->grdResults->verticalHeader()->hide();
    // Row height is the font height plus 6 pixels.
    FUi->grdResults->verticalHeader()->setDefaultSectionSize(FUi->grdResults->fontMetrics().height() + 6);
    // Both grids start sorted by run ascending.
    FUi->grdResults->sortByColumn(TResultTable::colRun, Qt::AscendingOrder);
    FRiskProxy->setSourceModel(FRiskModel);
    // a substance without RACs has nothing to judge
    FRiskProxy->SetRowFilter([this](int aRow) { return FRiskModel->Matrix().Rows[aRow].Verdict != TRiskVerdict::NoRac; });
    FUi->grdRisk->setModel(FRiskProxy);
    FUi->grdRisk->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter | Qt::AlignVCenter);
    FUi->grdRisk->verticalHeader()->hide();
    FUi->grdRisk->verticalHeader()->setDefaultSectionSize(FUi->grdRisk->fontMetrics().height() + 6);
    FUi->grdRisk->sortByColumn(TRiskItemModel::colRun, Qt::AscendingOrder);
    // Every handler runs through Guarded, which passes it to ShowErrorsOf, so an error thrown by a
    // slot reaches the user rather than escaping from the signal.
    connect(FUi->cbxRuns, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { Reload(); }); });
    connect(FUi->cbxSubstance, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { ApplyFilters(); }); });
    connect(FUi->cbxLocation, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { ApplyFilters(); }); });
    connect(FUi->btnCopy, &QPushButton::clicked, this, [this] { Guarded([this] { CopySelection(); }); });
    connect(FUi->btnExport, &QPushButton::clicked, this, [this] { Guarded([this] { Export(); }); });
    // Close just accepts the dialog; nothing is saved.
    connect(FUi->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(FUi->btnRacs, &QPushButton::clicked, this, [this] { Guarded([this] { EditRacs(); }); });
    connect(FUi->cbxBasis, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
        // The percentile only applies to basis index 1, so the spin box is enabled only there.
        FUi->spnPercentile->setEnabled(aIndex == 1);
        Guarded([this] { Judge(); });
    });
    connect(FUi->spnPercentile, &QSpinBox::valueChanged, this, [this] { Guarded([this] { Judge(); }); });
    // Ctrl+C on either grid calls CopySelection, which copies whichever tab is shown.
    for (QWidget* grid : {static_cast<QWidget*>(FUi->grdResults), static_cast<QWidget*>(FUi->grdRisk)}) {
        auto* copy = new QShortcut(QKeySequence::Copy, grid);
        connect(copy, &QShortcut::activated, this, [this] { Guarded([this] { CopySelection(); }); });
    }
    // the selected runs when the user selected some, else all of them
    {
        // The signals are blocked so that setting the index here does not start a Reload; the
        // explicit Reload below then runs exactly once.
        const QSignalBlocker block(FUi->cbxRuns);
        FUi->cbxRuns->setCurrentIndex(FSelectedRunIDs.isEmpty() ? 0 : 1);
    }
    // Without selected runs, "all" is the only choice that makes sense.
    FUi->cbxRuns->setEnabled(!FSelectedRunIDs.isEmpty());
    Reload();
}

TfrmResults::~TfrmResults() = default;

void TfrmResults::Guarded(const std::function<void()>& aAction)
{
    ShowErrorsOf(aAction);
}

void TfrmResults::Reload()
{
    // Combo index 1 means only the selected runs.
    const bool selectedOnly = FUi->cbxRuns->currentIndex() == 1;
    const QList<int> chosen = selectedOnly ? FSelectedRunIDs : QList<int>();
    FPendingRuns.clear();
    FStatuses.clear();
    // Restricted to an empty selection, nothing is looked up and FPendingRuns stays empty.
    if (!selectedOnly || !FSelectedRunIDs.isEmpty()) {
        FPendingRuns = TResultTable::ProjectRuns(FProjectID, chosen, false);
        // exports go beside the run folder, into the project's folder
        if (!FPendingRuns.isEmpty()) FExportFolder = QFileInfo(QDir(FPendingRuns.first().RunDir).absolutePath()).absolutePath();
    }
    // a later Reload makes this one's statuses and rows moot
    const int reload = ++FReload;
    // Stays true until ShowRows takes this reload's rows.
    FReading = true;
    // The old check is deleted later rather than at once, since its signals may still be queued;
    // clearing FCheck makes its handlers ignore it.
    if (FCheck) FCheck->deleteLater();
    FCheck = nullptr;
    // Without runs, rows are read straight away from the empty list, which empties the grid.
    if (FPendingRuns.isEmpty()) {
        ReadSummaries(reload);
        return;
    }
    auto* check = new TOutdatedCheck(FProjectID, chosen, this);
    FCheck = check;
    connect(check, &TOutdatedCheck::StatusesKnown, this, [this, check](const QHash<int, QString>& aStatuses) {
        // Statuses from a check that is no longer current are ignored.
        if (check == FCheck) FStatuses.insert(aStatuses);
    });
    connect(check, &TOutdatedCheck::Finished, this, [this, check, reload] { Guarded([&] { StatusesChecked(check, reload); }); });
    check->Start();
}

void TfrmResults::StatusesChecked(TOutdatedCheck* aCheck, int aReload)
{
    // Every finished check is deleted, current or stale; a stale one touches no other state.
    aCheck->deleteLater();
    if (aCheck != FCheck) return;
    FCheck = nullptr;
    // a check that failed leaves the stored statuses
    for (TResultRun& run : FPendingRuns) run.Status = FStatuses.value(run.RunID, run.Status);
    FStatuses.clear();
    ReadSummaries(aReload);
    // The error is shown after the rows are already being read, so the grid still fills with the
    // stored statuses.
    if (!aCheck->Error().isEmpty()) Dialogs().ShowError(aCheck->Error());
}

void TfrmResults::ReadSummaries(int aReload)
{
    // the summaries are read off the window thread
    QThreadPool::globalInstance()->start([window = QPointer<TfrmResults>(this), runs = std::exchange(FPendingRuns, {}), reload = aReload] {
        QVector<TResultRow> rows = TResultTable::Rows(runs);
        // The rows go back to the application's thread through a queued call. They are dropped if
        // the window was destroyed or if a later Reload changed FReload.
        QMetaObject::invokeMethod(
            qApp,
            [window, reload, rows = std::move(rows)]() mutable {
                if (!window || window->FReload != reload) return;
                window->Guarded([&] { window->ShowRows(std::move(rows)); });
            },
            Qt::QueuedConnection);
    });
}

void TfrmResults::ShowRows(QVector<TResultRow> aRows)
{
    FReading = false;
    FModel->SetRows(std::move(aRows));
    FillFilters();
    FUi->grdResults->resizeColumnsToContents();
    // The RACs are read again on each new row set before the risk grid is judged.
    ReloadRacs();
    emit RowsShown();
}

void TfrmResults::ReloadRacs()
{
    // The RACs are read from the database through the connection singleton, not kept from an
    // earlier read.
    FRacs = TRacs::OfProject(TDACDatabaseConnection::GetSingleton().GetDACDatabase(), FProjectID);
    Judge();
}

void TfrmResults::EditRacs()
{
    {
        // The editor lives in its own block, so it is destroyed before the RACs are read back and
        // judged.
        TfrmRacs window(&TDACDatabaseConnection::GetSingleton().GetDACDatabase(), FProjectID, this);
        window.exec();
    }
    ReloadRacs();
}

void TfrmResults::ShowTab(int aTab)
{
    FUi->tabResults->setCurrentIndex(aTab);
}

bool TfrmResults::RiskShown() const
{
    return FUi->tabResults->currentWidget() == FUi->tabRisk;
}

TPecBasis TfrmResults::Basis() const
{
    TPecBasis basis;
    // Index 0 leaves the default basis; index 1 takes the percentile from the spin box.
    if (FUi->cbxBasis->currentIndex() == 1) basis.Percentile = FUi->spnPercentile->value();
    return basis;
}

void TfrmResults::SetBasis(double aPercentile)
{
    // SetBasis(90.7) sets the spin box to 90 and picks index 1. A value of 0 or below keeps the
    // spin box and picks index 0.
    FUi->spnPercentile->setValue(aPercentile > 0 ? static_cast<int>(aPercentile) : FUi->spnPercentile->value());
    FUi->cbxBasis->setCurrentIndex(aPercentile > 0 ? 1 : 0);
}

void TfrmResults::Judge()
{
    // The matrix covers all rows in the model; the risk proxy hides rows of the matrix, not rows
    // of the results.
    const TRiskMatrix matrix = TRiskMatrix::Compute(FModel->Rows(), FRacs, Basis());
    FRiskModel->SetMatrix(matrix);
    ShowMitigationRanking(matrix);
    FUi->grdRisk->resizeColumnsToContents();
    UpdateCount();
}

TRiskMatrix TfrmResults::ShownMatrix() const
{
    return TRiskMatrix::Compute(ShownRows(), FRacs, Basis());
}

void TfrmResults::ApplyFilters()
{
    // Index 0, "(all)", and index -1, an empty box, both mean no filter.
    const QString substance = FUi->cbxSubstance->currentIndex() <= 0 ? QString() : FUi->cbxSubstance->currentText();
    const QString location = FUi->cbxLocation->currentIndex() <= 0 ? QString() : FUi->cbxLocation->currentText();
    FProxy->SetSubstance(substance);
    FProxy->SetLocation(location);
    FRiskProxy->SetSubstance(substance);
    FRiskProxy->SetLocation(location);
    UpdateCount();
}

void TfrmResults::SetSelectedRunsOnly(bool aSelectedOnly)
{
    FUi->cbxRuns->setCurrentIndex(aSelectedOnly ? 1 : 0);
}

void TfrmResults::SetSubstanceFilter(const QString& aSubstance)
{
    // An empty name selects "(all)"; a name not in the box throws rather than leaving the filter
    // unchanged.
    const int at = aSubstance.isEmpty() ? 0 : FUi->cbxSubstance->findText(aSubstance);
    if (at < 0) throw Exception(Format(tr("No substance \"%s\" in the results"), {aSubstance}));
    FUi->cbxSubstance->setCurrentIndex(at);
}

void TfrmResults::SetLocationFilter(const QString& aLocation)
{
    const int at = aLocation.isEmpty() ? 0 : FUi->cbxLocation->findText(aLocation);
    if (at < 0) throw Exception(Format(tr("No location \"%s\" in the results"), {aLocation}));
    FUi->cbxLocation->setCurrentIndex(at);
}

void TfrmResults::FillFilters()
{
    const auto fill = [](QComboBox* aBox, QStringList aItems) {
        // The current choice survives the refill. If it is gone, findText answers -1 and std::max
        // turns that into 0, "(all)".
        const QString current = aBox->currentIndex() > 0 ? aBox->currentText() : QString();
        aItems.removeDuplicates();
        // Rows without a substance or location add no empty entry.
        aItems.removeAll(QString());
        aItems.sort(Qt::CaseInsensitive);
        // Blocked so that clearing and refilling do not call ApplyFilters for each change; it runs
        // once at the end.
        const QSignalBlocker block(aBox);
        aBox->clear();
        aBox->addItem(kAllEntries);
        aBox->addItems(aItems);
        aBox->setCurrentIndex(std::max(0, aBox->findText(current)));
    };
    QStringList substances, locations;
    for (const TResultRow& row : FModel->Rows()) {
        substances << row.Substance;
        locations << row.Location;
    }
    fill(FUi->cbxSubstance, substances);
    fill(FUi->cbxLocation, locations);
    ApplyFilters();
}

void TfrmResults::UpdateCount()
{
    QSet<int> runs, marked;
    // Counts distinct runs among the rows shown. For example, 6 rows from 2 runs with one run
    // marked read "6 rows of 2 runs; 1 run not "Available" (values greyed)".
    for (const TResultRow& row : ShownRows()) {
        runs.insert(row.RunID);
        if (row.Marked()) marked.insert(row.RunID);
    }
    const auto counted = [](int aCount, const char* aOne, const char* aMany) { return Format("%d %s", {aCount, aCount == 1 ? aOne : aMany}); };
    QString text = counted(FProxy->rowCount(), "row", "rows") + tr(" of ") + counted(static_cast<int>(runs.size()), "run", "runs");
    if (!marked.isEmpty())
        text += tr("; ") + counted(static_cast<int>(marked.size()), "run", "runs") + tr(" not \"Available\" (values greyed)");
    FUi->lblCount->setText(text);
    if (FRacs.isEmpty()) {
        FUi->lblRiskSummary->setText(tr("The project has no RACs: enter them with RACs... to judge its runs."));
        return;
    }
    QStringList summary, unjudged;
    // The summary uses the filtered rows, so it agrees with the grids; substances with no RAC are
    // gathered into one "without RACs" part.
    for (const TRiskSummary& s : ShownMatrix().Summary) {
        if (s.Racs == 0)
            unjudged << s.Substance;
        else
            summary << Format(tr("%s: %d of %d calculated runs pass"), {s.Substance, s.Passed, s.Calculated});
    }
    if (!unjudged.isEmpty()) summary << Format(tr("without RACs: %s"), {unjudged.join(QStringLiteral(", "))});
    const TPecBasis basis = Basis();
    FUi->lblRiskSummary->setText(summary.join(QStringLiteral("; ")) +
                                 (basis.Global() ? QString() : Format(tr(" (PEC: the %s)"), {basis.Caption()})));
}

QVector<TResultRow> TfrmResults::ShownRows() const
{
    QVector<TResultRow> rows;
    rows.reserve(FProxy->rowCount());
    // Proxy rows are mapped back to source rows in display order, so the result follows the user's
    // sort and filters.
    for (int r = 0; r < FProxy->rowCount(); ++r) rows << FModel->Rows()[FProxy->mapToSource(FProxy->index(r, 0)).row()];
    return rows;
}

QString TfrmResults::CopySelection()
{
    // The risk tab copies from the risk grid instead.
    if (RiskShown()) return CopyRiskSelection();
    const QModelIndexList selected = FUi->grdResults->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return QString();
    // The map keys on proxy row, so each row appears once, however many of its cells are selected,
    // and in the order shown.
    std::map<int, int> rows;  // proxy row -> source row, in the order shown
    QSet<int> columnSet;
    for (const QModelIndex& index : selected) {
        rows.emplace(index.row(), FProxy->mapToSource(index).row());
        columnSet.insert(index.column());
    }
    QList<int> columns(columnSet.begin(), columnSet.end());
    // Columns are copied in model order, whatever order the header shows them in.
    std::sort(columns.begin(), columns.end());
    QVector<TResultRow> chosen;
    for (const auto& [shown, source] : rows) chosen << FModel->Rows()[source];
    const QString text = TResultExport::TabSeparated(chosen, columns);
    QGuiApplication::clipboard()->setText(text);
    return text;
}

QString TfrmResults::CopyRiskSelection()
{
    const QModelIndexList selected = FUi->grdRisk->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return QString();
    std::map<int, QMap<int, QString>> cells;  // proxy row -> column -> text, in the order shown
    QSet<int> columnSet;
    for (const QModelIndex& index : selected) {
        const QVariant value = index.data(Qt::UserRole);
        // a ratio in full; a cell without one says why, as on screen
        const QString text = value.typeId() == QMetaType::Double ? TResultExport::FullNumber(value.toDouble()) : index.data().toString();
        cells[index.row()][index.column()] = text;
        columnSet.insert(index.column());
    }
    QList<int> columns(columnSet.begin(), columnSet.end());
    std::sort(columns.begin(), columns.end());
    QStringList lines, header;
    // Headers are read from the proxy, with their unit line break turned back into a space.
    for (const int c : columns) header << FRiskProxy->headerData(c, Qt::Horizontal).toString().replace(QLatin1Char('\n'), QLatin1Char(' '));
    lines << header.join(QLatin1Char('\t'));
    for (const auto& [row, texts] : cells) {
        QStringList line;
        // Tabs and line breaks inside a cell become spaces so the pasted table keeps its shape; a
        // cell not selected in a row is left empty.
        for (const int c : columns) line << QString(texts.value(c)).replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << line.join(QLatin1Char('\t'));
    }
    // The text ends with a line break after the last row.
    const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    QGuiApplication::clipboard()->setText(text);
    return text;
}

namespace {
const QString kResultsKey = TApplicationSettings::KaveloKey + QStringLiteral("\\Results");
}  // namespace

void TfrmResults::Export()
{
    // the folder of the last export, else the project's
    QString folder = FExportFolder;
    const TRegistryKey key(TRegistryRoot::CurrentUser, kResultsKey);
    // A stored folder is used only if it still exists as a directory.
    if (key.ValueExists(QStringLiteral("ExportFolder")) && QFileInfo(key.ReadString(QStringLiteral("ExportFolder"))).isDir())
        folder = key.ReadString(QStringLiteral("ExportFolder"));
    const QString path = Dialogs().SaveFileName(
        tr("Export results"), tr("Excel workbook (*.xlsx)|*.xlsx|Comma-separated values (*.csv)|*.csv|JSON (*.json)|*.json"),
        (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + FProjectCaption + QStringLiteral(" results.xlsx"));
    // An empty path means the user cancelled.
    if (path.isEmpty()) return;
    ExportTo(path);
    // The folder is stored only after ExportTo returns; an export that throws stores nothing.
    TRegistryKey(TRegistryRoot::CurrentUser, kResultsKey).WriteString(QStringLiteral("ExportFolder"), QFileInfo(path).absolutePath());
    const int rows = static_cast<int>(ShownRows().size());
    Dialogs().ShowInformation(Format(tr("Exported %d %s to \"%s\"."), {rows, rows == 1 ? tr("row") : tr("rows"), path}));
}

void TfrmResults::ExportTo(const QString& aPath)
{
    // the database first: its name says nothing of the format asked for
    CheckOutputTarget(aPath, tr("the export"));
    // The suffix is lowered, so "Out.XLSX" counts as xlsx.
    const QString suffix = QFileInfo(aPath).suffix().toLower();
    const QVector<TResultRow> rows = ShownRows();
    const bool risk = RiskShown();
    // A workbook includes the risk matrix whenever the project has RACs, whichever tab is shown;
    // CSV and JSON hold only the table of the tab shown.
    if (suffix == QStringLiteral("xlsx") && FRacs.isEmpty())
        TResultExport::WriteXlsx(rows, aPath);
    else if (suffix == QStringLiteral("xlsx"))
        TRiskExport::WriteXlsx(rows, TRiskMatrix::Compute(rows, FRacs, Basis()), aPath);
    else if (suffix == QStringLiteral("csv"))
        WriteOutputFile(aPath, risk ? TRiskExport::Csv(TRiskMatrix::Compute(rows, FRacs, Basis())) : TResultExport::Csv(rows), tr("the export"));
    else if (suffix == QStringLiteral("json"))
        WriteOutputFile(aPath,
                        (risk ? TRiskExport::Json(FProjectID, FProjectCaption, TRiskMatrix::Compute(rows, FRacs, Basis()))
                              : TResultExport::Json(FProjectID, FProjectCaption, rows))
                            .toJson(),
                        tr("the export"));
    else
        throw Exception(Format(tr("Cannot export to \"%s\": choose a file name ending in .xlsx, .csv or .json"), {aPath}));
}
