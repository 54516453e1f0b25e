#pragma once

#include <QStyledItemDelegate>

// Draws an item view's cells as the standard delegate does, and shows their tool tips
// as plain text: a row's result may be a server's reason phrase, which is never markup.
class PlainTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};
