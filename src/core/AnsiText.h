#pragma once

#include <QByteArray>
#include <QString>

// 8-bit Windows-1252 text, the code page of the files exchanged with the model.
// Characters without a Windows-1252 byte become "?".
QByteArray ToAnsi(QStringView aText);
QString FromAnsi(const char* aData, qsizetype aSize);
inline QString FromAnsi(const QByteArray& aData) { return FromAnsi(aData.constData(), aData.size()); }

// Lines joined with CR LF, every line (the last included) ended by CR LF.
QByteArray AnsiLinesCRLF(const QStringList& aLines);
