#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>

// One argument of Format: an integer, a float or a text.
class TFormatArg {
public:
    enum class Kind { Integer, Float, Text };

    TFormatArg(int v) : FKind(Kind::Integer), FInt(v) {}
    TFormatArg(long v) : FKind(Kind::Integer), FInt(v) {}
    TFormatArg(long long v) : FKind(Kind::Integer), FInt(v) {}
    TFormatArg(unsigned v) : FKind(Kind::Integer), FInt(v) {}
    TFormatArg(unsigned long v) : FKind(Kind::Integer), FInt(static_cast<int64_t>(v)) {}
    TFormatArg(double v) : FKind(Kind::Float), FFloat(v) {}
    TFormatArg(const QString& v) : FKind(Kind::Text), FText(v) {}
    TFormatArg(const char* v) : FKind(Kind::Text), FText(QString::fromUtf8(v)) {}
    TFormatArg(QChar v) : FKind(Kind::Text), FText(v) {}

    Kind ArgKind() const { return FKind; }
    int64_t Int() const { return FInt; }
    double Float() const { return FFloat; }
    const QString& Text() const { return FText; }

private:
    Kind FKind;
    int64_t FInt = 0;
    double FFloat = 0.0;
    QString FText;
};

// Formats like the system's message and filter formats:
//   %[index:][-][width][.precision]type  with type d u x e f g n s, and %%.
// Width, index and precision may be "*" (taken from the arguments).
// %d/%u/%x: precision is the minimum number of digits (zero padded).
// %e: precision is the number of significant digits (default 15); the exponent
//     has a sign and at least three digits (1.2345E-001).
// %f/%n: precision is the number of decimals (default 2); %n groups thousands with ",".
// %g: general format with precision significant digits (default 15), see FloatToStrGeneral.
// %s: precision cuts the text.
// The decimal separator is always ".", whatever the C locale.
// A type that does not fit its argument, or a missing argument, raises EConvertError.
QString Format(const QString& aFormat, std::initializer_list<TFormatArg> aArgs);

// The shortest text of aValue with at most aPrecision significant digits:
// fixed notation when |aValue| >= 0.0001 and there are at most aPrecision digits
// before the point, else mantissa, "E", "-" only for negative exponents and
// no leading exponent zeros (5E-5, 1.5E-7, 1E20). Zero is "0".
QString FloatToStrGeneral(double aValue, int aPrecision = 15);

// Fixed notation with aDecimals decimals and "." as separator.
QString FloatToStrFixed(double aValue, int aDecimals);
