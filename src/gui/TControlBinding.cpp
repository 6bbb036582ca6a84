/*
 * Shows row values in a window's controls and reads numbers back from line edits. Each Set
 * function blocks the control's signals while it sets the value, the enabled or read-only state
 * and the colours, so showing a row does not look like a user edit. The TEditTo functions decode
 * the text and hand the outcome to MarkEdit. MarkEdit paints the edit, raises the shared decoding
 * flag and puts the reason in as tip, keeping the control's own tip in a property until
 * RestoreToolTip gives it back.
 */
#include "TControlBinding.h"

#include "DelphiFormat.h"
#include "TConnectorRules.h"
#include "TDateField.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>

namespace {
// The tip a control had before it was marked red, given back when its text converts again.
const char* const kOwnToolTip = "kaveloOwnToolTip";

void RestoreToolTip(QWidget* aControl)
{
    const QVariant own = aControl->property(kOwnToolTip);
    // Nothing was set aside for a control that was never marked red, so its current tip stays.
    if (!own.isValid()) return;
    aControl->setToolTip(own.toString());
    aControl->setProperty(kOwnToolTip, QVariant());
}

// Enabled controls get the standard base colour and black text; disabled or read-only ones get the
// button colour as background and the dark colour as text.
void Colour(QWidget* aControl, bool aEnabled)
{
    const QPalette standard = QApplication::palette();
    QPalette p = aControl->palette();
    p.setColor(QPalette::Base, aEnabled ? standard.color(QPalette::Base) : standard.color(QPalette::Button));
    p.setColor(QPalette::Text, aEnabled ? QColor(Qt::black) : standard.color(QPalette::Dark));
    aControl->setPalette(p);
}
}  // namespace

QString NumberText(const QVariant& aValue)
{
    if (!aValue.isValid()) return QString();
    if (aValue.typeId() == QMetaType::Double) return FloatToStrGeneral(aValue.toDouble());
    return aValue.toString();
}

void TControlBinding::MarkEdit(QLineEdit* aEdit, bool aError, const QColor& aNoErrorColor, const char* aExpected)
{
    QPalette p = aEdit->palette();
    p.setColor(QPalette::Base, aError ? ErrorColor() : aNoErrorColor);
    aEdit->setPalette(p);
    if (!aError) {
        RestoreToolTip(aEdit);
        return;
    }
    // The flag is set here and never cleared here; the text and the control always belong to the
    // latest bad edit.
    FDecodingError = true;
    // red alone does not say why Save went grey
    FDecodingErrorText =
        Format(QCoreApplication::translate("TDACGUIConnector",
                                           "\"%s\" is not %s: Save stays off until it is corrected (Escape takes the change back)."),
               {aEdit->text().trimmed(), aExpected});
    FDecodingErrorControl = aEdit;
    // The own tip is saved only on the first error: with tip "Price", typing "abc" and then "abc2"
    // still keeps "Price" saved, and typing "12" restores it.
    if (!aEdit->property(kOwnToolTip).isValid()) aEdit->setProperty(kOwnToolTip, aEdit->toolTip());
    aEdit->setToolTip(FDecodingErrorText);
}

double TControlBinding::TEditToDouble(QLineEdit* aEdit, const QColor& aNoErrorColor)
{
    bool error = false;
    // The value is returned whatever error says; callers learn of a bad text through the decoding
    // flag.
    const double v = DecodeDouble(aEdit->text(), error);
    MarkEdit(aEdit, error, aNoErrorColor, "a number");
    return v;
}

int TControlBinding::TEditToInteger(QLineEdit* aEdit, const QColor& aNoErrorColor)
{
    bool error = false;
    const int v = DecodeInteger(aEdit->text(), error);
    MarkEdit(aEdit, error, aNoErrorColor, "a whole number");
    return v;
}

qint64 TControlBinding::TEditToInt64(QLineEdit* aEdit, const QColor& aNoErrorColor)
{
    bool error = false;
    const qint64 v = DecodeInt64(aEdit->text(), error);
    MarkEdit(aEdit, error, aNoErrorColor, "a whole number");
    return v;
}

void TControlBinding::SetTEdit(QLineEdit* aTEdit, const QString& aText, bool aEnabled, int aMaxLength)
{
    const QSignalBlocker block(aTEdit);
    if (aMaxLength > 0) aTEdit->setMaxLength(aMaxLength);
    aTEdit->setText(aText);
    // a long text shows its start, unless the user types in it
    if (!aEnabled || !aTEdit->hasFocus()) aTEdit->setCursorPosition(0);
    // The edit is made read-only rather than disabled, so its text can still be selected and
    // scrolled.
    aTEdit->setReadOnly(!aEnabled);
    Colour(aTEdit, aEnabled);
    // A value from the row replaces any red text, and Colour has already reset the background, so
    // the own tip comes back; the decoding flag is not touched.
    RestoreToolTip(aTEdit);
}

void TControlBinding::SetTMemo(QPlainTextEdit* aTMemo, const QString& aText, bool aEnabled)
{
    const QSignalBlocker block(aTMemo);
    aTMemo->setPlainText(aText);
    aTMemo->setEnabled(aEnabled);
    Colour(aTMemo, aEnabled);
}

void TControlBinding::SetTCheckBox(QCheckBox* aTCheckBox, bool aChecked, bool aEnabled)
{
    const QSignalBlocker block(aTCheckBox);
    aTCheckBox->setChecked(aChecked);
    aTCheckBox->setEnabled(aEnabled);
}

void TControlBinding::SetTDateTimePicker(QDateTimeEdit* aTDateTimePicker, const QDateTime& aDateTime, bool aEnabled)
{
    const QSignalBlocker block(aTDateTimePicker);
    aTDateTimePicker->setDateTime(aDateTime);
    aTDateTimePicker->setEnabled(aEnabled);
    Colour(aTDateTimePicker, aEnabled);
}

void TControlBinding::SetTDateField(TDateField* aField, const QDate& aDate, bool aEnabled)
{
    const QSignalBlocker block(aField);
    aField->setDate(aDate);
    aField->setEnabled(aEnabled);
    Colour(aField, aEnabled);
}

void TControlBinding::SetTComboBox(QComboBox* aTComboBox, bool aEnabled)
{
    const QSignalBlocker block(aTComboBox);
    aTComboBox->setEnabled(aEnabled);
    Colour(aTComboBox, aEnabled);
}

void TControlBinding::SetTRadioGroup(QButtonGroup* aTRadioGroup, int aItemIndex, bool aEnabled)
{
    const QSignalBlocker block(aTRadioGroup);
    const QList<QAbstractButton*> buttons = aTRadioGroup->buttons();
    for (int i = 0; i < buttons.size(); ++i) {
        // Each button is blocked as well, since blocking the group does not block the buttons' own
        // signals.
        const QSignalBlocker blockButton(buttons[i]);
        // Only the button at aItemIndex is checked; in an exclusive group this unchecks the rest,
        // and an index outside the list leaves the current check as it is.
        if (i == aItemIndex) buttons[i]->setChecked(true);
        buttons[i]->setEnabled(aEnabled);
    }
}
