/*
 * Presents a TRiskMatrix as a flat table: seven fixed run columns, one PEC/RAC column per matrix
 * column, then the worst ratio, the verdict and the route that drove the peak. The column layout
 * is derived from the matrix's column count, so SetMatrix resets the whole model. Value gives the
 * typed value of a cell and VerdictOf the verdict it is judged by. data turns these into display
 * text, alignment, pass and fail colours and tooltips, and headerData labels the columns.
 */
#include "TRiskItemModel.h"

#include "DelphiFormat.h"
#include "TResultExport.h"

#include <QBrush>
#include <QColor>
#include <QLocale>

namespace {

const QColor kPassBack(198, 239, 206);
const QColor kPassText(0, 97, 0);
const QColor kFailBack(255, 199, 206);
const QColor kFailText(156, 0, 6);
const QColor kMarkedText(150, 150, 150);

}  // namespace

void TRiskItemModel::SetMatrix(TRiskMatrix aMatrix)
{
    // The column count depends on the matrix, so views are reset rather than told of changed
    // cells.
    beginResetModel();
    FMatrix = std::move(aMatrix);
    endResetModel();
}

int TRiskItemModel::rowCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : static_cast<int>(FMatrix.Rows.size());
}

int TRiskItemModel::columnCount(const QModelIndex& aParent) const
{
    return aParent.isValid() ? 0 : RouteColumn() + 1;
}

TRiskVerdict TRiskItemModel::VerdictOf(const TRiskRow& aRow, int aColumn) const
{
    // With 3 matrix columns, the ratio columns are 7 to 9, WorstColumn is 10, VerdictColumn 11 and
    // RouteColumn 12. Column 8 reads Cells[1], columns 10 and 11 read the row's overall verdict,
    // and any other column gives NoRac.
    if (aColumn >= colFirstRac && aColumn < WorstColumn()) return aRow.Cells[aColumn - colFirstRac].Verdict;
    if (aColumn == WorstColumn() || aColumn == VerdictColumn()) return aRow.Verdict;
    return TRiskVerdict::NoRac;
}

QVariant TRiskItemModel::Value(const TRiskRow& aRow, int aColumn) const
{
    const TResultRow& r = aRow.Result;
    switch (aColumn) {
    case colRun: return r.RunID;
    case colCaption: return r.Caption;
    case colLocation: return r.Location;
    case colWaterBody: return r.WaterBody;
    case colEntryRoute: return r.EntryRoute;
    case colSubstance: return r.Substance;
    case colStatus: return TResultTable::Value(r, TResultTable::colStatus);
    default: break;
    }
    const TRiskVerdict verdict = VerdictOf(aRow, aColumn);
    if (aColumn == VerdictColumn()) return TRiskVerdicts::Text(verdict, r);
    // A marked run shows no route.
    if (aColumn == RouteColumn()) return r.Marked() ? QVariant() : QVariant(r.Routes.Text());
    // Only a Pass or Fail verdict has a ratio to show; for the worst column that verdict is the
    // row's.
    const bool judged = verdict == TRiskVerdict::Pass || verdict == TRiskVerdict::Fail;
    if (aColumn == WorstColumn()) return judged && aRow.HasWorst ? QVariant(aRow.Worst) : QVariant();
    // The ratio comes from this column's cell and is blank unless that cell was judged.
    if (aColumn > colStatus && aColumn < WorstColumn()) return judged ? QVariant(aRow.Cells[aColumn - colFirstRac].Ratio) : QVariant();
    return {};
}

QString TRiskItemModel::ToolTip(const TRiskRow& aRow, int aColumn) const
{
    if (aColumn == RouteColumn()) {
        const TPeakRoutes& routes = aRow.Result.Routes;
        if (aRow.Result.Marked() || !routes.Has) return {};
        QStringList masses;
        // Routes with no mass are left out. Masses are printed with 3 significant digits in the C
        // locale, so the decimal point is a dot whatever the user's locale.
        for (int k = 0; k < kPeakRouteCount; ++k)
            if (routes.Mass[static_cast<size_t>(k)] > 0)
                masses << Format(tr("%s %s g"), {TPeakRoutes::Name(k), QLocale::c().toString(routes.Mass[static_cast<size_t>(k)], 'g', 3)});
        return tr("Entered in the day before the global maximum in water: ") + (masses.isEmpty() ? tr("nothing") : masses.join(QStringLiteral(", ")));
    }
    if (aColumn < colFirstRac || aColumn >= WorstColumn()) return {};
    const TRiskCell& cell = aRow.Cells[aColumn - colFirstRac];
    // A negative Rac marks a cell with no RAC for the row's substance; otherwise it indexes
    // FMatrix.Racs.
    if (cell.Rac < 0) return Format(tr("No RAC of %s for %s"), {FMatrix.Columns[aColumn - colFirstRac].Caption(), aRow.Result.Substance});
    const TRac& rac = FMatrix.Racs[cell.Rac];
    // The RAC gets 6 significant digits here against 3 in the cell, so the tooltip carries the
    // more exact value.
    QString text = Format(tr("RAC %s %s (%s)"), {QLocale::c().toString(rac.Value, 'g', 6), rac.Unit, rac.Source.isEmpty() ? tr("no source") : rac.Source});
    if (cell.Verdict == TRiskVerdict::Pass || cell.Verdict == TRiskVerdict::Fail)
        text += Format(tr("\nPEC %s %s, PEC/RAC %s"), {TResultExport::FullNumber(cell.Pec), rac.Unit, TResultExport::FullNumber(cell.Ratio)});
    else if (cell.Verdict == TRiskVerdict::NoValue)
        text += tr("\nThe run has no such value: no window of that length fits its period");
    else if (cell.Verdict == TRiskVerdict::NotCalculated)
        text += Format(tr("\nRun %d is \"%s\": it is not judged"), {aRow.Result.RunID, TResultTable::Value(aRow.Result, TResultTable::colStatus).toString()});
    return text;
}

