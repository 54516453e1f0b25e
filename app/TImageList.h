#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

// The pictures of the commands, 16 x 16, addressed by index 0..13; menus, tool bar
// and pop-up menu all take theirs from here.
class TImageList : public QObject
{
    Q_OBJECT
public:
    explicit TImageList(QObject *parent = nullptr);

    int Count() const { return static_cast<int>(m_icons.size()); }
    // An empty icon for an index out of range.
    QIcon Icon(int index) const;

private:
    QList<QIcon> m_icons;
};
