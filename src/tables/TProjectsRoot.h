#pragma once

#include <QString>

// The folder in which new projects get their folders (the PATH of a new
// project, TTableEnvironment::DefaultProjectsPath), fixed at start-up: an
// installed program keeps projects in the user's data folder, not under its
// drive root. Empty (also after TTableEnvironment::ResetDriveRoot): the drive
// root followed by PelkaProjects.
void SetDefaultProjectsRoot(const QString& aFolder);
