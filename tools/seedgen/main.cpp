#include "TSeedData.h"
#include "TSeedScript.h"

#include <QCoreApplication>
#include <QHash>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

// kavelo_seedgen [-D NAME=VALUE]... <schema-folder> <data-folder>... <output.sql>:
// checks the data of one or more folders (the reference data, then for example
// the example project) against the table descriptions and writes one INSERT
// script. "${NAME}" in a data file is replaced by the value given with -D.
// Every problem is listed with its file, line and column; then nothing is written.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    QHash<QString, QString> defines;
    for (qsizetype i = 1; i + 1 < args.size() && args[i] == QLatin1String("-D");) {
        const QString define = args[i + 1];
        const qsizetype eq = define.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            std::fprintf(stderr, "kavelo_seedgen: -D needs NAME=VALUE, not \"%s\"\n", qPrintable(define));
            return 2;
        }
        defines.insert(define.left(eq), define.mid(eq + 1));
        args.remove(i, 2);
    }
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: kavelo_seedgen [-D NAME=VALUE]... <schema-folder> <data-folder>... <output.sql>\n");
        return 2;
    }
    try {
        const TSchema schema = TSchema::ReadFolder(args[1]);
        TSeedData data(schema);
        data.ReadFolders(args.mid(2, args.size() - 3), defines);
        if (data.HasErrors()) {
            for (const TSeedError& e : data.Errors()) std::fprintf(stderr, "%s\n", qPrintable(e.Text()));
            std::fprintf(stderr, "kavelo_seedgen: %lld problem(s) in the data files; no script written\n",
                         static_cast<long long>(data.Errors().size()));
            return 1;
        }
        const QByteArray script = TSeedScript(data).Script().toUtf8();
        QSaveFile out(args.last());
        if (!out.open(QIODevice::WriteOnly) || out.write(script) != script.size() || !out.commit()) {
            std::fprintf(stderr, "kavelo_seedgen: cannot write %s: %s\n", qPrintable(args.last()), qPrintable(out.errorString()));
            return 1;
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "kavelo_seedgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
