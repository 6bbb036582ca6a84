#pragma once

#include <QHash>
#include <QString>

class TDACDatabase;

// The print defaults of the output-variable dictionary, by variable name
// (upper case; of several rows with one name the last counts).
class TPrintDefaults {
public:
    explicit TPrintDefaults(TDACDatabase* aDB);
    // Raises an assertion for a flag the dictionary does not name.
    bool Default(const QString& aFlag) const;

private:
    QHash<QString, bool> FDefaults;
};

// While an object of this class lives, new runs of aDB take their default
// output variables from one reading of the dictionary instead of reading it
// for every run (the start-up completion gives thousands of runs their rows).
class TPrintDefaultsScope {
public:
    explicit TPrintDefaultsScope(TDACDatabase* aDB);
    ~TPrintDefaultsScope();
    TPrintDefaultsScope(const TPrintDefaultsScope&) = delete;
    TPrintDefaultsScope& operator=(const TPrintDefaultsScope&) = delete;
    // The defaults read for aDB by the innermost scope, or nullptr.
    static const TPrintDefaults* Active(const TDACDatabase* aDB);

private:
    TDACDatabase* FDB;
    TPrintDefaults FDefaults;
    TPrintDefaultsScope* FPrevious;
};
