#include "app/ElidedLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QRect ElidedLabel::TextRect() const
{
    const int m = margin();
    return contentsRect().marginsRemoved(QMargins(m, m, m, m));
}

bool ElidedLabel::Elided() const
{
    return fontMetrics().horizontalAdvance(text()) > TextRect().width();
}

void ElidedLabel::paintEvent(QPaintEvent *event)
{
    if (!Elided()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect rect = TextRect();
    style()->drawItemText(&painter, rect, QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(),
                          fontMetrics().elidedText(text(), Qt::ElideRight, rect.width()),
                          foregroundRole());
}

bool ElidedLabel::event(QEvent *event)
{
    // The tool tip follows the text and the width as they are when it is asked for.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (Elided()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), text(), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QLabel::event(event);
}
