#include "TDateField.h"

#include "DelphiFormat.h"
#include "IDialogs.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>

TDateField::TDateField(QWidget* aParent) : QLineEdit(aParent)
{
    // the mask keeps the separators in place: digits typed anywhere overwrite the digit there
    setInputMask(QStringLiteral("99-99-9999"));
    setPlaceholderText(tr("dd-mm-yyyy"));
    setToolTip(tr("Day-month-year, for instance 31-12-1975; the calendar button picks one."));
    QAction* pick = addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
    pick->setObjectName(QStringLiteral("actPickDate"));
    pick->setToolTip(tr("Pick the date from a calendar"));
    connect(pick, &QAction::triggered, this, &TDateField::ShowCalendar);
    // as wide as a date and its button, as the date pickers were
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TDateField::sizeHint() const
{
    const QSize base = QLineEdit::sizeHint();
    const int text = fontMetrics().horizontalAdvance(QStringLiteral("00-00-00000"));
    const int button = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) + 12;
    return {text + button + 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 8, base.height()};
}

// Not through editingFinished: the mask holds that back for an unfinished date, which would then stay on
// screen unnoticed.
void TDateField::keyPressEvent(QKeyEvent* aEvent)
{
    if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) Commit();
    QLineEdit::keyPressEvent(aEvent);
}

void TDateField::focusOutEvent(QFocusEvent* aEvent)
{
    // the calendar or a context menu of the field is no leaving it
    if (aEvent->reason() != Qt::PopupFocusReason) Commit();
    QLineEdit::focusOutEvent(aEvent);
}

void TDateField::setDate(const QDate& aDate)
{
    const bool changed = aDate != FDate;
    FDate = aDate;
    setText(aDate.isValid() ? aDate.toString(DisplayFormat) : QString());
    if (changed) emit dateChanged(aDate);
}

QString TDateField::RefusedText(const QString& aCaption, const QString& aTyped, const QDate& aKept)
{
    return ::Format(tr("%s: \"%s\" is not a date (day-month-year). The date stays %s."),
                    {aCaption, aTyped, aKept.isValid() ? aKept.toString(DisplayFormat) : QStringLiteral("empty")});
}

void TDateField::Commit()
{
    // the message box takes the focus, which finishes the editing once more
    if (FCommitting || isReadOnly() || !isEnabled()) return;
    const QString typed = text();
    const QDate date = QDate::fromString(typed, DisplayFormat);
    if (date.isValid()) {
        setDate(date);
        return;
    }
    if (typed == (FDate.isValid() ? FDate.toString(DisplayFormat) : QStringLiteral("--"))) return;
    FCommitting = true;
    setDate(FDate);
    Dialogs().ShowError(RefusedText(FCaption.isEmpty() ? objectName() : FCaption, typed, FDate));
    FCommitting = false;
}

void TDateField::ShowCalendar()
{
    if (isReadOnly() || !isEnabled()) return;
    if (!FCalendar) {
        FCalendar = new QCalendarWidget(this);
        FCalendar->setObjectName(QStringLiteral("calDate"));
        FCalendar->setWindowFlags(Qt::Popup);
        connect(FCalendar, &QCalendarWidget::clicked, this, [this](const QDate& aDate) {
            FCalendar->hide();
            setDate(aDate);
        });
    }
    FCalendar->setSelectedDate(FDate.isValid() ? FDate : QDate::currentDate());
    FCalendar->adjustSize();
    FCalendar->move(mapToGlobal(QPoint(0, height())));
    FCalendar->show();
}
