/*
 * Holds the out-of-line parts of the exception classes. An assertion keeps only the file name of
 * the source path it is given. The raise helpers throw directly, and an internal error's text is
 * "Internal error " followed by its code.
 */
#include "Exceptions.h"

#include <QFileInfo>

EAssertionFailed::EAssertionFailed(const QString& aMessage, const char* aFile, int aLine)
    : Exception(aMessage), FSourceFile(QFileInfo(QString::fromUtf8(aFile)).fileName()), FSourceLine(aLine)
{
}

QString EAssertionFailed::FullMessage() const
{
    return QStringLiteral("%1 (%2, line %3)").arg(Message(), FSourceFile).arg(FSourceLine);
}

void RaiseAssertion(const QString& aMessage, const char* aFile, int aLine)
{
    throw EAssertionFailed(aMessage, aFile, aLine);
}

QString InternalErrorText(const char* aCode)
{
    return QStringLiteral("Internal error ") + QString::fromLatin1(aCode);
}

void RaiseInternalError(const char* aCode)
{
    throw Exception(InternalErrorText(aCode));
}
