/*
 * Compares result rows' PECs with RACs. Compute groups the RACs into columns by organism group,
 * kind and window, and maps each substance to its RAC in each column. It then gives every row a
 * ratio and verdict per cell, a worst ratio and a row verdict, and counts a summary per substance.
 * Pec takes the concentration either from the row's global maxima or, through
 * TTemporalPercentile::Of, from its per-year values. TRiskVerdicts turns verdicts into the words
 * the exports write.
 */
#include "TRiskMatrix.h"

#include "TwaWindows.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cmath>

QString TRiskColumn::Caption() const
{
    // A temporary TRac carrying only group, kind and window, so a column caption reads the same as
    // the caption of any RAC in that column.
    return TRac{0, {}, Group, Kind, WindowDays, 0, {}, {}}.Caption();
}

bool TRiskMatrix::AnyFailure() const
{
    // Scans cells rather than row verdicts; a calculated row with a Fail cell is also a Fail row.
    for (const TRiskRow& row : Rows)
        for (const TRiskCell& cell : row.Cells)
            if (cell.Verdict == TRiskVerdict::Fail) return true;
    return false;
}

int TRiskMatrix::ColumnOf(const TRac& aRac) const
{
    // A column matches when group, kind and window all agree; -1 means no such column yet.
    for (int c = 0; c < Columns.size(); ++c)
        if (Columns[c].Group == aRac.Group && Columns[c].Kind == aRac.Kind && Columns[c].WindowDays == aRac.WindowDays) return c;
    return -1;
}

QString TPecBasis::Caption() const
{
    return Global() ? QStringLiteral("global maximum")
                    : QStringLiteral("%1 percentile of the annual values").arg(TTemporalPercentile::Ordinal(Percentile));
}

namespace TTemporalPercentile {

bool Of(QVector<std::pair<int, double>> aYearValues, double aPercentile, double& aValue, int& aYear)
{
    if (aYearValues.isEmpty()) return false;
    // ascending, ties with the earlier year first: the model's own rule for its percentile year
    std::stable_sort(aYearValues.begin(), aYearValues.end(), [](const auto& a, const auto& b) {
        return a.second < b.second || (a.second == b.second && a.first < b.first);
    });
    // The rank is the first position whose share reaches the percentile: 90 of 20 values gives
    // rank 18, the 18th smallest. The 1e-9 stops a product such as 18.0000000001 from rounding up
    // to 19, and the clamp maps 0 to the smallest value and anything above 100 to the largest.
    const auto n = static_cast<double>(aYearValues.size());
    const double rank = std::clamp(std::ceil(aPercentile * n / 100 - 1e-9), 1.0, n);
    const auto& chosen = aYearValues[static_cast<qsizetype>(rank) - 1];
    aYear = chosen.first;
    aValue = chosen.second;
    return true;
}

QString Ordinal(double aPercentile)
{
    // The C locale keeps the decimal point a dot, and 'g' with 6 digits prints 90 as "90" and 97.5
    // as "97.5".
    const QString number = QLocale::c().toString(aPercentile, 'g', 6);
    // A fractional percentile takes "th", as in "97.5th". Endings 11 to 13 also take it, as in
    // "111th"; otherwise the last digit decides: "1st", "22nd", "93rd".
    if (aPercentile != std::floor(aPercentile)) return number + QStringLiteral("th");
    const auto n = static_cast<long long>(aPercentile);
    if (n % 100 >= 11 && n % 100 <= 13) return number + QStringLiteral("th");
    switch (n % 10) {
    case 1: return number + QStringLiteral("st");
    case 2: return number + QStringLiteral("nd");
    case 3: return number + QStringLiteral("rd");
    default: return number + QStringLiteral("th");
    }
}

}  // namespace TTemporalPercentile

bool TRiskMatrix::Pec(const TResultRow& aRow, const TRac& aRac, const TPecBasis& aBasis, double& aPec, int& aYear)
{
    // A global PEC has no year, so 0 is reported unless a percentile picks one.
    aYear = 0;
    if (!aRow.HasValues) return false;
    const bool sediment = aRac.Kind == TRacKind::Sediment;
    // WindowDays 0 means the maximum, and a window missing from kTwaWindowDays gives no PEC at
    // all.
    const int w = aRac.WindowDays == 0 ? -1 : TwaWindowIndex(aRac.WindowDays);
    if (aRac.WindowDays != 0 && w < 0) return false;
    if (aBasis.Global()) {
        const TQuantityMaxima& q = sediment ? aRow.Sediment : aRow.Water;
        if (w < 0) {
            aPec = q.Max;
            return q.HasMax;
        }
        if (!q.HasTwa[static_cast<size_t>(w)]) return false;
        aPec = q.Twa[static_cast<size_t>(w)];
        return true;
    }
    QVector<std::pair<int, double>> values;
    values.reserve(aRow.Years.size());
    // Years without that average are left out rather than counted as 0, so the percentile ranks
    // only the years that have a value. A maximum is taken from every year.
    for (const TAnnualValues& y : aRow.Years) {
        const TAnnualQuantity& q = sediment ? y.Sediment : y.Water;
        if (w < 0)
            values.append({y.Year, q.Max});
        else if (q.HasTwa[static_cast<size_t>(w)])
            values.append({y.Year, q.Twa[static_cast<size_t>(w)]});
    }
    return TTemporalPercentile::Of(std::move(values), aBasis.Percentile, aPec, aYear);
}

