#pragma once

#include "TResultTable.h"
#include "TXlsxBook.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

// The table of results as files: comma-separated text, JSON and a workbook. Values keep
// every digit the model wrote; a value that does not exist stays empty (null in JSON),
// never 0.
namespace TResultExport {

// "1982-05-01T09:00"
QString IsoMinute(const QDateTime& aValue);
// The shortest text that reads back as the same double.
QString FullNumber(double aValue);

// The header of the comma-separated file: run, caption, status, substance, role, then water_max,
// water_max_date, water_twa_1 ... water_twa_100 and the same for sediment.
QStringList CsvHeader();
// UTF-8 with a header row, one row per run and substance, lines ending in LF.
QByteArray Csv(const QVector<TResultRow>& aRows);
// {"project": {"id", "caption"}, "runs": [{"id", "caption", "status", "substances": [{"name",
// "role", "water": {"max", "max_date", "twa": {"1": ..., "100": ...}}, "sediment": ...}]}]}
QJsonDocument Json(int aProjectID, const QString& aProjectCaption, const QVector<TResultRow>& aRows);
// A sheet with every row, then one sheet per substance; numbers as numbers, dates as dates,
// the header row frozen. Raises EInOutError when the file cannot be written.
void WriteXlsx(const QVector<TResultRow>& aRows, const QString& aPath);
// The same sheets added to a workbook being written.
void AddResultSheets(TXlsxBook& aBook, const QVector<TResultRow>& aRows);

// The rows as tab-separated text with a header line (for the clipboard); values in full.
QString TabSeparated(const QVector<TResultRow>& aRows, const QList<int>& aColumns);

}  // namespace TResultExport
