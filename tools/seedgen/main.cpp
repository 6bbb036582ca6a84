#include "TSeedData.h"
#include "TSeedScript.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

// kavelo_seedgen <schema-folder> <data-folder> <output.sql>: checks the reference
// data against the table descriptions and writes the INSERT script. Every problem
// is listed with its file, line and column; then nothing is written.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: kavelo_seedgen <schema-folder> <data-folder> <output.sql>\n");
        return 2;
    }
    try {
        const TSchema schema = TSchema::ReadFolder(args[1]);
        TSeedData data(schema);
        data.ReadFolder(args[2]);
        if (data.HasErrors()) {
            for (const TSeedError& e : data.Errors()) std::fprintf(stderr, "%s\n", qPrintable(e.Text()));
            std::fprintf(stderr, "kavelo_seedgen: %lld problem(s) in the data files; no script written\n",
                         static_cast<long long>(data.Errors().size()));
            return 1;
        }
        const QByteArray script = TSeedScript(data).Script().toUtf8();
        QSaveFile out(args[3]);
        if (!out.open(QIODevice::WriteOnly) || out.write(script) != script.size() || !out.commit()) {
            std::fprintf(stderr, "kavelo_seedgen: cannot write %s: %s\n", qPrintable(args[3]), qPrintable(out.errorString()));
            return 1;
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "kavelo_seedgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
