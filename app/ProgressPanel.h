#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

// The owner-drawn last panel of the status bar. Its design width is PanelWidth pixels;
// as the status bar's last panel it stretches to the bar's right edge, and the drawing
// gets that whole rectangle, so that the bar's length follows the percentage across it.
class ProgressPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int PanelWidth = 50;

    explicit ProgressPanel(QWidget *parent = nullptr);

    // The panel's text: empty means nothing to draw. Every call repaints.
    void SetText(const QString &text);
    const QString &Text() const { return m_text; }

    // The panel's rectangle in widget coordinates: from its left edge to the status
    // bar's right edge, and never narrower than the design width.
    QRect PanelRect() const;

    // The drawing handler; without one the panel paints its background only.
    std::function<void(QPainter &painter, const QRect &rect)> OnDrawPanel;

    // The drawing itself: background; then, when the panel has text and the size is
    // known, the navy bar from the left edge (not limited to the rectangle) and the
    // red text at (left + 10, top + 2) without a background of its own.
    static void Paint(QPainter &painter, const QRect &rect, const QColor &background,
                      const QString &panelText, qint64 receivedBytes, qint64 contentLength);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
