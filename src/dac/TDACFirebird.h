#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

// What the Firebird kinds need around the client library: the engine's root
// folder (the "client folder"), database creation, and script splitting.

// The file a client folder must hold for the embedded engine to find its
// configuration, plug-ins and character sets.
inline constexpr const char* FirebirdClientFile = "firebird.conf";

// For the lifetime of the object the embedded engine is pointed at aClientDir:
// FIREBIRD is set to it, FIREBIRD_LOCK to a folder every process of the user
// shares (the user's own, made with the user's rights only), and the current
// folder is aClientDir. Everything is restored
// afterwards, also when an error passes through. An empty aClientDir changes
// nothing. Raises "File "%s" does not exist" when the client folder lacks its
// configuration file.
class TFirebirdClientScope {
public:
    // aLockFolder: the engine's lock folder; empty: LockFolder().
    explicit TFirebirdClientScope(const QString& aClientDir, const QString& aLockFolder = QString());
    ~TFirebirdClientScope();
    TFirebirdClientScope(const TFirebirdClientScope&) = delete;
    TFirebirdClientScope& operator=(const TFirebirdClientScope&) = delete;
    // The same folder for every program of this user, whatever its session or
    // temporary folder: engines that share a database coordinate through it.
    static QString LockFolder();

private:
    struct TSaved {
        QString Name;
        QString Value;
        bool Existed;
    };
    bool FActive = false;
    QString FOldCurrentDir;
    TSaved FSaved[2];
};

struct TFirebirdCreateOptions {
    QString UserName;
    QString Password;
    int PageSize = 8192;
    // Off only for throw-away databases (tests): much faster, not crash-safe.
    bool ForcedWrites = true;
};

// Creates the database file aPath with DEFAULT CHARACTER SET WIN1252 and runs
// aStatements in order, each committed before the next so that later
// statements see the tables of earlier ones. An existing file is refused.
// Raises "The database file "%s" is damaged: ..." when aPath cannot be a
// Firebird database: its header page, page size and length are read before
// the engine sees the file, which aborts inside on some damaged headers.
void CheckFirebirdFileHeader(const QString& aPath);

void CreateFirebirdDatabase(const QString& aPath, const QString& aClientDir, const TFirebirdCreateOptions& aOptions,
                            const QStringList& aStatements);

// Splits a script into statements at ";" outside quotes and comments; empty
// statements are dropped.
QStringList SplitSQLScript(const QString& aScript);
