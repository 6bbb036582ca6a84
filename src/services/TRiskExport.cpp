/*
 * Writes a computed TRiskMatrix out as CSV text, a JSON document and workbook sheets through
 * TXlsxBook and libxlsxwriter. All three read the matrix's Rows, Columns, Racs and Summary without
 * changing them. They show a row's status and role through the same rules as the results table, so
 * a run without a status reads "not calculated" in every format. PEC, ratio and year are written
 * only for cells whose verdict is pass or fail; other cells keep their verdict word, the status or
 * an empty field. AddRiskSheets fixes the sheet order, and both WriteXlsx overloads go through it.
 */
#include "TRiskExport.h"

#include "TCsvText.h"
#include "TResultExport.h"
#include "TXlsxBook.h"
#include "TwaWindows.h"

#include <QJsonArray>
#include <QJsonObject>

#include <xlsxwriter.h>
#include <algorithm>
#include <array>

namespace TRiskExport {

namespace {

using TResultExport::FullNumber;

QString Status(const TResultRow& aRow)
{
    // Going through TResultTable::Value turns an empty status into "not calculated", matching the
    // results table.
    return TResultTable::Value(aRow, TResultTable::colStatus).toString();
}

QString Role(const TResultRow& aRow)
{
    // Same rule as the table's role column: no substance name, no role.
    return aRow.Substance.isEmpty() ? QString() : aRow.Role();
}

// a run that is not "Available" shows its status, not its numbers
bool HasRatio(const TRiskCell& aCell)
{
    // Compute fills Pec and Ratio even for a run that is not calculated, so the verdict, not the
    // presence of numbers, decides what may be written.
    return aCell.Verdict == TRiskVerdict::Pass || aCell.Verdict == TRiskVerdict::Fail;
}

QJsonValue Number(bool aHas, double aValue)
{
    // Absent values become JSON null, never 0.
    return aHas ? QJsonValue(aValue) : QJsonValue();
}

QJsonObject RacJson(const TRac& aRac)
{
    return {{QStringLiteral("id"), aRac.ID},
            {QStringLiteral("substance"), aRac.Substance},
            {QStringLiteral("organism_group"), aRac.Group},
            {QStringLiteral("kind"), TRacKinds::Word(aRac.Kind)},
            {QStringLiteral("window_d"), aRac.WindowDays},
            {QStringLiteral("value"), aRac.Value},
            {QStringLiteral("unit"), aRac.Unit},
            {QStringLiteral("source"), aRac.Source}};
}

// {"route", "share", "masses_g": {route: g}}, null when the summary gives no routes
QJsonValue RoutesJson(const TPeakRoutes& aRoutes)
{
    if (!aRoutes.Has) return {};
    QJsonObject masses;
    // Every route index from 0 to kPeakRouteCount - 1 gets its mass, even a route that carried
    // none. The driving route and its share are null when Driving reports -1.
    for (int k = 0; k < kPeakRouteCount; ++k) masses.insert(TPeakRoutes::Name(k), aRoutes.Mass[static_cast<size_t>(k)]);
    const int driving = aRoutes.Driving();
    return QJsonObject{{QStringLiteral("route"), driving < 0 ? QJsonValue() : QJsonValue(TPeakRoutes::Name(driving))},
                       {QStringLiteral("share"), driving < 0 ? QJsonValue() : QJsonValue(aRoutes.Share())},
                       {QStringLiteral("masses_g"), masses}};
}

// [{"year", "water": {"max", "twa": {"1": ...}}, "sediment": {...}}]
QJsonArray AnnualJson(const QVector<TAnnualValues>& aYears)
{
    const auto quantity = [](const TAnnualQuantity& q) {
        QJsonObject twa;
        // Keys are window lengths in days as text. Every window of kTwaWindowDays appears, with
        // null where that year has no average, while max is always written.
        for (size_t w = 0; w < q.Twa.size(); ++w) twa.insert(QString::number(kTwaWindowDays[w]), Number(q.HasTwa[w], q.Twa[w]));
        return QJsonObject{{QStringLiteral("max"), q.Max}, {QStringLiteral("twa"), twa}};
    };
    QJsonArray years;
    for (const TAnnualValues& y : aYears)
        years.append(QJsonObject{{QStringLiteral("year"), y.Year}, {QStringLiteral("water"), quantity(y.Water)},
                                 {QStringLiteral("sediment"), quantity(y.Sediment)}});
    return years;
}

void Write(TXlsxBook& aBook, lxw_worksheet* aSheet, lxw_row_t aRow, int aColumn, const QString& aText, lxw_format* aFormat = nullptr)
{
    // An empty string writes nothing, leaving the cell blank rather than holding empty text. Every
    // libxlsxwriter result code goes through aBook.Check.
    if (!aText.isEmpty())
        aBook.Check(worksheet_write_string(aSheet, aRow, static_cast<lxw_col_t>(aColumn), aText.toUtf8().constData(), aFormat));
}

void Write(TXlsxBook& aBook, lxw_worksheet* aSheet, lxw_row_t aRow, int aColumn, double aValue, lxw_format* aFormat = nullptr)
{
    aBook.Check(worksheet_write_number(aSheet, aRow, static_cast<lxw_col_t>(aColumn), aValue, aFormat));
}

void Headers(TXlsxBook& aBook, lxw_worksheet* aSheet, const QStringList& aHeaders, const QList<double>& aWidths)
{
    for (int c = 0; c < aHeaders.size(); ++c) {
        // Headers sit on row 0 in the book's header format, and a column without a width in
        // aWidths gets 12.
        Write(aBook, aSheet, 0, c, aHeaders[c], aBook.Header());
        aBook.Check(worksheet_set_column(aSheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), aWidths.value(c, 12), nullptr));
    }
    // The tall header row and the frozen first row keep long captions visible while the rows
    // scroll.
    aBook.Check(worksheet_set_row(aSheet, 0, 45, nullptr));
    worksheet_freeze_panes(aSheet, 1, 0);
}

void RiskSheet(TXlsxBook& aBook, const TRiskMatrix& aMatrix)
{
    lxw_worksheet* sheet = aBook.AddSheet(aBook.SheetName(QStringLiteral("Risk")));
    QStringList headers{QStringLiteral("Run"),        QStringLiteral("Run name"),  QStringLiteral("Location"),
                        QStringLiteral("Water body"), QStringLiteral("Entry route"), QStringLiteral("Substance"),
                        QStringLiteral("Parent/metabolite"), QStringLiteral("Status")};
    // These widths line up with the eight fixed headers, and each RAC column adds one more entry,
    // so Headers never falls back to its default here.
    QList<double> widths{7, 28, 14, 14, 16, 14, 10, 12};
    for (const TRiskColumn& c : aMatrix.Columns) {
        headers << QStringLiteral("PEC/RAC %1").arg(c.Caption());
        widths << 14;
    }
    headers << QStringLiteral("Worst PEC/RAC") << QStringLiteral("Verdict") << QStringLiteral("Peak driven by (day before the global maximum)");
    widths << 12 << 12 << 26;
    Headers(aBook, sheet, headers, widths);
    // Must equal the number of fixed headers above: ratio column c is written at fixed + c.
    const int fixed = 8;
    lxw_row_t r = 1;
    for (const TRiskRow& row : aMatrix.Rows) {
        const TResultRow& result = row.Result;
        Write(aBook, sheet, r, 0, static_cast<double>(result.RunID));
        Write(aBook, sheet, r, 1, result.Caption);
        Write(aBook, sheet, r, 2, result.Location);
        Write(aBook, sheet, r, 3, result.WaterBody);
        Write(aBook, sheet, r, 4, result.EntryRoute);
        Write(aBook, sheet, r, 5, result.Substance);
        Write(aBook, sheet, r, 6, Role(result));
        Write(aBook, sheet, r, 7, Status(result));
        // row.Cells has one entry per matrix column, so cell c lands under the "PEC/RAC" header of
        // column c. A NoRac cell (a column of another substance's RACs) stays blank, and a
        // NotCalculated cell shows the run's status in the marked format.
        for (int c = 0; c < row.Cells.size(); ++c) {
            const TRiskCell& cell = row.Cells[c];
            switch (cell.Verdict) {
            case TRiskVerdict::Pass: Write(aBook, sheet, r, fixed + c, cell.Ratio, aBook.Pass()); break;
            case TRiskVerdict::Fail: Write(aBook, sheet, r, fixed + c, cell.Ratio, aBook.Fail()); break;
            case TRiskVerdict::NoValue: Write(aBook, sheet, r, fixed + c, QStringLiteral("n/a")); break;
            case TRiskVerdict::NotCalculated: Write(aBook, sheet, r, fixed + c, Status(result), aBook.NumberMarked()); break;
            case TRiskVerdict::NoRac: break;
            }
        }
        // The three trailing columns follow the ratio columns: with 3 RAC columns, Worst is at 11,
        // Verdict at 12 and the route text at 13.
        const int worst = fixed + static_cast<int>(aMatrix.Columns.size());
        // The worst ratio gets the marked format unless the row itself passes or fails, which sets
        // apart the number of a not-calculated run.
        if (row.HasWorst)
            Write(aBook, sheet, r, worst, row.Worst,
                  row.Verdict == TRiskVerdict::Pass   ? aBook.Pass()
                  : row.Verdict == TRiskVerdict::Fail ? aBook.Fail()
                                                      : aBook.NumberMarked());
        // TRiskVerdicts::Text gives the status for a not-calculated row and nothing for a row
        // without RACs, which Write then leaves empty.
        Write(aBook, sheet, r, worst + 1, TRiskVerdicts::Text(row.Verdict, result),
              row.Verdict == TRiskVerdict::Pass   ? aBook.Pass()
              : row.Verdict == TRiskVerdict::Fail ? aBook.Fail()
                                                  : nullptr);
        Write(aBook, sheet, r, worst + 2, result.Routes.Text());
        ++r;
    }
}

// Every year used of every run and substance: the values a temporal percentile is taken from,
// the maxima and the averages of the windows the RACs use.
void AnnualSheet(TXlsxBook& aBook, const TRiskMatrix& aMatrix)
{
    // Collects each distinct TWA window index the RAC columns use, separately per medium. A column
    // with WindowDays 0 uses the maximum, and a window TwaWindowIndex does not know is skipped.
    std::array<QVector<size_t>, 2> windows;  // water, sediment
    for (const TRiskColumn& c : aMatrix.Columns) {
        const int w = c.WindowDays > 0 ? TwaWindowIndex(c.WindowDays) : -1;
        QVector<size_t>& used = windows[c.Kind == TRacKind::Sediment ? 1 : 0];
        if (w >= 0 && !used.contains(static_cast<size_t>(w))) used.append(static_cast<size_t>(w));
    }
    // Sorting puts the windows in kTwaWindowDays order, whatever order the RACs came in.
    for (QVector<size_t>& used : windows) std::sort(used.begin(), used.end());
    lxw_worksheet* sheet = aBook.AddSheet(aBook.SheetName(QStringLiteral("Annual values")));
    // the run's name is on the Risk sheet: a string per year would make a dossier's workbook slow
    QStringList headers{QStringLiteral("Run"), QStringLiteral("Substance"), QStringLiteral("Year")};
    QList<double> widths{7, 14, 7};
    for (const bool water : {true, false}) {
        const QString unit = water ? QStringLiteral("µg/L") : QStringLiteral("µg/kg");
        const QString name = water ? QStringLiteral("Water") : QStringLiteral("Sediment");
        headers << QStringLiteral("%1 max. (%2)").arg(name, unit);
        // Per medium, the maximum comes first, then one TWA column per used window, matching the
        // value loop below.
        for (const size_t w : windows[water ? 0 : 1]) headers << QStringLiteral("%1 TWA %2 d (%3)").arg(name).arg(kTwaWindowDays[w]).arg(unit);
    }
    for (int c = 3; c < headers.size(); ++c) widths << 12;
    Headers(aBook, sheet, headers, widths);
    lxw_row_t r = 1;
    for (const TRiskRow& row : aMatrix.Rows) {
        const TResultRow& result = row.Result;
        // values of a run that is not "Available" are never shown as if they were
        if (result.Marked()) continue;
        // Writes one line per year used, so every run and substance adds as many rows as it has
        // years.
        for (const TAnnualValues& y : result.Years) {
            Write(aBook, sheet, r, 0, static_cast<double>(result.RunID));
            Write(aBook, sheet, r, 1, result.Substance);
            Write(aBook, sheet, r, 2, static_cast<double>(y.Year));
            int c = 3;
            for (const bool water : {true, false}) {
                const TAnnualQuantity& q = water ? y.Water : y.Sediment;
                // The maximum is always written. c then steps once per used window even where the
                // year lacks that average, which keeps every value under its own header.
                Write(aBook, sheet, r, c++, q.Max);
                for (const size_t w : windows[water ? 0 : 1]) {
                    if (q.HasTwa[w]) Write(aBook, sheet, r, c, q.Twa[w]);
                    ++c;
                }
            }
            ++r;
        }
    }
}

void SummarySheet(TXlsxBook& aBook, const TRiskMatrix& aMatrix)
{
    lxw_worksheet* sheet = aBook.AddSheet(aBook.SheetName(QStringLiteral("Risk summary")));
    Headers(aBook, sheet,
            {QStringLiteral("Substance"), QStringLiteral("RACs"), QStringLiteral("Runs"), QStringLiteral("Calculated"), QStringLiteral("Pass"),
             QStringLiteral("Fail or n/a"), QStringLiteral("PEC basis")},
            {16, 8, 8, 11, 8, 11, 36});
    lxw_row_t r = 1;
    for (const TRiskSummary& s : aMatrix.Summary) {
        Write(aBook, sheet, r, 0, s.Substance);
        Write(aBook, sheet, r, 1, static_cast<double>(s.Racs));
        Write(aBook, sheet, r, 2, static_cast<double>(s.Runs));
        Write(aBook, sheet, r, 3, static_cast<double>(s.Calculated));
        // Pass and "Fail or n/a" mean nothing without RACs and stay blank. The second is the count
        // of calculated rows that did not pass: 5 calculated and 3 passed give 2.
        if (s.Racs > 0) {
            Write(aBook, sheet, r, 4, static_cast<double>(s.Passed));
            Write(aBook, sheet, r, 5, static_cast<double>(s.Calculated - s.Passed));
        }
        // The same basis caption repeats on each substance's row, so every line reads on its own.
        Write(aBook, sheet, r, 6, aMatrix.Basis.Caption());
        ++r;
    }
}

void RacSheet(TXlsxBook& aBook, const TRiskMatrix& aMatrix)
{
    lxw_worksheet* sheet = aBook.AddSheet(aBook.SheetName(QStringLiteral("RACs")));
    Headers(aBook, sheet,
            {QStringLiteral("Substance"), QStringLiteral("Organism group"), QStringLiteral("Kind"), QStringLiteral("Window (d)"),
             QStringLiteral("RAC"), QStringLiteral("Unit"), QStringLiteral("Source")},
            {16, 24, 10, 10, 12, 8, 60});
    lxw_row_t r = 1;
    for (const TRac& rac : aMatrix.Racs) {
        Write(aBook, sheet, r, 0, rac.Substance);
        Write(aBook, sheet, r, 1, rac.Group);
        Write(aBook, sheet, r, 2, TRacKinds::Word(rac.Kind));
        // A RAC with WindowDays 0 uses the maximum and has no window, so that cell stays blank.
        if (rac.WindowDays > 0) Write(aBook, sheet, r, 3, static_cast<double>(rac.WindowDays));
        Write(aBook, sheet, r, 4, rac.Value);
        Write(aBook, sheet, r, 5, rac.Unit);
        Write(aBook, sheet, r, 6, rac.Source);
        ++r;
    }
}

}  // namespace

