#pragma once

#include <QString>

class TDACDatabase;
class TInstallLayout;

// What an installed program makes for a user who starts it: it writes nothing
// under its own prefix, so the user's ini file, database, projects and the
// registration of the substance library live in the user's folders. A
// development build keeps its files beside the program and gets nothing here.
class TFirstStart {
public:
    // The folder of the shipped example project in the shipped example
    // database: the user's projects folder takes its place.
    static QString ProjectsPlaceholder() { return QStringLiteral("@KAVELO_PROJECTS@"); }
    // The shipped example database (the template with the example project).
    static QString ShippedDatabase(const TInstallLayout& aLayout);
    // The shipped files of the shipped projects (the example's entry files),
    // a folder per project as under the placeholder; with a trailing delimiter.
    static QString ShippedProjects(const TInstallLayout& aLayout);
    // The user's database of the first start.
    static QString UserDatabase();

    // Registers the shipped substance library for the user when no library
    // that exists is registered; on the first start (no ini file yet) copies
    // the shipped example database into the user's data folder, makes the
    // projects folder and writes the ini file naming both. Never replaces a
    // file the user has. Answers what it made, for the user to read; empty
    // when nothing was made.
    static QString Prepare(const TInstallLayout& aLayout);
    // Gives the projects of the connected database whose folder still lies
    // under the placeholder a folder under aProjectsRoot, makes their run
    // folders and copies into each the shipped files of its folder under
    // aShippedProjects (when there is one), never replacing a file that is
    // there. Answers how many projects it moved.
    static int AdoptShippedProjects(TDACDatabase& aDB, const QString& aProjectsRoot, const QString& aShippedProjects = {});
};
