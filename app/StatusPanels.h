#pragma once

#include <QString>
#include <QtGlobal>

class ProgressPanel;
class QLabel;
class QPainter;
class QRect;
class QStatusBar;

// The three panels of the main window's status bar: 0 the hint, 1 the data name of the
// row being fetched, 2 the owner-drawn progress of its transfer (its text is the byte
// count). Texts show as plain text: data names come from the settings file.
class StatusPanels
{
public:
    // Adds the panels to `bar`, which owns them.
    explicit StatusPanels(QStatusBar &bar);

    void ShowHint(const QString &hint);
    // What a fetch run reports. Panels 1 and 2 show the transfer of row `row`, whose data
    // name is `title`, from its start until that row is finished or the run ends; a row
    // that never started (nothing to fetch) leaves them alone.
    void RowStarted(int row, const QString &title);
    // Only a transfer of announced size (`total` > 0) shows progress.
    void BytesReceived(qint64 received, qint64 total);
    void RowFinished(int row);
    void RunEnded();
    void Clear();

private:
    // Draws panel 2: the bar and the text of ProgressPanel::Paint.
    void StatusBar1DrawPanel(QPainter &painter, const QRect &rect) const;

    QStatusBar &m_bar;
    QLabel *m_hint;
    QLabel *m_fetching;
    ProgressPanel *m_progress;
    // What the progress panel draws: the bytes of the transfer under way and its
    // announced size, counted only while a size is announced.
    qint64 m_receivedBytes = 0;
    qint64 m_contentLength = -1;
    // The row whose transfer the panels show; -1 when none.
    int m_fetchingRow = -1;
};
