/*
 * Turns result rows into comma-separated text, JSON, workbook sheets and tab-separated text. CSV
 * and JSON read each row's water and sediment maxima, while the sheets and the tab text read
 * TResultTable's columns. FullNumber and IsoMinute supply the number and date text the formats
 * share. A value is written only when the row has values and its own flag says the value exists. A
 * workbook is built as WriteXlsx → TXlsxBook::Write → AddResultSheets → ResultSheet, once per
 * sheet.
 */
#include "TResultExport.h"

#include "TCsvText.h"
#include "TXlsxBook.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <xlsxwriter.h>
#include <algorithm>
#include <charconv>

namespace TResultExport {

namespace {


void AppendQuantity(QStringList& aFields, const TResultRow& aRow, const TQuantityMaxima& q)
{
    const bool has = aRow.HasValues && q.HasMax;
    // A maximum of 0 gets no date, so its date field stays empty.
    aFields << (has ? FullNumber(q.Max) : QString()) << (has && q.Max != 0 ? IsoMinute(q.MaxDate) : QString());
    // One field per window in kTwaWindowDays order, matching the names CsvHeader gives.
    for (int w = 0; w < kTwaWindowCount; ++w)
        aFields << (aRow.HasValues && q.HasTwa[static_cast<size_t>(w)] ? FullNumber(q.Twa[static_cast<size_t>(w)]) : QString());
}

QJsonValue QuantityJson(const TResultRow& aRow, const TQuantityMaxima& q)
{
    const bool has = aRow.HasValues && q.HasMax;
    QJsonObject twa;
    for (int w = 0; w < kTwaWindowCount; ++w) {
        const auto i = static_cast<size_t>(w);
        // Keys are window lengths as text, for example "7". A missing average becomes null, never
        // 0.
        twa.insert(QString::number(kTwaWindowDays[i]), aRow.HasValues && q.HasTwa[i] ? QJsonValue(q.Twa[i]) : QJsonValue());
    }
    return QJsonObject{{QStringLiteral("max"), has ? QJsonValue(q.Max) : QJsonValue()},
                       {QStringLiteral("max_date"), has && q.Max != 0 ? QJsonValue(IsoMinute(q.MaxDate)) : QJsonValue()},
                       {QStringLiteral("twa"), twa}};
}

void ResultSheet(TXlsxBook& aBook, const QString& aName, const QVector<const TResultRow*>& aRows)
{
    lxw_worksheet* sheet = aBook.AddSheet(aName);
    const QVector<TResultColumn>& columns = TResultTable::Columns();
    for (int c = 0; c < columns.size(); ++c) {
        // Each libxlsxwriter call's status goes through Check.
        aBook.Check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), columns[c].Caption.toUtf8().constData(), aBook.Header()));
        double width = 10;
        switch (columns[c].Kind) {
        case TResultKind::Integer: width = 7; break;
        case TResultKind::Number: width = 12; break;
        case TResultKind::DateTime: width = 17; break;
        case TResultKind::Text: {
            // Half the caption length is the starting width, since the header row is tall.
            // Example: a longest value of 20 characters gives a width of 22, and the result is
            // kept between 8 and 60.
            qsizetype longest = columns[c].Caption.size() / 2;
            for (const TResultRow* row : aRows) longest = std::max(longest, TResultTable::Value(*row, c).toString().size());
            width = std::clamp(static_cast<double>(longest) + 2, 8.0, 60.0);
            break;
        }
        }
        aBook.Check(worksheet_set_column(sheet, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width, nullptr));
    }
    // Header row height is 45 points.
    aBook.Check(worksheet_set_row(sheet, 0, 45, nullptr));
    // Freezes row 0 so the header stays visible when scrolling.
    worksheet_freeze_panes(sheet, 1, 0);
    lxw_row_t r = 1;
    for (const TResultRow* row : aRows) {
        for (int c = 0; c < columns.size(); ++c) {
            const QVariant value = TResultTable::Value(*row, c);
            // A null value leaves its cell empty rather than writing 0.
            if (value.isNull()) continue;
            const auto col = static_cast<lxw_col_t>(c);
            switch (columns[c].Kind) {
            case TResultKind::Integer: aBook.Check(worksheet_write_number(sheet, r, col, value.toInt(), nullptr)); break;
            case TResultKind::Number:
                // Marked rows take the book's marked formats for numbers and, below, for dates.
                aBook.Check(worksheet_write_number(sheet, r, col, value.toDouble(), row->Marked() ? aBook.NumberMarked() : aBook.Number()));
                break;
            case TResultKind::Text:
                if (!value.toString().isEmpty())
                    aBook.Check(worksheet_write_string(sheet, r, col, value.toString().toUtf8().constData(), nullptr));
                break;
            case TResultKind::DateTime: {
                const QDateTime t = value.toDateTime();
                // Seconds are set to 0, so cells hold minute precision, as IsoMinute does.
                lxw_datetime d{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(), 0.0};
                aBook.Check(worksheet_write_datetime(sheet, r, col, &d, row->Marked() ? aBook.DateMarked() : aBook.Date()));
                break;
            }
            }
        }
        ++r;
    }
}

}  // namespace

QString IsoMinute(const QDateTime& aValue)
{
    return aValue.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm"));
}

