#include "TfrmResults.h"

#include "OutputTarget.h"
#include "TApplicationSettings.h"
#include "TRegistryKey.h"
#include "TWindowPlacement.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "IDialogs.h"
#include "TResultExport.h"
#include "ui_TfrmResults.h"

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

const QString kAllEntries = QStringLiteral("(all)");

bool IsValueColumn(int aColumn)
{
    return aColumn >= TResultTable::colWaterMax;
}

}  // namespace

// ---- TResultItemModel

void TResultItemModel::SetRows(QVector<TResultRow> aRows)
{
    beginResetModel();
    FRows = std::move(aRows);
    endResetModel();
}

int TResultItemModel::rowCount(const QModelIndex& aParent) const
{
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
    case Qt::UserRole: return TResultTable::Value(row, column);
    case Qt::DisplayRole: {
        const QVariant value = TResultTable::Value(row, column);
        if (value.isNull()) return QString();
        if (kind == TResultKind::Number)
            return value.toDouble() == 0 ? QStringLiteral("0") : QLocale::c().toString(value.toDouble(), 'g', 4);
        if (kind == TResultKind::DateTime) return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        if (column == TResultTable::colStatus && value.toString().isEmpty()) return tr("not calculated");
        return value;
    }
    case Qt::TextAlignmentRole:
        return kind == TResultKind::Text ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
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
    if (aOrientation != Qt::Horizontal || aSection < 0 || aSection >= TResultTable::colCount)
        return QAbstractTableModel::headerData(aSection, aOrientation, aRole);
    if (aRole == Qt::DisplayRole) {
        // the unit on a line of its own keeps the columns narrow
        QString caption = TResultTable::Columns()[aSection].Caption;
        const qsizetype unit = caption.lastIndexOf(QStringLiteral(" ("));
        if (unit > 0) caption[unit] = QLatin1Char('\n');
        return caption;
    }
    if (aRole == Qt::ToolTipRole) return TResultTable::Columns()[aSection].Caption;
    return {};
}

// ---- TResultFilterModel

void TResultFilterModel::SetSubstance(const QString& aSubstance)
{
    FSubstance = aSubstance;
    invalidateFilter();
}

void TResultFilterModel::SetLocation(const QString& aLocation)
{
    FLocation = aLocation;
    invalidateFilter();
}

bool TResultFilterModel::filterAcceptsRow(int aSourceRow, const QModelIndex&) const
{
    const auto* model = static_cast<const TResultItemModel*>(sourceModel());
    const TResultRow& row = model->Rows()[aSourceRow];
    return (FSubstance.isEmpty() || row.Substance == FSubstance) && (FLocation.isEmpty() || row.Location == FLocation);
}

bool TResultFilterModel::lessThan(const QModelIndex& aLeft, const QModelIndex& aRight) const
{
    const QVariant left = aLeft.data(Qt::UserRole);
    const QVariant right = aRight.data(Qt::UserRole);
    // empty cells after the values, whichever way the column is sorted
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    if (left.isNull() != right.isNull()) return right.isNull() == ascending;
    int order = 0;
    if (!left.isNull()) {
        switch (TResultTable::Columns()[aLeft.column()].Kind) {
        case TResultKind::Integer: order = left.toInt() < right.toInt() ? -1 : left.toInt() > right.toInt() ? 1 : 0; break;
        case TResultKind::Number: order = left.toDouble() < right.toDouble() ? -1 : left.toDouble() > right.toDouble() ? 1 : 0; break;
        case TResultKind::DateTime:
            order = left.toDateTime() < right.toDateTime() ? -1 : left.toDateTime() > right.toDateTime() ? 1 : 0;
            break;
        case TResultKind::Text: order = QString::localeAwareCompare(left.toString(), right.toString()); break;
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
      FProxy(new TResultFilterModel(this))
{
    FUi->setupUi(this);
    setWindowTitle(Format(tr("Results - %s"), {aProjectCaption}));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    TWindowPlacement::Attach(this, QStringLiteral("TfrmResults"));
    FProxy->setSourceModel(FModel);
    FUi->grdResults->setModel(FProxy);
    FUi->grdResults->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter | Qt::AlignVCenter);
    FUi->grdResults->verticalHeader()->hide();
    FUi->grdResults->verticalHeader()->setDefaultSectionSize(FUi->grdResults->fontMetrics().height() + 6);
    FUi->grdResults->sortByColumn(TResultTable::colRun, Qt::AscendingOrder);
    connect(FUi->cbxRuns, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { Reload(); }); });
    connect(FUi->cbxSubstance, &QComboBox::currentIndexChanged, this, [this] {
        FProxy->SetSubstance(FUi->cbxSubstance->currentIndex() <= 0 ? QString() : FUi->cbxSubstance->currentText());
        UpdateCount();
    });
    connect(FUi->cbxLocation, &QComboBox::currentIndexChanged, this, [this] {
        FProxy->SetLocation(FUi->cbxLocation->currentIndex() <= 0 ? QString() : FUi->cbxLocation->currentText());
        UpdateCount();
    });
    connect(FUi->btnCopy, &QPushButton::clicked, this, [this] { Guarded([this] { CopySelection(); }); });
    connect(FUi->btnExport, &QPushButton::clicked, this, [this] { Guarded([this] { Export(); }); });
    connect(FUi->btnClose, &QPushButton::clicked, this, &QDialog::accept);
    auto* copy = new QShortcut(QKeySequence::Copy, FUi->grdResults);
    connect(copy, &QShortcut::activated, this, [this] { Guarded([this] { CopySelection(); }); });
    // the selected runs when the user selected some, else all of them
    {
        const QSignalBlocker block(FUi->cbxRuns);
        FUi->cbxRuns->setCurrentIndex(FSelectedRunIDs.isEmpty() ? 0 : 1);
    }
    FUi->cbxRuns->setEnabled(!FSelectedRunIDs.isEmpty());
    Reload();
}

