// kavelo_makedb: builds a template database file from schema/.
#include "TMakeDb.h"

#include "Exceptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

// Exit codes are 2 when there is not exactly one positional argument, 1 when building raises an
// Exception, and 0 on success.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Builds a template database: every table of schema/tables and the reference rows of schema/data,\n"
        "with the database version and the identifier counters."));
    parser.addHelpOption();
    const QCommandLineOption schema(QStringLiteral("schema"), QStringLiteral("Folder of the *.table files."), QStringLiteral("folder"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Folder of the reference *.csv files."), QStringLiteral("folder"));
    const QCommandLineOption clientDir(QStringLiteral("client-dir"), QStringLiteral("Embedded engine root folder."), QStringLiteral("folder"));
    const QCommandLineOption noSync(QStringLiteral("no-forced-writes"), QStringLiteral("Skip disk syncs (throw-away databases only)."));
    parser.addOptions({schema, data, clientDir, noSync});
    parser.addPositionalArgument(QStringLiteral("database"), QStringLiteral("The database file to create; it must not exist."));
    // QCommandLineParser::process prints the help and ends the program for --help, and does the
    // same with an error message for unknown options.
    parser.process(app);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1) {
        err << "kavelo_makedb: give exactly one database file (see --help)" << Qt::endl;
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        TMakeDbOptions options;
        // Options that are not given stay empty, so MakeTemplateDatabase falls back to its
        // defaults; user name and password are never set here.
        options.SchemaDir = parser.value(schema);
        options.DataDir = parser.value(data);
        options.ClientDir = parser.value(clientDir);
        options.ForcedWrites = !parser.isSet(noSync);
        MakeTemplateDatabase(args[0], options);
        // The elapsed time covers reading the folders, building the statements and creating the
        // database.
        QTextStream(stdout) << "Created " << QFileInfo(args[0]).absoluteFilePath() << " in " << timer.elapsed() << " ms" << Qt::endl;
    } catch (const Exception& e) {
        err << "kavelo_makedb: " << e.Message() << Qt::endl;
        return 1;
    }
    return 0;
}
