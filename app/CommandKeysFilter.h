#pragma once

#include <QList>
#include <QObject>

class QAction;
class QWidget;

// Lets commands of the window take their keys from a widget that would keep them for
// itself: the date picker's editor claims Ctrl+← and Ctrl+→ to move by words and Ctrl+Home
// to go to its start. While a command is enabled its keys run it there as anywhere in the
// window; the widget keeps every other key.
class CommandKeysFilter : public QObject
{
public:
    CommandKeysFilter(QList<QAction *> commands, QObject *parent);

    // Filters `widget` and its line edit: the key goes to the line edit first, then to the
    // spin box around it, and each would claim it.
    void Watch(QWidget &widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QAction *> m_commands;
};
