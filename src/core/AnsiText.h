#pragma once

#include <QByteArray>
#include <QString>

// 8-bit Windows-1252 text, the code page of the files exchanged with the model.
// Characters without a Windows-1252 byte become "?".
QByteArray ToAnsi(QStringView aText);
QString FromAnsi(const char* aData, qsizetype aSize);
inline QString FromAnsi(const QByteArray& aData) { return FromAnsi(aData.constData(), aData.size()); }

// The position of the first character without a Windows-1252 byte, else -1.
qsizetype FirstNonAnsiCharacter(QStringView aText);
// "U+2603" for the character at aIndex (a surrogate pair counts as one).
QString UnicodeName(QStringView aText, qsizetype aIndex);

// Lines joined with CR LF, every line (the last included) ended by CR LF.
QByteArray AnsiLinesCRLF(const QStringList& aLines);
