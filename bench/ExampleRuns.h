#pragma once

// The example database with its six runs copied until there are aRuns, for the
// benchmarks that need a big real project.
#include "Exceptions.h"
#include "TMakeDb.h"

#include <QFile>
#include <QString>
#include <QStringList>

inline QStringList RunColumns()
{
    QFile f(QStringLiteral(KAVELO_SCHEMA_TABLES "/RUNS.table"));
    if (!f.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("no RUNS.table"));
    QStringList columns;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.size() >= 2 && words[0] == QStringLiteral("column")) columns << words[1];
    }
    return columns;
}

// The statements of that database; its projects lie under aProjectsDir.
inline QStringList ExampleRunsStatements(const QString& aProjectsDir, int aRuns)
{
    QStringList statements =
        TemplateStatements({}, {}, {QStringLiteral(KAVELO_EXAMPLE_DIR)}, {{QStringLiteral("PROJECTSDIR"), aProjectsDir}});
    statements << QStringLiteral("UPDATE PROJECTS SET PATH='%1'").arg(aProjectsDir + QStringLiteral("/Example"));
    const QStringList columns = RunColumns();
    for (int id = 7; id <= aRuns; ++id) {
        QStringList values = columns;
        values[columns.indexOf(QStringLiteral("RUNID"))] = QString::number(id);
        values[columns.indexOf(QStringLiteral("CAPTION"))] = QStringLiteral("'copy %1'").arg(id);
        statements << QStringLiteral("INSERT INTO RUNS (%1) SELECT %2 FROM RUNS WHERE RUNID=%3")
                          .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')))
                          .arg((id - 1) % 6 + 1);
    }
    return statements;
}
