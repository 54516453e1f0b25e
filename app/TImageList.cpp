#include "app/TImageList.h"

#include "app/PictureIcon.h"

namespace {
constexpr int PictureCount = 14;
}

TImageList::TImageList(QObject *parent) : QObject(parent)
{
    for (int i = 0; i < PictureCount; ++i)
        m_icons.append(
            PictureIcon(QStringLiteral(":/icons/%1.svg").arg(i, 2, 10, QLatin1Char('0'))));
}

QIcon TImageList::Icon(int index) const
{
    return index >= 0 && index < Count() ? m_icons.at(index) : QIcon();
}