TRiskMatrix TRiskMatrix::Compute(const QVector<TResultRow>& aRows, const QVector<TRac>& aRacs, const TPecBasis& aBasis)
{
    TRiskMatrix m;
    m.Racs = aRacs;
    m.Basis = aBasis;
    // per substance, its RAC of each column
    QHash<QString, QVector<int>> racsOf;
    // Columns appear in the order of their first RAC. A second RAC of the same substance in one
    // column replaces the first.
    for (int r = 0; r < aRacs.size(); ++r) {
        int c = m.ColumnOf(aRacs[r]);
        if (c < 0) {
            m.Columns.append({aRacs[r].Group, aRacs[r].Kind, aRacs[r].WindowDays});
            c = static_cast<int>(m.Columns.size()) - 1;
        }
        QVector<int>& columns = racsOf[aRacs[r].Substance];
        // The vector is only as long as the columns known so far, so a substance's list can be
        // shorter than the final Columns. The row loop therefore bounds by racs.size(), while
        // Cells gets the full length.
        columns.resize(m.Columns.size(), -1);
        columns[c] = r;
    }
    QHash<QString, int> summaryOf;
    m.Rows.reserve(aRows.size());
    for (const TResultRow& result : aRows) {
        TRiskRow row;
        row.Result = result;
        row.Cells.resize(m.Columns.size());
        // A substance without RACs gets an empty list, so applicable stays 0 and the row becomes
        // NoRac.
        const QVector<int> racs = racsOf.value(result.Substance);
        const bool calculated = !result.Marked();
        int applicable = 0;
        bool failed = false;
        bool missing = false;
        for (int c = 0; c < racs.size(); ++c) {
            if (racs[c] < 0) continue;
            ++applicable;
            TRiskCell& cell = row.Cells[c];
            cell.Rac = racs[c];
            const TRac& rac = aRacs[racs[c]];
            const bool has = Pec(result, rac, aBasis, cell.Pec, cell.Year);
            if (has) {
                // Ratio and worst are filled even for a run that is not calculated; only the
                // verdict tells the exports whether to show them.
                cell.Ratio = cell.Pec / rac.Value;
                if (!row.HasWorst || cell.Ratio > row.Worst) row.Worst = cell.Ratio;
                row.HasWorst = true;
            }
            // A ratio of exactly 1 passes, and a run that is not Available is NotCalculated even
            // when it has values.
            if (!calculated)
                cell.Verdict = TRiskVerdict::NotCalculated;
            else if (!has)
                cell.Verdict = TRiskVerdict::NoValue;
            else
                cell.Verdict = cell.Ratio <= 1 ? TRiskVerdict::Pass : TRiskVerdict::Fail;
            failed = failed || cell.Verdict == TRiskVerdict::Fail;
            missing = missing || cell.Verdict == TRiskVerdict::NoValue;
        }
        // Row precedence: no applicable RAC first, then not calculated, then any failing cell,
        // then any missing value, otherwise pass.
        if (applicable == 0)
            row.Verdict = TRiskVerdict::NoRac;
        else if (!calculated)
            row.Verdict = TRiskVerdict::NotCalculated;
        else
            row.Verdict = failed ? TRiskVerdict::Fail : missing ? TRiskVerdict::NoValue : TRiskVerdict::Pass;
        if (!result.Substance.isEmpty()) {
            auto it = summaryOf.find(result.Substance);
            if (it == summaryOf.end()) {
                it = summaryOf.insert(result.Substance, static_cast<int>(m.Summary.size()));
                // Racs is the applicable count of the substance's first row. Every row of that
                // substance uses the same RAC list, so the count holds for all of them.
                m.Summary.append({result.Substance, applicable, 0, 0, 0});
            }
            TRiskSummary& s = m.Summary[*it];
            ++s.Runs;
            // Only Available rows that have values count here, so a run whose summary could not be
            // read counts in Runs but not in Calculated.
            if (calculated && result.HasValues) ++s.Calculated;
            if (row.Verdict == TRiskVerdict::Pass) ++s.Passed;
        }
        m.Rows.append(std::move(row));
    }
    return m;
}

namespace TRiskVerdicts {

QString Text(TRiskVerdict aVerdict, const TResultRow& aRow)
{
    // The status comes through the table, so an empty one reads "not calculated".
    if (aVerdict == TRiskVerdict::NotCalculated) return TResultTable::Value(aRow, TResultTable::colStatus).toString();
    if (aVerdict == TRiskVerdict::NoRac) return {};
    return Word(aVerdict);
}

QString Word(TRiskVerdict aVerdict)
{
    switch (aVerdict) {
    case TRiskVerdict::Pass: return QStringLiteral("pass");
    case TRiskVerdict::Fail: return QStringLiteral("fail");
    case TRiskVerdict::NoValue: return QStringLiteral("n/a");
    case TRiskVerdict::NotCalculated: return QStringLiteral("not calculated");
    case TRiskVerdict::NoRac: return QStringLiteral("no RAC");
    }
    // Reached only for a value outside the enumeration.
    return {};
}

}  // namespace TRiskVerdicts
