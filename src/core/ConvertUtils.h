#pragma once

#include <QString>
#include <string_view>

// Text to number with "." as decimal separator whatever the locale: optional
// blanks around an optional sign, digits with an optional fraction and exponent
// (no hexadecimal, no "INF" or "NAN"). A number too small for a double is 0.
bool TryStrToFloat(std::string_view aText, double& aValue);
bool TryStrToFloat(const QString& aText, double& aValue);
// Raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const QString& aText);

// Decimal 32-bit integers with optional blanks and sign.
bool TryStrToInt(std::string_view aText, int& aValue);
bool TryStrToInt(const QString& aText, int& aValue);
// Raises EConvertError "'%s' is not a valid integer value".
int StrToInt(const QString& aText);

QString InvalidFloatMessage(const QString& aText);
QString InvalidIntegerMessage(const QString& aText);
