#pragma once

#include <QByteArray>
#include <QDate>

// Expands the date escapes %kD, %kI, %kd and %ki (k a digit) of a file-name template.
// D and d shift the working date k days back, I and i k days forward; D and I print
// YYYYMMDD, d and i YYMMDD. Shifts accumulate over the template and each call starts
// again from `date`. A '%' followed by a non-digit and an escape letter ends the
// expansion; any other '%' is dropped. Works on Shift-JIS bytes and never fails; an
// invalid date prints zeros.
QByteArray ExpandTemplate(const QByteArray &tmpl, QDate date);
