#pragma once

#include "DateTimeUtils.h"

#include <QFrame>

class QComboBox;
class QLabel;

// The day and month of an annual date: a month list, "/" and a day list that
// offers only the days the month has in baseYear (so no 31 April). The user's
// choice fires OnChange; showing a date does not.
//
// A date whose day the base year lacks (29 February when baseYear is not a
// leap year) is shown as it is, with 29 in the February list, and
// dayMonthDate answers that date itself, year included, for as long as the
// user leaves it selected: a stored 29 February is never replaced.
class TDayMonthSelector : public QFrame {
    Q_OBJECT
public:
    explicit TDayMonthSelector(QWidget* aParent = nullptr);

    // Fills the month list, selects "Jan" and builds the day list for January.
    void init(int aBaseYear);
    int baseYear() const { return FBaseYear; }

    // (baseYear, month, day); 1 January 1900 while no month or no day is selected.
    TDateTime dayMonthDate() const;
    // Selects the month and the day of aDate (the time of day is dropped); a
    // null date (NullDouble) selects neither. Fires no OnChange.
    void setDayMonthDate(TDateTime aDate);
    // Whether both a month and a day are selected.
    bool HasDate() const;

    QComboBox* cmbMonth;
    QComboBox* cmbDay;
    QLabel* lblSeparator;

signals:
    void OnChange();

private slots:
    void cmbMonthChanged();
    void cmbDayChanged();

private:
    // The days of month aMonth (1-12) in baseYear, plus the kept date's day when it is of that month.
    void BuildDays(int aMonth);
    int FBaseYear = 2001;
    TDateTime FKept;  // a shown date the base year does not have; NullDouble when none
};
