#pragma once

#include "TMitigationKind.h"

#include <QString>
#include <QStringList>
#include <QVector>

class TDACDatabase;

// One factor of a mitigation table (a MITIGATIONFACTORS row).
struct TMitigationRow {
    QString CropGroup;  // drift tables only
    double Setting = 0;  // distance (m), class (%) or width (m)
    double Factor = 0;   // deposition (%), drift reduction (%) or run-off reduction (%)
    double Eroded = 0;   // strips: reduction of the eroded substance (%)
};

// A mitigation table with its factors (MITIGATIONTABLES and its MITIGATIONFACTORS).
struct TMitigationTable {
    qint64 ID = 0;
    TMitigationKind Kind = TMitigationKind::Drift;
    QString Caption;
    QString Version;
    QString Source;
    bool Locked = false;
    QVector<TMitigationRow> Rows;

    // "Basic drift values, version 2001"
    QString Title() const;
    // The row of that setting (and crop group, for drift); raises naming the table and what it holds.
    const TMitigationRow& Find(double aSetting, const QString& aCropGroup = QString()) const;
    // The settings the table has (for a crop group, for drift), ascending.
    QVector<double> Settings(const QString& aCropGroup = QString()) const;
};

// Every mitigation table of the database, read in two queries.
class TMitigationCatalogue {
public:
    static TMitigationCatalogue Load(TDACDatabase& aDatabase);
    // Null when there is no such table.
    const TMitigationTable* Table(qint64 aID) const;
    // The table of that kind a new mitigation takes: the first shipped (locked) one, else the first.
    // Raises when the database has none of that kind.
    const TMitigationTable& Default(TMitigationKind aKind) const;
    const QVector<TMitigationTable>& Tables() const { return FTables; }

private:
    QVector<TMitigationTable> FTables;
};

// A run's mitigation with each factor resolved from its table.
struct TRunMitigation {
    struct TPart {
        bool Set = false;
        double Setting = 0;
        TMitigationRow Row;
        QString Table;  // the table's title
        QString Source;
    };
    QString CropGroup;
    TPart Buffer;  // Row.Factor: the deposition (%) at the buffer's distance
    TPart Nozzle;  // Row.Factor: the drift reduction (%)
    TPart Strip;   // Row.Factor / Row.Eroded: the reductions (%) of run-off and erosion

    bool Any() const { return Buffer.Set || Nozzle.Set || Strip.Set; }
    // The drift of an application (% of the rate): the table's deposition at the buffer, else the
    // typed percentage, times 1 - the nozzle class.
    double DriftPercent(double aTyped) const;
    // The fractions the model's keywords FraRedRnf and FraRedErs carry.
    double RunoffReduction() const { return Strip.Set ? Strip.Row.Factor / 100.0 : 0.0; }
    double ErodedReduction() const { return Strip.Set ? Strip.Row.Eroded / 100.0 : 0.0; }
    // One row per measure: what it is, its factor, the table and version and the table's source.
    struct TRow {
        QString Measure;  // "Buffer 10 m"
        QString Factor;   // "drift deposition 0.29 % for Field crops"
        QString Table;    // "Basic drift values, version 2001"
        QString Source;
    };
    QVector<TRow> Rows() const;
    // One line per row: "Buffer 10 m: drift deposition 0.29 % for Field crops (Basic drift values, version 2001)".
    QStringList Lines() const;

    // The mitigation of a run; none when it has no RUNMITIGATION row or every part is null. Raises,
    // naming the run, for a table that is gone or lacks the setting.
    static TRunMitigation OfRun(TDACDatabase& aDatabase, qint64 aRunID);
    static TRunMitigation Resolve(const TMitigationCatalogue& aCatalogue, const QString& aCropGroup, double aBuffer, qint64 aDriftTable,
                                  double aNozzle, qint64 aNozzleTable, double aStrip, qint64 aStripTable);
};

namespace TMitigationText {
// A setting as the user typed it: "10", "7.5".
QString Number(double aValue);
}  // namespace TMitigationText
