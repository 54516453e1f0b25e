#include "about/TURLLabel.h"

#include "about/HandPointCursor.h"

#include <QDesktopServices>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QUrl>

TURLLabel::TURLLabel(QWidget *parent) : QLabel(parent)
{
    setCursor(HandPointCursor::Make());
}

void TURLLabel::SetHotTrack(bool on)
{
    if (m_hotTrack == on)
        return;
    m_hotTrack = on;
    update();
}

void TURLLabel::SetHotColor(const QColor &color)
{
    if (m_hotColor == color)
        return;
    m_hotColor = color;
    update();
}

void TURLLabel::SetPushedColor(const QColor &color)
{
    if (m_pushedColor == color)
        return;
    m_pushedColor = color;
    update();
}

QColor TURLLabel::FontColor() const
{
    return palette().color(QPalette::WindowText);
}

void TURLLabel::SetFontColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QString TURLLabel::OpenText(const QString &caption)
{
    if (caption.contains(QLatin1Char('@')) && !caption.contains(QLatin1String("mailto:")))
        return QStringLiteral("mailto:") + caption;
    return caption;
}

void TURLLabel::OpenWithDesktop(const QString &text)
{
    QDesktopServices::openUrl(QUrl::fromUserInput(text));
}

void TURLLabel::enterEvent(QEnterEvent *event)
{
    QLabel::enterEvent(event);
    if (m_hotTrack) {
        m_savedColor = FontColor();
        SetFontColor(m_hotColor);
    }
}

void TURLLabel::leaveEvent(QEvent *event)
{
    QLabel::leaveEvent(event);
    if (m_hotTrack)
        SetFontColor(m_savedColor);
}

void TURLLabel::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT OnMouseDown(event->button(), event->modifiers(), event->position().toPoint());
    if (event->button() != Qt::LeftButton)
        return;
    if (m_hotTrack)
        SetFontColor(m_pushedColor);
    // Opened on the press: releasing outside the label does not take it back.
    if (m_executable && m_opener)
        m_opener(OpenText(text()));
}

void TURLLabel::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    Q_EMIT OnMouseUp(event->button(), event->modifiers(), event->position().toPoint());
    if (event->button() != Qt::LeftButton || !m_hotTrack)
        return;
    // Where the pointer is now, not where the event says.
    const bool inside = rect().contains(mapFromGlobal(QCursor::pos()));
    SetFontColor(inside ? m_hotColor : m_savedColor);
}
