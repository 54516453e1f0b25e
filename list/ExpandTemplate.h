#pragma once

#include <QByteArray>
#include <QDate>

// Expands the date escapes %kD, %kI, %kd and %ki of a file-name template.
QByteArray ExpandTemplate(const QByteArray &tmpl, QDate date);
