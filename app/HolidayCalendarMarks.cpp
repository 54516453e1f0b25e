#include "app/HolidayCalendarMarks.h"

#include "list/JapaneseHolidays.h"

#include <QCalendarWidget>
#include <QTextCharFormat>

HolidayCalendarMarks::HolidayCalendarMarks(QCalendarWidget &calendar)
    : QObject(&calendar), m_calendar(calendar)
{
    connect(&m_calendar, &QCalendarWidget::currentPageChanged, this,
            &HolidayCalendarMarks::MarkShownDays);
    MarkShownDays();
}

void HolidayCalendarMarks::MarkShownDays()
{
    for (const QDate &date : std::as_const(m_marked))
        m_calendar.setDateTextFormat(date, QTextCharFormat());
    m_marked.clear();
    // Six weeks at most are shown, from the week the month starts in.
    const QDate first(m_calendar.yearShown(), m_calendar.monthShown(), 1);
    QTextCharFormat format;
    format.setForeground(m_calendar.weekdayTextFormat(Qt::Sunday).foreground());
    for (const TJapaneseHoliday &holiday :
         JapaneseHolidaysBetween(first.addDays(-7), first.addMonths(1).addDays(13))) {
        format.setToolTip(HolidayDisplayName(holiday));
        m_calendar.setDateTextFormat(holiday.Date, format);
        m_marked.append(holiday.Date);
    }
}
