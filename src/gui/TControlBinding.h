#pragma once

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TDateField;

// Number text as the windows show it: shortest text with ".", empty for a null.
QString NumberText(const QVariant& aValue);

// Moves values between a row and the edit controls of a window: shows a value
// in a control (enabled or read-only, without firing its change signals), and
// reads a number from an edit, marking it red with the reason when its text is not one.
class TControlBinding {
public:
    // aDecodingError is set when a control refuses its text (the owner clears it).
    explicit TControlBinding(bool& aDecodingError) : FDecodingError(aDecodingError) {}

    double TEditToDouble(QLineEdit* aEdit, const QColor& aNoErrorColor);
    int TEditToInteger(QLineEdit* aEdit, const QColor& aNoErrorColor);
    qint64 TEditToInt64(QLineEdit* aEdit, const QColor& aNoErrorColor);
    static void SetTEdit(QLineEdit* aTEdit, const QString& aText, bool aEnabled, int aMaxLength);
    static void SetTMemo(QPlainTextEdit* aTMemo, const QString& aText, bool aEnabled);
    static void SetTCheckBox(QCheckBox* aTCheckBox, bool aChecked, bool aEnabled);
    static void SetTDateTimePicker(QDateTimeEdit* aTDateTimePicker, const QDateTime& aDateTime, bool aEnabled);
    static void SetTDateField(TDateField* aField, const QDate& aDate, bool aEnabled);
    static void SetTComboBox(QComboBox* aTComboBox, bool aEnabled);
    static void SetTRadioGroup(QButtonGroup* aTRadioGroup, int aItemIndex, bool aEnabled);
    static QColor ErrorColor() { return QColor(Qt::red); }

    // Why the last control marked red refuses its text, and that control (while there is a decoding error).
    QString DecodingErrorText() const { return FDecodingError ? FDecodingErrorText : QString(); }
    QWidget* DecodingErrorControl() const { return FDecodingError ? FDecodingErrorControl.data() : nullptr; }

private:
    void MarkEdit(QLineEdit* aEdit, bool aError, const QColor& aNoErrorColor, const char* aExpected);

    bool& FDecodingError;
    QString FDecodingErrorText;
    QPointer<QWidget> FDecodingErrorControl;
};