QByteArray Csv(const TRiskMatrix& aMatrix)
{
    // The header names the 19 fields that each line below must produce.
    QString text = QStringLiteral("run,caption,location,water_body,entry_route,status,substance,role,organism_group,kind,window_d,pec,rac,unit,"
                                  "ratio,verdict,year,driving_route,route_share\n");
    for (const TRiskRow& row : aMatrix.Rows) {
        const TResultRow& r = row.Result;
        // Role is left unquoted because it is only ever "parent", "metabolite" or empty; the other
        // texts go through CsvText.
        const QString front = QStringList{QString::number(r.RunID), CsvText(r.Caption),     CsvText(r.Location), CsvText(r.WaterBody),
                                          CsvText(r.EntryRoute),    CsvText(Status(r)), CsvText(r.Substance), Role(r)}
                                  .join(QLatin1Char(','));
        // Marked rows get no driving route. route carries two fields, the route name and its
        // share, so its absence is written as "," to keep both fields empty.
        const int driving = r.Marked() ? -1 : r.Routes.Driving();
        const QString route = driving < 0 ? QString() : TPeakRoutes::Name(driving) + QLatin1Char(',') + FullNumber(r.Routes.Share());
        if (row.Verdict == TRiskVerdict::NoRac) {
            // A row with no applicable RAC still gets one line. Eight commas leave organism_group
            // through ratio empty, then come the verdict "no RAC", an empty year and the two route
            // fields, 19 fields in all.
            text += front + QStringLiteral(",,,,,,,,no RAC,,") + (driving < 0 ? QStringLiteral(",") : route) + QLatin1Char('\n');
            continue;
        }
        // Cells of columns holding other substances' RACs are NoRac and skipped, so each line is
        // one RAC of this substance.
        for (const TRiskCell& cell : row.Cells) {
            if (cell.Verdict == TRiskVerdict::NoRac) continue;
            const TRac& rac = aMatrix.Racs[cell.Rac];
            const bool has = HasRatio(cell);
            // The RAC value and unit are written even when there is no PEC. The year appears only
            // for a pass or fail cell with a year above 0, which Pec never sets under a global
            // basis.
            text += front + QLatin1Char(',') +
                    QStringList{CsvText(rac.Group),
                                TRacKinds::Word(rac.Kind),
                                rac.WindowDays > 0 ? QString::number(rac.WindowDays) : QString(),
                                has ? FullNumber(cell.Pec) : QString(),
                                FullNumber(rac.Value),
                                CsvText(rac.Unit),
                                has ? FullNumber(cell.Ratio) : QString(),
                                TRiskVerdicts::Word(cell.Verdict),
                                has && cell.Year > 0 ? QString::number(cell.Year) : QString(),
                                driving < 0 ? QStringLiteral(",") : route}
                        .join(QLatin1Char(',')) +
                    QLatin1Char('\n');
        }
    }
    return text.toUtf8();
}

