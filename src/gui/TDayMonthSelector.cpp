/*
 * Builds a day-and-month picker from two combo boxes; BuildDays rebuilds the day list whenever the
 * month is set or chosen. init sets the base year, and it must run before a date is shown, because
 * each month's day count comes from that year. setDayMonthDate, dayMonthDate, BuildDays and
 * cmbMonthChanged share FKept, a shown date the base year cannot hold, so that its day stays
 * offered and the date itself is answered. Only the combo boxes' activated signals reach OnChange.
 */
#include "TDayMonthSelector.h"

#include "NullValues.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>

namespace {
// Answered by dayMonthDate when nothing is selected, or when the selection fits neither the base
// year nor the kept date.
const TDateTime kNoDate = EncodeDate(1900, 1, 1);

int DaysIn(int aYear, int aMonth)
{
    // For instance February gives 28 in 2001 and 29 in 2000.
    return QDate(aYear, aMonth, 1).daysInMonth();
}
}  // namespace

TDayMonthSelector::TDayMonthSelector(QWidget* aParent) : QFrame(aParent), FKept(NullDouble)
{
    setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    cmbMonth = new QComboBox(this);
    cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    cmbMonth->setEditable(false);
    cmbMonth->setMaxVisibleItems(12);
    cmbMonth->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    lblSeparator = new QLabel(QStringLiteral("/"), this);
    lblSeparator->setObjectName(QStringLiteral("lblSeparator"));
    cmbDay = new QComboBox(this);
    cmbDay->setObjectName(QStringLiteral("cmbDay"));
    cmbDay->setEditable(false);
    cmbDay->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layout->addWidget(cmbMonth);
    layout->addWidget(lblSeparator);
    layout->addWidget(cmbDay);
    layout->addStretch(1);
    // only the user's choice is a change; showing a date selects without a signal
    connect(cmbMonth, &QComboBox::activated, this, &TDayMonthSelector::cmbMonthChanged);
    connect(cmbDay, &QComboBox::activated, this, &TDayMonthSelector::cmbDayChanged);
}

void TDayMonthSelector::init(int aBaseYear)
{
    FBaseYear = aBaseYear;
    FKept = NullDouble;
    cmbMonth->clear();
    cmbMonth->addItems({tr("Jan"), tr("Feb"), tr("Mar"), tr("Apr"), tr("May"), tr("Jun"), tr("Jul"), tr("Aug"), tr("Sep"), tr("Oct"),
                        tr("Nov"), tr("Dec")});
    cmbMonth->setCurrentIndex(0);
    BuildDays(1);
}

void TDayMonthSelector::BuildDays(int aMonth)
{
    // The day chosen before the rebuild, or index 0 when none was chosen. It is clamped below, so
    // going from 31 January to February in 2001 selects index 27 (the 28th) rather than nothing.
    const int remembered = std::max(cmbDay->currentIndex(), 0);
    int days = DaysIn(FBaseYear, aMonth);
    if (!IsNullDouble(FKept)) {
        int y, m, d;
        DecodeDate(FKept, y, m, d);
        // A kept 29 February with base year 2001 makes the list 29 days long instead of 28.
        if (m == aMonth) days = std::max(days, d);
    }
    cmbDay->clear();
    for (int d = 1; d <= days; ++d) cmbDay->addItem(QString::number(d));
    cmbDay->setCurrentIndex(std::min(remembered, days - 1));
}

bool TDayMonthSelector::HasDate() const
{
    return cmbMonth->currentIndex() >= 0 && cmbDay->currentIndex() >= 0;
}

TDateTime TDayMonthSelector::dayMonthDate() const
{
    if (!HasDate()) return kNoDate;
    const int month = cmbMonth->currentIndex() + 1;
    const int day = cmbDay->currentIndex() + 1;
    TDateTime date;
    // A day the base year has is answered in the base year, not in the year of the date that was
    // shown.
    if (TryEncodeDate(FBaseYear, month, day, date)) return date;
    // only a kept date offers a day the base year lacks
    int y, m, d;
    DecodeDate(FKept, y, m, d);
    // The kept date keeps its own year, but only while the selection still matches its month and
    // day.
    return m == month && d == day ? FKept : kNoDate;
}

void TDayMonthSelector::setDayMonthDate(TDateTime aDate)
{
    if (IsNullDouble(aDate)) {
        FKept = NullDouble;
        // Leaves no month and an empty day list, so HasDate is false and dayMonthDate answers 1
        // January 1900.
        cmbMonth->setCurrentIndex(-1);
        cmbDay->clear();
        return;
    }
    int year, month, day;
    DecodeDate(aDate, year, month, day);
    TDateTime inBaseYear;
    // FKept is set only when the base year lacks the day: 29 February 2004 with base year 2001 is
    // kept, while 15 March 2004 is shown as the base year's 15 March.
    FKept = TryEncodeDate(FBaseYear, month, day, inBaseYear) ? NullDouble : EncodeDate(year, month, day);
    cmbMonth->setCurrentIndex(month - 1);
    // Runs after FKept is set, so the kept day is in the list before the day is selected.
    BuildDays(month);
    cmbDay->setCurrentIndex(day - 1);
}

void TDayMonthSelector::cmbMonthChanged()
{
    // another month gives a kept 29 February up; February again keeps it
    if (!IsNullDouble(FKept)) {
        int y, m, d;
        DecodeDate(FKept, y, m, d);
        if (m != cmbMonth->currentIndex() + 1) FKept = NullDouble;
    }
    BuildDays(cmbMonth->currentIndex() + 1);
    // Fired after the day list is rebuilt, so a listener that reads dayMonthDate sees the new
    // month.
    emit OnChange();
}

void TDayMonthSelector::cmbDayChanged()
{
    emit OnChange();
}
