#include "app/DatePickerCalendar.h"

#include "app/DesignFont.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLocale>
#include <QSpinBox>
#include <QToolButton>

namespace {

const QLocale Japanese(QLocale::Japanese, QLocale::Japan);

} // namespace

DatePickerCalendar::DatePickerCalendar(QWidget *parent) : QCalendarWidget(parent)
{
    setLocale(Japanese);
    setFirstDayOfWeek(Qt::Sunday);
    PutYearFirst();
}

void DatePickerCalendar::SetUp(QDateEdit &picker)
{
    picker.setLocale(Japanese);
    QFont font = DesignFont();
    font.setPixelSize(13);
    picker.setFont(font);
    picker.setCalendarWidget(new DatePickerCalendar(&picker));
}

// Qt names the year and the month in the navigation bar by the locale, but shows the month
// first, and the year as a bare number.
void DatePickerCalendar::PutYearFirst()
{
    auto *yearEdit = findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"));
    auto *yearButton = findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton"));
    auto *monthButton = findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    QWidget *bar = findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
    auto *row = bar ? qobject_cast<QHBoxLayout *>(bar->layout()) : nullptr;
    if (!yearEdit || !yearButton || !monthButton || !row)
        return;
    // The year button shows the editor's text, which the year is typed into.
    yearEdit->setSuffix(QStringLiteral("年"));
    yearButton->setText(yearEdit->text());
    const int year = row->indexOf(yearButton);
    if (row->indexOf(monthButton) < year) {
        row->removeWidget(monthButton);
        row->insertWidget(year, monthButton);
    }
}
