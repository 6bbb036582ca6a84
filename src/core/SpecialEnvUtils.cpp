/*
 * Wraps reading, testing, setting and removing process environment variables, each refusing an
 * empty name through CheckName, and builds TScopedEnvVariable on them to set a variable for one
 * scope and then put back its earlier value or its absence.
 */
#include "SpecialEnvUtils.h"

#include "DelphiFormat.h"
#include "Exceptions.h"

#include <QtGlobal>

namespace {
void CheckName(const QString& aName, const char* aFunction)
{
    if (aName.isEmpty()) throw Exception(Format("%s.%s : Environment variable empty.", {"SpecialEnvUtils", aFunction}));
}
}  // namespace

QString GetEnvVariable(const QString& aName)
{
    CheckName(aName, "GetEnvVariable");
    return qEnvironmentVariable(aName.toLocal8Bit().constData());
}

bool EnvVariableExists(const QString& aName)
{
    CheckName(aName, "EnvVariableExists");
    return qEnvironmentVariableIsSet(aName.toLocal8Bit().constData());
}

void SetEnvVariable(const QString& aName, const QString& aValue)
{
    CheckName(aName, "SetEnvVariable");
    qputenv(aName.toLocal8Bit().constData(), aValue.toLocal8Bit());
}

void ClearEnvVariable(const QString& aName)
{
    CheckName(aName, "ClearEnvVariable");
    qunsetenv(aName.toLocal8Bit().constData());
}

// The members are filled in declaration order, the old value before the existence flag. An empty
// name already throws here, so no destructor runs and nothing is restored.
TScopedEnvVariable::TScopedEnvVariable(const QString& aName, const QString& aValue)
    : FName(aName), FOldValue(GetEnvVariable(aName)), FExisted(EnvVariableExists(aName))
{
    SetEnvVariable(aName, aValue);
}

TScopedEnvVariable::~TScopedEnvVariable()
{
    // FExisted separates a variable that was set to an empty value from one that was unset, which
    // the old value alone cannot do.
    if (FExisted)
        qputenv(FName.toLocal8Bit().constData(), FOldValue.toLocal8Bit());
    else
        qunsetenv(FName.toLocal8Bit().constData());
}
