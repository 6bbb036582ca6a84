#pragma once

#include "TRiskMatrix.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

class TXlsxBook;

// The matrix as files. Ratios keep every digit; a value that does not exist stays empty (null
// in JSON), never 0.
namespace TRiskExport {

// UTF-8, LF: one line per run, substance and RAC (a run or substance without RACs: one line
// without them): run, caption, location, water_body, entry_route, status, substance, role,
// organism_group, kind, window_d, pec, rac, unit, ratio, verdict, year (of a temporal
// percentile), driving_route, route_share.
QByteArray Csv(const TRiskMatrix& aMatrix);
// {"project", "basis", "percentile", "failed", "racs": [...], "runs": [{..., "substances": [{"name",
// "role", "worst_ratio", "verdict", "cells": [{"rac", "pec", "ratio", "verdict", "year"}],
// "driving_route", "annual"}]}], "summary": [...]}
QJsonDocument Json(int aProjectID, const QString& aProjectCaption, const TRiskMatrix& aMatrix);
// Adds the sheets "Risk" (ratios filled green or red, other runs' status in grey), "Risk summary"
// "RACs" (the values with their sources) and "Annual values" (every year used).
void AddRiskSheets(TXlsxBook& aBook, const TRiskMatrix& aMatrix);
// A workbook of those sheets alone. Raises EInOutError when the file cannot be written.
void WriteXlsx(const TRiskMatrix& aMatrix, const QString& aPath);
// The results table's sheets followed by the risk sheets.
void WriteXlsx(const QVector<TResultRow>& aRows, const TRiskMatrix& aMatrix, const QString& aPath);

}  // namespace TRiskExport
