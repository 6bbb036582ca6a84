#include "TDdlWriter.h"
#include "TSchema.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

// kavelo_schemagen <schema-folder> <output.sql>: checks the table descriptions and
// writes the database's DDL script. Errors name the file, the line and the problem.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: kavelo_schemagen <schema-folder> <output.sql>\n");
        return 2;
    }
    try {
        const TSchema schema = TSchema::ReadFolder(args[1]);
        const QByteArray script = TDdlWriter(schema).Script().toUtf8();
        // Written whole or not at all, so a failed run leaves no half script behind.
        QSaveFile out(args[2]);
        if (!out.open(QIODevice::WriteOnly) || out.write(script) != script.size() || !out.commit()) {
            std::fprintf(stderr, "kavelo_schemagen: cannot write %s: %s\n", qPrintable(args[2]), qPrintable(out.errorString()));
            return 1;
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "kavelo_schemagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
