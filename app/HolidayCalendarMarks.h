#pragma once

#include <QDate>
#include <QList>
#include <QObject>

class QCalendarWidget;

// Marks Japan's national holidays in a calendar, whatever the settings say: each in the
// colour of the calendar's Sundays, with its name (HolidayDisplayName) as the tool tip of
// its day. The days shown are marked afresh whenever the calendar turns to another month.
// A child of the calendar, and gone with it.
class HolidayCalendarMarks : public QObject
{
    Q_OBJECT
public:
    explicit HolidayCalendarMarks(QCalendarWidget &calendar);

    // Marks the holidays among the days the calendar shows now: its month and the days of
    // the months beside it in the same weeks. Marks set before are taken off first.
    void MarkShownDays();

private:
    QCalendarWidget &m_calendar;
    QList<QDate> m_marked;
};
