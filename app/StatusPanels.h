#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class ElidedLabel;
class FetchRun;
class ProgressPanel;
class QLabel;
class QPainter;
class QRect;
class QStatusBar;

// The three panels of the main window's status bar: 0 the hint, 1 the data name of the
// row being fetched, 2 the owner-drawn progress of its transfer (its text is the byte
// count). Texts show as plain text: data names come from the settings file. When a run
// ends, panel 0 sums it up ("取得 3 件、失敗 1 件", after a cancel "中止しました（取得 2 件）")
// until the next run or until the rows change (ForgetRun); a hint shows over that line, and
// the line comes back when the hint goes.
class StatusPanels
{
public:
    // Adds the panels to `bar`, which owns them.
    explicit StatusPanels(QStatusBar &bar);

    // Shows what `run` reports; `titleOf` gives the data name of a row. The run must
    // not outlive the panels' use of it.
    void Follow(FetchRun &run, std::function<QString(int row)> titleOf);

    // Panel 0 keeps its width of 200 pixels: a longer `hint` shows cut short with "…",
    // and whole in the panel's tool tip. An empty hint (the pointer left the command)
    // brings back the last run's line, if any.
    void ShowHint(const QString &hint);
    // The user cancels the run under way: panels 1 and 2 empty at once, and the run's end
    // reads "中止しました（取得 2 件）" with the files fetched before the cancel: a cancel
    // is no failure.
    void Cancelling();
    // The rows no longer are those the last run worked on (another date, a changed item,
    // a tick by hand): its line goes.
    void ForgetRun();
    // What a fetch run reports. Panels 1 and 2 show the transfer of row `row`, whose data
    // name is `title`, from its start until that row is finished or the run ends; a row
    // that never started (nothing to fetch) leaves them alone.
    void RunStarted();
    void RowStarted(int row, const QString &title);
    // Only a transfer of announced size (`total` > 0) shows progress.
    void BytesReceived(qint64 received, qint64 total);
    // A row whose file was `stored` counts as fetched, any other as failed.
    void RowFinished(int row, bool stored);
    // `failed`: a failure ended the run, and the row it cut short counts as failed.
    void RunEnded(bool failed);
    void Clear();

private:
    // Draws panel 2: the bar and the text of ProgressPanel::Paint.
    void StatusBar1DrawPanel(QPainter &painter, const QRect &rect) const;

    QStatusBar &m_bar;
    ElidedLabel *m_hint;
    QLabel *m_fetching;
    ProgressPanel *m_progress;
    // What the progress panel draws: the bytes of the transfer under way and its
    // announced size, counted only while a size is announced.
    qint64 m_receivedBytes = 0;
    qint64 m_contentLength = -1;
    // The row whose transfer the panels show; -1 when none.
    int m_fetchingRow = -1;
    // The rows of the run so far: files stored, and rows that ended without one.
    int m_fetched = 0;
    int m_failed = 0;
    // The run under way was cancelled by the user.
    bool m_cancelled = false;
    // What panel 0 says of the last run, shown whenever no hint is.
    QString m_runLine;
};
