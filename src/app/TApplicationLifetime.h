#pragma once

#include "Exceptions.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IDialogs;
class IRunProjectSource;
class TInstanceMarker;

// A start-up that could not connect the database: the message the user sees
// is "Kavelo cannot start: \r\n" followed by the cause.
class EStartupError : public Exception {
public:
    explicit EStartupError(const QString& aCause);
    QString ClassName() const override { return QStringLiteral("EStartupError"); }
    const QString& Cause() const { return FCause; }

private:
    QString FCause;
};

// What the start-up takes from its caller.
struct TStartupOptions {
    // The program file whose folder and ini file count; empty: this process's.
    QString ExecutablePath;
    // The database client folder; empty: the program's folder.
    QString ClientDir;
    // The database file to connect; empty: the one the ini file names.
    QString DatabaseFile;
    // The dialogs of this kind of program (windows, console); none: those installed stay.
    IDialogs* Dialogs = nullptr;
    // What waiting code runs to keep a window alive (the message loop); none: nothing.
    std::function<void()> YieldHook;
    // The find-in-grid dialog belongs to the windows; they create and destroy it.
    std::function<void()> CreateFindDialog;
    std::function<void()> DestroyFindDialog;
    // A program that only reads: when another program holds the database for
    // writing it connects beside it (the engine lets processes share the file)
    // and leaves out every write of the start-up.
    bool ReadOnly = false;
};

// The program's start-up and shutdown, without windows: the main window runs
// StartUp when it is created and ShutDown when it is destroyed; a headless
// entry does the same. This is the one place that installs the process-wide
// state: the dialogs and the yield hook for the object's lifetime, the
// singletons, the run files' project source and the drive root from StartUp
// to ShutDown.
class TApplicationLifetime {
public:
    enum TEntryCheck { ecStart, ecAlreadyRunning, ecShellWithoutLockFile };

    static QString ShellWindowTitle() { return QStringLiteral("FOCUS_PELKA_64"); }
    static QString ShellRunningMessage()
    {
        return QStringLiteral("PELKA is already running. First exit PELKA or start KAVELO from PELKA shell.");
    }
    // The shell's lock file "Pelka.lck" in the folder above the program's folder.
    static QString ShellLockFile(const QString& aAppDir);
    // The model context the substance library gets for its version text.
    static QString ModelContext(const QString& aKORAVersion);

    // The program entry's checks before anything is created. A second start
    // asks the running one to come to the front; a start beside the running
    // shell needs the shell's lock file. On ecStart aMarker is held.
    static TEntryCheck CheckEntry(TInstanceMarker& aMarker, const QString& aAppDir, const QString& aMarkerFolder = QString());
    static void CreateSubstanceInterface();

    explicit TApplicationLifetime(TStartupOptions aOptions = {});
    // Shuts down what is still up.
    ~TApplicationLifetime();
    TApplicationLifetime(const TApplicationLifetime&) = delete;
    TApplicationLifetime& operator=(const TApplicationLifetime&) = delete;

    // Creates the process-wide objects and connects the database (failures
    // raise EStartupError), gives the substance library its model context,
    // fixes the process formats and completes the database (failures of the
    // completion raise as they are, but a database file that cannot be used
    // raises EStartupError). The substance interface must exist.
    void StartUp();
    // What an installed program makes for its user before it starts (the
    // user's ini file and database at the first start, the substance library's
    // registration); StartUp then says what was made. Failures raise
    // EStartupError. A development build: nothing.
    void PrepareUser();
    // Pages of earlier sessions in the cache folder go; failures are no reason not to start.
    static void RemoveOldPages();
    // The program entry's start: prepares the user's files, creates the
    // substance interface and starts up.
    // A failure is shown through the installed dialogs (a connection failure as
    // "Kavelo cannot start: " and its cause), what was created is released
    // again, and false is answered.
    bool StartUpOrShowFailure();
    // Connected beside a program that holds the database for writing (a reader's start-up only).
    bool BesideWriter() const { return FBesideWriter; }
    // Releases everything in the reverse order of creation and restores the
    // separators. Carries on past a failing step; answers the failures' messages.
    QStringList ShutDown();

private:
    TStartupOptions FOptions;
    IDialogs* FPreviousDialogs = nullptr;
    // The run files find their project folders in the connected database.
    std::unique_ptr<IRunProjectSource> FRunProjectSource;
    // What PrepareUser made, for StartUp to tell.
    QString FFirstStart;
    // Connected beside a program that writes: the start-up writes nothing.
    bool FBesideWriter = false;
};
