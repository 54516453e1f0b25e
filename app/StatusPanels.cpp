#include "app/StatusPanels.h"

#include "app/ElidedLabel.h"
#include "app/ProgressPanel.h"
#include "fetch/FetchRun.h"

#include <QLabel>
#include <QStatusBar>

namespace {

constexpr int HintWidth = 200;
constexpr int FetchingWidth = 150;

// A label of `bar` with the width of its design, which its text never changes.
template <class Label> Label *PlainLabel(QStatusBar &bar, const char *name, int width)
{
    auto *label = new Label(&bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedWidth(width);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

StatusPanels::StatusPanels(QStatusBar &bar)
    : m_bar(bar), m_hint(PlainLabel<ElidedLabel>(bar, "StatusPanel0", HintWidth)),
      m_fetching(PlainLabel<QLabel>(bar, "StatusPanel1", FetchingWidth)),
      m_progress(new ProgressPanel(&bar))
{
    m_progress->setObjectName(QStringLiteral("StatusPanel2"));
    m_progress->OnDrawPanel = [this](QPainter &painter, const QRect &rect) {
        StatusBar1DrawPanel(painter, rect);
    };
    bar.addWidget(m_hint);
    bar.addWidget(m_fetching);
    bar.addWidget(m_progress, 1);
}

void StatusPanels::Follow(FetchRun &run, std::function<QString(int row)> titleOf)
{
    // The bar is the context: it goes with the window, after the run.
    QObject::connect(&run, &FetchRun::RunStarted, &m_bar, [this] { RunStarted(); });
    QObject::connect(
        &run, &FetchRun::RowStarted, &m_bar,
        [this, titleOf = std::move(titleOf)](int row) { RowStarted(row, titleOf(row)); });
    QObject::connect(&run, &FetchRun::BytesReceived, &m_bar,
                     [this](qint64 received, qint64 total) { BytesReceived(received, total); });
    QObject::connect(
        &run, &FetchRun::RowFinished, &m_bar,
        [this](int row, const QByteArray &, bool stored) { RowFinished(row, stored); });
    QObject::connect(&run, &FetchRun::RunEnded, &m_bar,
                     [this](const QString &failure) { RunEnded(!failure.isEmpty()); });
}

void StatusPanels::ShowHint(const QString &hint)
{
    // A hint longer than the panel shows cut short, whole in the panel's tool tip: a wider
    // panel would widen the window, and with it its smallest width and the rectangle it
    // stores.
    m_hint->setText(hint.isEmpty() ? m_runLine : hint);
}

void StatusPanels::Cancelling()
{
    m_cancelled = true;
    Clear();
}

void StatusPanels::ForgetRun()
{
    // A hint or a message shown over the line stays.
    if (m_hint->text() == m_runLine)
        m_hint->clear();
    m_runLine.clear();
}

void StatusPanels::RunStarted()
{
    m_fetched = 0;
    m_failed = 0;
    m_cancelled = false;
    ForgetRun();
}

void StatusPanels::RowStarted(int row, const QString &title)
{
    m_fetchingRow = row;
    m_receivedBytes = 0;
    m_contentLength = -1;
    m_fetching->setText(title + QStringLiteral("取得中"));
}

void StatusPanels::BytesReceived(qint64 received, qint64 total)
{
    if (total <= 0)
        return;
    m_receivedBytes = received;
    m_contentLength = total;
    m_progress->SetText(QString::number(received));
}

void StatusPanels::RowFinished(int row, bool stored)
{
    ++(stored ? m_fetched : m_failed);
    if (row != m_fetchingRow)
        return;
    m_fetchingRow = -1;
    Clear();
}

void StatusPanels::RunEnded(bool failed)
{
    if (m_fetchingRow >= 0) {
        if (failed)
            ++m_failed;
        Clear();
    }
    m_fetchingRow = -1;
    m_runLine = m_cancelled ? QStringLiteral("中止しました（取得 %1 件）").arg(m_fetched)
                            : QStringLiteral("取得 %1 件、失敗 %2 件").arg(m_fetched).arg(m_failed);
    m_cancelled = false;
    ShowHint(QString());
}

void StatusPanels::Clear()
{
    ShowHint(QString());
    m_fetching->setText(QString());
    m_progress->SetText(QString());
}

void StatusPanels::StatusBar1DrawPanel(QPainter &painter, const QRect &rect) const
{
    ProgressPanel::Paint(painter, rect, m_bar.palette().color(QPalette::Window), m_progress->Text(),
                         m_receivedBytes, m_contentLength);
}