QString FullNumber(double aValue)
{
    char buffer[32];
    // to_chars without a format writes the shortest text that reads back as the same double. 32
    // characters hold any double in that form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, aValue);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QStringList CsvHeader()
{
    QStringList header{QStringLiteral("run"), QStringLiteral("caption"), QStringLiteral("status"), QStringLiteral("substance"),
                       QStringLiteral("role")};
    for (const char* quantity : {"water", "sediment"}) {
        header << QStringLiteral("%1_max").arg(QLatin1String(quantity)) << QStringLiteral("%1_max_date").arg(QLatin1String(quantity));
        for (const int days : kTwaWindowDays) header << QStringLiteral("%1_twa_%2").arg(QLatin1String(quantity)).arg(days);
    }
    return header;
}

QByteArray Csv(const QVector<TResultRow>& aRows)
{
    QString text = CsvHeader().join(QLatin1Char(',')) + QLatin1Char('\n');
    for (const TResultRow& row : aRows) {
        // Caption, status and substance go through CsvText. The run id is a plain number, and a
        // row without a substance gets an empty role.
        QStringList fields{QString::number(row.RunID), CsvText(row.Caption), CsvText(TResultTable::Value(row, TResultTable::colStatus).toString()),
                           CsvText(row.Substance),
                           row.Substance.isEmpty() ? QString() : row.Role()};
        AppendQuantity(fields, row, row.Water);
        AppendQuantity(fields, row, row.Sediment);
        text += fields.join(QLatin1Char(',')) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QJsonDocument Json(int aProjectID, const QString& aProjectCaption, const QVector<TResultRow>& aRows)
{
    // a run's substances together under the run, runs in the order they first come
    QList<int> order;
    QHash<int, QJsonObject> runs;
    QHash<int, QJsonArray> substances;
    for (const TResultRow& row : aRows) {
        if (!runs.contains(row.RunID)) {
            order << row.RunID;
            runs.insert(row.RunID, QJsonObject{{QStringLiteral("id"), row.RunID},
                                               {QStringLiteral("caption"), row.Caption},
                                               {QStringLiteral("status"), TResultTable::Value(row, TResultTable::colStatus).toString()}});
            substances.insert(row.RunID, QJsonArray());
        }
        // A run with no substance rows still appears, with an empty substances array.
        if (row.Substance.isEmpty()) continue;
        substances[row.RunID].append(QJsonObject{{QStringLiteral("name"), row.Substance},
                                                 {QStringLiteral("role"), row.Role()},
                                                 {QStringLiteral("water"), QuantityJson(row, row.Water)},
                                                 {QStringLiteral("sediment"), QuantityJson(row, row.Sediment)}});
    }
    QJsonArray list;
    for (const int id : order) {
        QJsonObject run = runs.value(id);
        run.insert(QStringLiteral("substances"), substances.value(id));
        list.append(run);
    }
    return QJsonDocument(QJsonObject{
        {QStringLiteral("project"), QJsonObject{{QStringLiteral("id"), aProjectID}, {QStringLiteral("caption"), aProjectCaption}}},
        {QStringLiteral("runs"), list}});
}

void AddResultSheets(TXlsxBook& aBook, const QVector<TResultRow>& aRows)
{
    QVector<const TResultRow*> all;
    QStringList substances;
    QHash<QString, QVector<const TResultRow*>> bySubstance;
    for (const TResultRow& row : aRows) {
        // The pointers refer into aRows, which has to outlive the sheets written below.
        all << &row;
        if (row.Substance.isEmpty()) continue;
        // Substances get their sheets in the order they first appear.
        if (!bySubstance.contains(row.Substance)) substances << row.Substance;
        bySubstance[row.Substance] << &row;
    }
    ResultSheet(aBook, aBook.SheetName(QStringLiteral("All runs")), all);
    for (const QString& s : substances) ResultSheet(aBook, aBook.SheetName(s), bySubstance.value(s));
}

void WriteXlsx(const QVector<TResultRow>& aRows, const QString& aPath)
{
    TXlsxBook::Write(aPath, [&aRows](TXlsxBook& aBook) { AddResultSheets(aBook, aRows); });
}

QString TabSeparated(const QVector<TResultRow>& aRows, const QList<int>& aColumns)
{
    const QVector<TResultColumn>& columns = TResultTable::Columns();
    QStringList lines;
    QStringList header;
    // aColumns indexes TResultTable::Columns and sets both the column order and the header.
    for (const int c : aColumns) header << columns[c].Caption;
    lines << header.join(QLatin1Char('\t'));
    for (const TResultRow& row : aRows) {
        QStringList cells;
        for (const int c : aColumns) {
            const QVariant value = TResultTable::Value(row, c);
            QString text;
            if (!value.isNull()) {
                switch (columns[c].Kind) {
                case TResultKind::Number: text = FullNumber(value.toDouble()); break;
                // Dates here have a space between date and time, not IsoMinute's 'T'.
                case TResultKind::DateTime: text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")); break;
                default: text = value.toString(); break;
                }
            }
            // Tabs and line breaks inside a value become spaces, so each cell keeps its column and
            // row.
            text.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            cells << text;
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    // The text ends in a newline after the last row.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace TResultExport
