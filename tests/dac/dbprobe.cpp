// A second process for the database tests.
//   dbprobe connect <kind> <file> <clientdir>   connect, print "connected" or the error, disconnect
//   dbprobe newid <file> <clientdir> <table> <n>
//       connect (kind 2), print "ready", wait for a line on stdin, then print
//       n identifiers from GetNewID, one per line
#include "TDACDatabase.h"
#include "TFileLock.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    TFileLock::CreateSingleton();
    int rc = 0;
    try {
        TDACDatabase db;
        if (args.size() == 5 && args[1] == QLatin1String("connect")) {
            db.Connect(static_cast<TDACServerDBType>(args[2].toInt()), QString(), args[3], DACDefaultUserName, DACDefaultPassword,
                       false, args[4]);
            out << "connected" << Qt::endl;
            db.Disconnect();
        } else if (args.size() == 6 && args[1] == QLatin1String("newid")) {
            db.Connect(dtDBXFirebirdEmbedded, QString(), args[2], DACDefaultUserName, DACDefaultPassword, false, args[3]);
            out << "ready" << Qt::endl;
            std::string go;
            std::getline(std::cin, go);
            const int n = args[5].toInt();
            for (int i = 0; i < n; ++i) out << db.GetNewID(args[4], QStringLiteral("ID")) << '\n';
            out.flush();
        } else {
            out << "usage: dbprobe connect <kind> <file> <clientdir> | newid <file> <clientdir> <table> <n>" << Qt::endl;
            rc = 2;
        }
    } catch (const Exception& e) {
        out << e.Message() << Qt::endl;
        rc = 1;
    }
    TFileLock::DestroySingleton();
    return rc;
}
