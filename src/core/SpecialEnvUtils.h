#pragma once

#include <QString>

// The process environment. An empty variable name is refused.
QString GetEnvVariable(const QString& aName);
void SetEnvVariable(const QString& aName, const QString& aValue);
void ClearEnvVariable(const QString& aName);
bool EnvVariableExists(const QString& aName);

// Sets a variable for the lifetime of the object and restores the previous
// state (value or absence) afterwards, also when an error passes through.
class TScopedEnvVariable {
public:
    TScopedEnvVariable(const QString& aName, const QString& aValue);
    ~TScopedEnvVariable();
    TScopedEnvVariable(const TScopedEnvVariable&) = delete;
    TScopedEnvVariable& operator=(const TScopedEnvVariable&) = delete;

private:
    QString FName;
    QString FOldValue;
    bool FExisted;
};