TfrmResults::~TfrmResults() = default;

void TfrmResults::Guarded(const std::function<void()>& aAction)
{
    try {
        aAction();
    } catch (const Exception& e) {
        Dialogs().ShowError(e.Message());
    }
}

void TfrmResults::Reload()
{
    const bool selectedOnly = FUi->cbxRuns->currentIndex() == 1;
    QVector<TResultRow> rows;
    if (!selectedOnly || !FSelectedRunIDs.isEmpty()) {
        const QVector<TResultRun> runs = TResultTable::ProjectRuns(FProjectID, selectedOnly ? FSelectedRunIDs : QList<int>());
        // exports go beside the run folder, into the project's folder
        if (!runs.isEmpty()) FExportFolder = QFileInfo(QDir(runs.first().RunDir).absolutePath()).absolutePath();
        rows = TResultTable::Rows(runs);
    }
    FModel->SetRows(std::move(rows));
    FillFilters();
    FUi->grdResults->resizeColumnsToContents();
    UpdateCount();
}

void TfrmResults::SetSelectedRunsOnly(bool aSelectedOnly)
{
    FUi->cbxRuns->setCurrentIndex(aSelectedOnly ? 1 : 0);
}

void TfrmResults::SetSubstanceFilter(const QString& aSubstance)
{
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
        const QString current = aBox->currentIndex() > 0 ? aBox->currentText() : QString();
        aItems.removeDuplicates();
        aItems.removeAll(QString());
        aItems.sort(Qt::CaseInsensitive);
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
    FProxy->SetSubstance(FUi->cbxSubstance->currentIndex() <= 0 ? QString() : FUi->cbxSubstance->currentText());
    FProxy->SetLocation(FUi->cbxLocation->currentIndex() <= 0 ? QString() : FUi->cbxLocation->currentText());
}

void TfrmResults::UpdateCount()
{
    QSet<int> runs, marked;
    for (const TResultRow& row : ShownRows()) {
        runs.insert(row.RunID);
        if (row.Marked()) marked.insert(row.RunID);
    }
    const auto counted = [](int aCount, const char* aOne, const char* aMany) { return Format("%d %s", {aCount, aCount == 1 ? aOne : aMany}); };
    QString text = counted(FProxy->rowCount(), "row", "rows") + tr(" of ") + counted(static_cast<int>(runs.size()), "run", "runs");
    if (!marked.isEmpty())
        text += tr("; ") + counted(static_cast<int>(marked.size()), "run", "runs") + tr(" not \"Available\" (values greyed)");
    FUi->lblCount->setText(text);
}

QVector<TResultRow> TfrmResults::ShownRows() const
{
    QVector<TResultRow> rows;
    rows.reserve(FProxy->rowCount());
    for (int r = 0; r < FProxy->rowCount(); ++r) rows << FModel->Rows()[FProxy->mapToSource(FProxy->index(r, 0)).row()];
    return rows;
}

QString TfrmResults::CopySelection()
{
    const QModelIndexList selected = FUi->grdResults->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) return QString();
    std::map<int, int> rows;  // proxy row -> source row, in the order shown
    QSet<int> columnSet;
    for (const QModelIndex& index : selected) {
        rows.emplace(index.row(), FProxy->mapToSource(index).row());
        columnSet.insert(index.column());
    }
    QList<int> columns(columnSet.begin(), columnSet.end());
    std::sort(columns.begin(), columns.end());
    QVector<TResultRow> chosen;
    for (const auto& [shown, source] : rows) chosen << FModel->Rows()[source];
    const QString text = TResultExport::TabSeparated(chosen, columns);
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
    if (key.ValueExists(QStringLiteral("ExportFolder")) && QFileInfo(key.ReadString(QStringLiteral("ExportFolder"))).isDir())
        folder = key.ReadString(QStringLiteral("ExportFolder"));
    const QString path = Dialogs().SaveFileName(
        tr("Export results"), tr("Excel workbook (*.xlsx)|*.xlsx|Comma-separated values (*.csv)|*.csv|JSON (*.json)|*.json"),
        (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + FProjectCaption + QStringLiteral(" results.xlsx"));
    if (path.isEmpty()) return;
    ExportTo(path);
    TRegistryKey(TRegistryRoot::CurrentUser, kResultsKey).WriteString(QStringLiteral("ExportFolder"), QFileInfo(path).absolutePath());
    const int rows = static_cast<int>(ShownRows().size());
    Dialogs().ShowInformation(Format(tr("Exported %d %s to \"%s\"."), {rows, rows == 1 ? tr("row") : tr("rows"), path}));
}

void TfrmResults::ExportTo(const QString& aPath)
{
    // the database first: its name says nothing of the format asked for
    CheckOutputTarget(aPath, tr("the export"));
    const QString suffix = QFileInfo(aPath).suffix().toLower();
    const QVector<TResultRow> rows = ShownRows();
    if (suffix == QStringLiteral("xlsx"))
        TResultExport::WriteXlsx(rows, aPath);
    else if (suffix == QStringLiteral("csv"))
        WriteOutputFile(aPath, TResultExport::Csv(rows), tr("the export"));
    else if (suffix == QStringLiteral("json"))
        WriteOutputFile(aPath, TResultExport::Json(FProjectID, FProjectCaption, rows).toJson(), tr("the export"));
    else
        throw Exception(Format(tr("Cannot export to \"%s\": choose a file name ending in .xlsx, .csv or .json"), {aPath}));
}