QVariant TRiskItemModel::data(const QModelIndex& aIndex, int aRole) const
{
    // Rows past the end of the matrix get an empty value.
    if (!aIndex.isValid() || aIndex.row() >= FMatrix.Rows.size()) return {};
    const TRiskRow& row = FMatrix.Rows[aIndex.row()];
    const int column = aIndex.column();
    const TRiskVerdict verdict = VerdictOf(row, column);
    // The worst column counts as a ratio column here, so it is right-aligned and formatted like
    // the PEC/RAC cells.
    const bool ratioColumn = column >= colFirstRac && column <= WorstColumn();
    switch (aRole) {
    case Qt::UserRole: return Value(row, column);
    case Qt::DisplayRole: {
        const QVariant value = Value(row, column);
        // A blank ratio is replaced by the verdict's text only for NotCalculated and NoValue;
        // other blanks stay empty.
        if (ratioColumn && value.isNull()) {
            // a run not judged says why, in the cell itself
            if (verdict == TRiskVerdict::NotCalculated || verdict == TRiskVerdict::NoValue) return TRiskVerdicts::Text(verdict, row.Result);
            return QString();
        }
        // Ratios use 3 significant digits in the C locale, so 0.012345 shows as 0.0123.
        if (ratioColumn) return QLocale::c().toString(value.toDouble(), 'g', 3);
        return value;
    }
    case Qt::TextAlignmentRole:
        return ratioColumn || column == colRun ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        // Fixed columns and the route column keep the view's background. The verdict column is
        // coloured by the row's verdict, as the worst column is.
        if (column < colFirstRac || column == RouteColumn()) return {};
        if (verdict == TRiskVerdict::Pass) return QBrush(kPassBack);
        if (verdict == TRiskVerdict::Fail) return QBrush(kFailBack);
        return {};
    case Qt::ForegroundRole:
        if (column == RouteColumn()) return {};
        // Among the fixed columns, only the status of a marked run is coloured, in dark red.
        if (column < colFirstRac) return row.Result.Marked() && column == colStatus ? QVariant(QColor(170, 0, 0)) : QVariant();
        if (verdict == TRiskVerdict::Pass) return kPassText;
        if (verdict == TRiskVerdict::Fail) return kFailText;
        // Ratio and verdict cells that neither passed nor failed are greyed.
        return kMarkedText;
    case Qt::ToolTipRole: return ToolTip(row, column);
    default: return {};
    }
}

QVariant TRiskItemModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
    // Vertical headers and sections outside the model's columns fall back to the base class.
    if (aOrientation != Qt::Horizontal || aSection < 0 || aSection > RouteColumn())
        return QAbstractTableModel::headerData(aSection, aOrientation, aRole);
    if (aRole != Qt::DisplayRole && aRole != Qt::ToolTipRole) return {};
    switch (aSection) {
    case colRun: return tr("Run");
    case colCaption: return tr("Run name");
    case colLocation: return tr("Location");
    case colWaterBody: return tr("Water body");
    case colEntryRoute: return tr("Entry route");
    case colSubstance: return tr("Substance");
    case colStatus: return tr("Status");
    default: break;
    }
    if (aSection == WorstColumn()) return aRole == Qt::DisplayRole ? tr("Worst\nPEC/RAC") : tr("The largest PEC/RAC of the row");
    if (aSection == VerdictColumn()) return tr("Verdict");
    if (aSection == RouteColumn())
        return aRole == Qt::DisplayRole ? tr("Peak driven by") : tr("The entry route that brought the most substance in the day before the global maximum in water, and its share");
    // The remaining sections are the ratio columns, indexed back into the matrix's columns. The
    // display text assumes the caption starts with the group and one separator: group "Acute" with
    // caption "Acute 1 d" shows "Acute" over "1 d".
    const TRiskColumn& c = FMatrix.Columns[aSection - colFirstRac];
    if (aRole == Qt::ToolTipRole) return Format(tr("PEC/RAC %s: pass when 1 or less"), {c.Caption()});
    // the group on a line of its own keeps the columns narrow
    return c.Group + QLatin1Char('\n') + c.Caption().mid(c.Group.size() + 1);
}
