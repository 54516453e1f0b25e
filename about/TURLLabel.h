#pragma once

#include <QColor>
#include <QLabel>

#include <functional>

// A label whose caption is a web or mail address. It shows a pointing hand, changes
// its text colour while the pointer is over it (HotColor) and while the left button
// is held on it (PushedColor), and opens its caption when the left button is pressed
// (Executable). A caption holding a mail address opens as a "mailto:" link.
//
// OnMouseDown and OnMouseUp are raised before the label's own reaction.
class TURLLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(bool Executable READ Executable WRITE SetExecutable)
    Q_PROPERTY(bool HotTrack READ HotTrack WRITE SetHotTrack)
    Q_PROPERTY(QColor HotColor READ HotColor WRITE SetHotColor)
    Q_PROPERTY(QColor PushedColor READ PushedColor WRITE SetPushedColor)
    Q_PROPERTY(QColor FontColor READ FontColor WRITE SetFontColor)

public:
    // Opens a text as the desktop does for a link.
    using Opener = std::function<void(const QString &text)>;

    explicit TURLLabel(QWidget *parent = nullptr);

    bool Executable() const { return m_executable; }
    void SetExecutable(bool on) { m_executable = on; }
    bool HotTrack() const { return m_hotTrack; }
    void SetHotTrack(bool on);
    QColor HotColor() const { return m_hotColor; }
    void SetHotColor(const QColor &color);
    QColor PushedColor() const { return m_pushedColor; }
    void SetPushedColor(const QColor &color);

    // The colour the caption is painted in.
    QColor FontColor() const;
    void SetFontColor(const QColor &color);

    // What a press opens for a caption: a caption that contains "@" and not "mailto:"
    // gets "mailto:" in front; both tests are case-sensitive.
    static QString OpenText(const QString &caption);

    // Replaces the way texts are opened; the default hands them to the desktop.
    void SetOpener(Opener opener) { m_opener = std::move(opener); }
    // The default: the desktop's handler for the link, whose outcome is not reported.
    static void OpenWithDesktop(const QString &text);

Q_SIGNALS:
    void OnMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void OnMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_executable = false;
    bool m_hotTrack = true;
    QColor m_hotColor{0, 255, 255};
    QColor m_pushedColor{255, 0, 0};
    // The text colour when the pointer last came in; black until it first does.
    QColor m_savedColor{0, 0, 0};
    Opener m_opener = &TURLLabel::OpenWithDesktop;
};
