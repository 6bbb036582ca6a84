#pragma once

#include <QString>

// How a user knows the values the input file is made of: what a stored column
// is called and where the windows show it, so a refusal of the writer can be
// told in the user's words rather than by its column name.
namespace TInputFieldNames {

struct TField {
    // "the hydrology time step"; empty for a column not in the list.
    QString What;
    // "tab Simulation Control, Hydrology time step (s):" for a run's own column;
    // for the other tables the editor's caption, which the writer places
    // under the row it read ("water layer D1 ditch, ...").
    QString Where;
    // The table whose row holds it ("RUNS", "WATERLAYER", ...).
    QString Table;
    // A check box: "is not set" rather than "is empty".
    bool Flag = false;
};

// aColumn as the writer names it: "RUNS.TIMESTEPHYDROLOGY".
TField Field(const QString& aColumn);

}  // namespace TInputFieldNames
