// Creates a database file with DEFAULT CHARACTER SET WIN1252 and runs the
// statements of the given SQL scripts in order.
#include "TDACDatabase.h"
#include "TDACFirebird.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {
// Picks the embedded engine folder. It uses the executable's own folder when the client library
// file named by FirebirdClientFile is there, and otherwise the KAVELO_FIREBIRD_ROOT folder fixed
// at build time.
QString DefaultClientDir()
{
    const QString own = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(QDir(own).filePath(QString::fromLatin1(FirebirdClientFile)))) return own;
    return QStringLiteral(KAVELO_FIREBIRD_ROOT);
}

// Reads the whole script as UTF-8 and splits it into statements with SplitSQLScript. A file that
// cannot be opened throws Exception, which main turns into exit code 1.
QStringList ReadScript(const QString& aPath)
{
    QFile f(aPath);
    if (!f.open(QIODevice::ReadOnly)) throw Exception(QStringLiteral("Cannot read script \"%1\": %2").arg(aPath, f.errorString()));
    return SplitSQLScript(QString::fromUtf8(f.readAll()));
}
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Creates a WIN1252 database file and runs SQL scripts in it."));
    parser.addHelpOption();
    // Defaults come from the DAC library's default login, so --user and --password may be left
    // out.
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Login name."), QStringLiteral("name"), DACDefaultUserName);
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Password."), QStringLiteral("text"), DACDefaultPassword);
    // Only whether the value is a number is checked here; the sizes named in the help text are
    // passed on as given.
    const QCommandLineOption pageSize(QStringLiteral("page-size"), QStringLiteral("4096, 8192 or 16384."), QStringLiteral("bytes"),
                                      QStringLiteral("8192"));
    const QCommandLineOption clientDir(QStringLiteral("client-dir"), QStringLiteral("Embedded engine root folder."),
                                       QStringLiteral("folder"), DefaultClientDir());
    // A flag without a value: when set, ForcedWrites becomes false.
    const QCommandLineOption noSync(QStringLiteral("no-forced-writes"),
                                    QStringLiteral("Skip disk syncs (throw-away databases only)."));
    parser.addOptions({user, password, pageSize, clientDir, noSync});
    parser.addPositionalArgument(QStringLiteral("database"), QStringLiteral("The database file to create."));
    parser.addPositionalArgument(QStringLiteral("scripts"), QStringLiteral("SQL scripts, statements ended by \";\"."),
                                 QStringLiteral("[scripts...]"));
    // process() prints help or an error for an unknown option and ends the program itself, so the
    // code below only runs on a parsed command line.
    parser.process(app);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    // Exit code 2 is kept for a wrong command line and 1 for a failed run, so a calling script can
    // tell them apart.
    if (args.isEmpty()) {
        err << "kavelo_createdb: no database file given (see --help)" << Qt::endl;
        return 2;
    }
    try {
        bool ok = false;
        TFirebirdCreateOptions options;
        options.UserName = parser.value(user);
        options.Password = parser.value(password);
        options.PageSize = parser.value(pageSize).toInt(&ok);
        if (!ok) throw Exception(QStringLiteral("Page size \"%1\" is not a number").arg(parser.value(pageSize)));
        options.ForcedWrites = !parser.isSet(noSync);
        QStringList statements;
        // args[0] is the database and every later argument is a script, appended in command-line
        // order. All scripts are read before the database is created, so an unreadable script
        // stops the run before any file is made.
        for (qsizetype i = 1; i < args.size(); ++i) statements += ReadScript(args[i]);
        CreateFirebirdDatabase(args[0], parser.value(clientDir), options, statements);
        // The count is the sum over all scripts: two scripts of 3 and 5 statements print "(8
        // statements)".
        QTextStream(stdout) << "Created " << QFileInfo(args[0]).absoluteFilePath() << " (" << statements.size() << " statements)"
                            << Qt::endl;
    } catch (const Exception& e) {
        err << "kavelo_createdb: " << e.Message() << Qt::endl;
        return 1;
    }
    return 0;
}
