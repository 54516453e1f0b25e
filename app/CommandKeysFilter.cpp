#include "app/CommandKeysFilter.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>

CommandKeysFilter::CommandKeysFilter(QList<QAction *> commands, QObject *parent)
    : QObject(parent), m_commands(std::move(commands))
{
}

void CommandKeysFilter::Watch(QWidget &widget)
{
    widget.installEventFilter(this);
    const QList<QLineEdit *> editors = widget.findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly);
    for (QLineEdit *editor : editors)
        editor->installEventFilter(this);
}

bool CommandKeysFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // The arrows and Home of the number pad are the same keys to a shortcut.
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    for (const QAction *command : m_commands) {
        if (command->isEnabled() && command->shortcuts().contains(pressed)) {
            // Left unaccepted, the override does not happen and the shortcut runs.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
