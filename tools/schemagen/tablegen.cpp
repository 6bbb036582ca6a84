/*
 * Reads the schema folder into a TSchema and writes every generated file into the output folder.
 * The class files come from TClassWriter and the database statements source comes from TDdlWriter
 * under the name KaveloSchema.gen.cpp. Each file is written through QSaveFile, so it is replaced
 * whole or not at all. A file whose bytes already match is skipped, so its timestamp stays the
 * same.
 */
#include "TClassWriter.h"
#include "TDdlWriter.h"
#include "TSchema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

// kavelo_tablegen <schema-folder> <output-folder>: writes the table classes.
// A file whose text did not change is left alone, so its users are not rebuilt.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: kavelo_tablegen <schema-folder> <output-folder>\n");
        return 2;
    }
    try {
        const TSchema schema = TSchema::ReadFolder(args[1]);
        // Files maps each output file name to its text. The insert below sends the statements
        // source through the same compare-and-write loop, and it would replace a class file that
        // had the same name.
        QMap<QString, QString> files = TClassWriter(schema).Files();
        files.insert(QStringLiteral("KaveloSchema.gen.cpp"), TDdlWriter(schema).StatementsSource());
        QDir out(args[2]);
        if (!out.mkpath(QStringLiteral("."))) {
            std::fprintf(stderr, "kavelo_tablegen: cannot create %s\n", qPrintable(args[2]));
            return 1;
        }
        for (auto it = files.begin(); it != files.end(); ++it) {
            const QString path = out.filePath(it.key());
            const QByteArray text = it.value().toUtf8();
            QFile old(path);
            // A file that cannot be opened, such as one not written yet, goes on to be written.
            // Only an exact byte match skips it.
            if (old.open(QIODevice::ReadOnly) && old.readAll() == text) continue;
            old.close();
            QSaveFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size() || !f.commit()) {
                std::fprintf(stderr, "kavelo_tablegen: cannot write %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
                return 1;
            }
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "kavelo_tablegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
