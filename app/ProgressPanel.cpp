#include "app/ProgressPanel.h"

#include "fetch/ProgressFormat.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

ProgressPanel::ProgressPanel(QWidget *parent) : QWidget(parent) {}

void ProgressPanel::SetText(const QString &text)
{
    m_text = text;
    update(); // coalesced by Qt when blocks arrive faster than paints
}

void ProgressPanel::Paint(QPainter &painter, const QRect &rect, const QColor &background,
                          const QString &panelText, qint64 receivedBytes, qint64 contentLength)
{
    painter.fillRect(rect, background);
    if (panelText.isEmpty() || !HasProgress(contentLength))
        return;
    const TProgressFigures progress = ComputeProgress(receivedBytes, contentLength, rect.width());
    painter.fillRect(QRect(rect.left(), rect.top(), progress.BarWidth, rect.height()),
                     QColor(0, 0, 128));
    painter.setPen(QColor(255, 0, 0));
    painter.setBackgroundMode(Qt::TransparentMode);
    const QFontMetrics metrics(painter.font());
    painter.drawText(QPoint(rect.left() + 10, rect.top() + 2 + metrics.ascent()), progress.Text);
}

QRect ProgressPanel::PanelRect() const
{
    const int barRight = parentWidget() ? parentWidget()->width() : x() + width();
    return QRect(0, 0, std::max(PanelWidth, barRight - x()), height());
}

QSize ProgressPanel::sizeHint() const
{
    return QSize(PanelWidth, fontMetrics().height() + 4);
}

QSize ProgressPanel::minimumSizeHint() const
{
    return QSize(PanelWidth, 0);
}

void ProgressPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    if (OnDrawPanel)
        OnDrawPanel(painter, PanelRect());
    else
        painter.fillRect(PanelRect(), palette().color(QPalette::Window));
}
