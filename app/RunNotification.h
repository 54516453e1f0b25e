#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class FetchRun;
class QThread;
class QWidget;

// Tells the person who is elsewhere on the desktop that a window run has ended: when the window
// is not the active one at the run's end (minimised, or another window in front), one desktop
// notification through the same service as the command line's (DesktopNotifier) says how many
// files were fetched and failed, "取得 3 件、失敗 1 件", and names the failed ones by data name.
// A run cancelled by the user, or one that did nothing, tells nothing. The notifier waits for the
// service's answer (up to its timeout), so it runs on a thread of its own and the window never
// waits; where no notification service runs, nothing happens.
class RunNotification : public QObject
{
    Q_OBJECT
public:
    // `window` is the one whose activity counts; `title(row)` is the data name of a row.
    RunNotification(FetchRun &run, QWidget &window, std::function<QString(int row)> title,
                    QObject *parent = nullptr);
    // Waits for notifications still under way, each bounded by the notifier's timeout.
    ~RunNotification() override;

    // The user cancelled the run under way: its end tells nothing.
    void Cancelled() { m_cancelled = true; }
    // True while a notification waits for the service's answer.
    bool Sending() const;

    // The notification's texts for a run with `fetched` files fetched and the data names of the
    // failed ones; `failure` is what ended the run, when something did.
    static QString Summary(int fetched, int failed);
    static QString Body(const QStringList &failedNames, const QString &failure);

    // How long the service may take to answer.
    static constexpr int TimeoutMs = 1000;

private:
    void OnRunEnded(const QString &failure);
    void Send(const QString &summary, const QString &body);

    QWidget &m_window;
    std::function<QString(int)> m_title;
    int m_fetched = 0;
    QStringList m_failed;
    bool m_cancelled = false;
    std::vector<std::unique_ptr<QThread>> m_sending;
};
