#include "list/ExpandTemplate.h"

QByteArray ExpandTemplate(const QByteArray &tmpl, QDate)
{
    return tmpl; // placeholder
}
