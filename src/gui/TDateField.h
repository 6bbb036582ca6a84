#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

// A date typed as day-month-year ("31-12-1975") or picked from a calendar.
// Typing goes straight in, anywhere in the text; the date counts when the
// field is left or Enter is pressed. A date that does not exist is refused
// with a message naming the field and what was typed, and the field shows its
// date again: nothing is changed silently.
class TDateField : public QLineEdit {
    Q_OBJECT
public:
    static inline const QString DisplayFormat = QStringLiteral("dd-MM-yyyy");

    explicit TDateField(QWidget* aParent = nullptr);

    QSize sizeHint() const override;
    QDate date() const { return FDate; }
    // Shows aDate (an invalid date shows an empty field); dateChanged when it is another.
    void setDate(const QDate& aDate);
    // The field's name in the message about a refused date ("Begin date simulation").
    void SetCaption(const QString& aCaption) { FCaption = aCaption; }
    const QString& Caption() const { return FCaption; }
    // The message for the text aTyped that is no date of aCaption, which keeps aKept.
    static QString RefusedText(const QString& aCaption, const QString& aTyped, const QDate& aKept);
    // Opens the calendar beside the field.
    void ShowCalendar();

signals:
    // Another date was typed, picked or set.
    void dateChanged(const QDate& aDate);

protected:
    void keyPressEvent(QKeyEvent* aEvent) override;
    void focusOutEvent(QFocusEvent* aEvent) override;

private:
    void Commit();

    QDate FDate;
    QString FCaption;
    bool FCommitting = false;
    QCalendarWidget* FCalendar = nullptr;
};