QJsonDocument Json(int aProjectID, const QString& aProjectCaption, const TRiskMatrix& aMatrix)
{
    QJsonArray racs;
    for (const TRac& rac : aMatrix.Racs) racs.append(RacJson(rac));
    // QHash keeps no order, so order records each run id at its first row, and runs are listed in
    // matrix order.
    QList<int> order;
    QHash<int, QJsonObject> runs;
    QHash<int, QJsonArray> substances;
    for (const TRiskRow& row : aMatrix.Rows) {
        const TResultRow& r = row.Result;
        if (!runs.contains(r.RunID)) {
            order << r.RunID;
            runs.insert(r.RunID, QJsonObject{{QStringLiteral("id"), r.RunID},
                                             {QStringLiteral("caption"), r.Caption},
                                             {QStringLiteral("location"), r.Location},
                                             {QStringLiteral("water_body"), r.WaterBody},
                                             {QStringLiteral("entry_route"), r.EntryRoute},
                                             {QStringLiteral("status"), Status(r)}});
        }
        // A row without a substance name contributes its run but no substance entry, so such a run
        // ends with an empty substances array.
        if (r.Substance.isEmpty()) continue;
        QJsonArray cells;
        for (const TRiskCell& cell : row.Cells) {
            if (cell.Verdict == TRiskVerdict::NoRac) continue;
            const bool has = HasRatio(cell);
            QJsonObject c{{QStringLiteral("rac"), aMatrix.Racs[cell.Rac].ID},
                          {QStringLiteral("pec"), Number(has, cell.Pec)},
                          {QStringLiteral("ratio"), Number(has, cell.Ratio)},
                          {QStringLiteral("verdict"), TRiskVerdicts::Word(cell.Verdict)}};
            // The year key exists only under a percentile basis, and it is null when the cell has
            // no ratio.
            if (!aMatrix.Basis.Global()) c.insert(QStringLiteral("year"), has ? QJsonValue(cell.Year) : QJsonValue());
            cells.append(c);
        }
        // For a marked run, the worst ratio, driving route and annual values are withheld as null
        // or empty, like its cells.
        substances[r.RunID].append(QJsonObject{{QStringLiteral("name"), r.Substance},
                                               {QStringLiteral("role"), r.Role()},
                                               {QStringLiteral("worst_ratio"), Number(row.HasWorst && !r.Marked(), row.Worst)},
                                               {QStringLiteral("verdict"), TRiskVerdicts::Word(row.Verdict)},
                                               {QStringLiteral("cells"), cells},
                                               {QStringLiteral("driving_route"), r.Marked() ? QJsonValue() : RoutesJson(r.Routes)},
                                               {QStringLiteral("annual"), r.Marked() ? QJsonArray() : AnnualJson(r.Years)}});
    }
    QJsonArray list;
    for (const int id : order) {
        QJsonObject run = runs.value(id);
        run.insert(QStringLiteral("substances"), substances.value(id));
        list.append(run);
    }
    QJsonArray summary;
    for (const TRiskSummary& s : aMatrix.Summary)
        summary.append(QJsonObject{{QStringLiteral("substance"), s.Substance},
                                   {QStringLiteral("racs"), s.Racs},
                                   {QStringLiteral("runs"), s.Runs},
                                   {QStringLiteral("calculated"), s.Calculated},
                                   {QStringLiteral("passed"), s.Passed}});
    // basis is "maximum" for a global basis, with percentile null; failed is true when any cell
    // fails.
    return QJsonDocument(QJsonObject{
        {QStringLiteral("project"), QJsonObject{{QStringLiteral("id"), aProjectID}, {QStringLiteral("caption"), aProjectCaption}}},
        {QStringLiteral("basis"), aMatrix.Basis.Global() ? QStringLiteral("maximum") : QStringLiteral("percentile")},
        {QStringLiteral("percentile"), aMatrix.Basis.Global() ? QJsonValue() : QJsonValue(aMatrix.Basis.Percentile)},
        {QStringLiteral("failed"), aMatrix.AnyFailure()},
        {QStringLiteral("racs"), racs},
        {QStringLiteral("runs"), list},
        {QStringLiteral("summary"), summary}});
}

void AddRiskSheets(TXlsxBook& aBook, const TRiskMatrix& aMatrix)
{
    // The sheets appear in the workbook in this order.
    RiskSheet(aBook, aMatrix);
    SummarySheet(aBook, aMatrix);
    RacSheet(aBook, aMatrix);
    AnnualSheet(aBook, aMatrix);
}

void WriteXlsx(const TRiskMatrix& aMatrix, const QString& aPath)
{
    // The callback adds the risk sheets to the book that TXlsxBook::Write creates at aPath.
    TXlsxBook::Write(aPath, [&aMatrix](TXlsxBook& aBook) { AddRiskSheets(aBook, aMatrix); });
}

void WriteXlsx(const QVector<TResultRow>& aRows, const TRiskMatrix& aMatrix, const QString& aPath)
{
    TXlsxBook::Write(aPath, [&](TXlsxBook& aBook) {
        // The results sheets come first, then the risk sheets, in one workbook.
        TResultExport::AddResultSheets(aBook, aRows);
        AddRiskSheets(aBook, aMatrix);
    });
}

}  // namespace TRiskExport
