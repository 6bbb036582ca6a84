#pragma once

#include <QString>
#include <QVector>

// The reference rows of one table in the format of schema/data (a header line of column names,
// then one comma-separated row per line; "#" lines are comments).
struct TSeedRows {
    QString Table;
    QString Csv;
};

// The tables whose rows come with the database and that a newer program added: the completion
// fills them when it creates them, masters first.
const QVector<TSeedRows>& CompletionSeedRows();
