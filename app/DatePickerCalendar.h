#pragma once

#include <QCalendarWidget>

class QDateEdit;

// The drop-down calendar of the main window's date picker, in Japanese whatever the
// process locale: the year before the month ("2000年" "5月"), the days of the week as
// 日 月 火 水 木 金 土, weeks starting on Sunday.
class DatePickerCalendar : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit DatePickerCalendar(QWidget *parent = nullptr);

    // Sets up `picker` with this calendar as its drop-down, in the same locale and its font
    // of the design.
    static void SetUp(QDateEdit &picker);

private:
    void PutYearFirst();
};
