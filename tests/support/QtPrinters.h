#pragma once

#include <QString>
#include <QStringList>

#include <ostream>

// Failure messages show Qt texts as text, not as bytes.
inline void PrintTo(const QString& aText, std::ostream* aOut)
{
    *aOut << '"' << aText.toStdString() << '"';
}
