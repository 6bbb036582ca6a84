#pragma once

#include <QList>
#include <QString>

class TDACDatabase;

// A database of its own for one project: a copy of the template database (every table, the reference
// rows, the version and the identifier counters, made from the schema when the program was built)
// that also holds the project, the chosen runs with the rows that belong to them, and every row they
// refer to, directly or through other rows, as the open database has them. It opens like any database.
namespace TProjectDatabase {

// Writes aTarget, which must not exist, from aTemplate and the rows of aSource. Raises EInOutError
// when the template cannot be copied; a database error as it comes.
void Write(TDACDatabase& aSource, int aProjectID, const QList<int>& aRunIDs, const QString& aTemplate, const QString& aTarget);

}  // namespace TProjectDatabase
