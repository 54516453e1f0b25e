#include "cli/FetchOutput.h"

#include "cli/Console.h"
#include "cli/TerminalText.h"
#include "fetch/ProgressFormat.h"

#include <QStringList>

FetchOutput::FetchOutput(Console &console, TMode mode, std::function<qint64()> clockMs)
    : m_console(console), m_mode(mode), m_clockMs(std::move(clockMs))
{
    if (!m_clockMs) {
        m_elapsed.start();
        m_clockMs = [this] { return m_elapsed.elapsed(); };
    }
}

QString FetchOutput::RowLine(TMode mode, QDate date, const QString &title, const QString &expansion,
                             const QString &result)
{
    QStringList fields{date.toString(Qt::ISODate), TerminalText::Printable(title),
                       TerminalText::Printable(expansion)};
    if (!result.isNull())
        fields.append(TerminalText::Printable(result));
    return fields.join(mode == TMode::Terminal ? QStringLiteral("  ") : QStringLiteral("\t"));
}

QString FetchOutput::ProgressText(qint64 received, qint64 total)
{
    if (total <= 0)
        return QStringLiteral("%1KB").arg(received / 1024);
    const TProgressFigures progress = ComputeProgress(received, total, BarCells);
    const int cells = qBound(0, progress.BarWidth, BarCells);
    return u'[' + QString(cells, u'#') + QString(BarCells - cells, u' ') + QStringLiteral("]  ") +
           progress.Text;
}

void FetchOutput::RowStarted(QDate date, const QString &title, const QString &expansion)
{
    if (m_mode != TMode::Terminal)
        return;
    m_liveLabel = RowLine(m_mode, date, title, expansion, {});
    m_lastDrawMs = m_clockMs();
    m_console.Show(m_liveLabel);
}

void FetchOutput::BytesReceived(qint64 received, qint64 total)
{
    if (m_mode != TMode::Terminal || m_liveLabel.isEmpty())
        return;
    const qint64 now = m_clockMs();
    if (now - m_lastDrawMs < RedrawIntervalMs)
        return;
    m_lastDrawMs = now;
    // The counts stay in view: the label gives way when the terminal is narrow.
    const QString progress = QStringLiteral("  ") + ProgressText(received, total);
    const int room = m_console.Columns() - 1 - TerminalText::Width(progress);
    m_console.Show(TerminalText::Fit(m_liveLabel, qMax(room, 0)) + progress);
}

void FetchOutput::RowFinished(QDate date, const QString &title, const QString &expansion,
                              const QString &result, bool stored)
{
    m_tally.AddFinished(date, TerminalText::Printable(title), TerminalText::Printable(expansion),
                        TerminalText::Printable(result), stored);
    ShowFinished(date, title, expansion, result, stored);
}

void FetchOutput::RowStopped(QDate date, const QString &title, const QString &expansion,
                             const QString &result)
{
    m_tally.AddStopped();
    ShowFinished(date, title, expansion, result, false);
}

void FetchOutput::ShowFinished(QDate date, const QString &title, const QString &expansion,
                               const QString &result, bool stored)
{
    m_liveLabel.clear();
    const QString line = RowLine(m_mode, date, title, expansion, result);
    if (!stored)
        m_console.Error(line);
    else if (m_mode != TMode::Quiet)
        m_console.Print(line);
}

void FetchOutput::RowRetrying(QDate date, const QString &title, const QString &expansion,
                              const QString &reason, const QString &next)
{
    if (m_mode == TMode::Quiet)
        return;
    m_liveLabel.clear();
    // RowLine has made each field printable; its tabs stay.
    m_console.Warning(
        RowLine(m_mode, date, title, expansion, reason + QStringLiteral("; ") + next));
}

void FetchOutput::RowNotPublished(QDate date, const QString &title, const QString &expansion,
                                  const QString &result)
{
    m_liveLabel.clear();
    ++m_tally.NotYetPublished;
    if (m_mode != TMode::Quiet)
        m_console.Print(RowLine(m_mode, date, title, expansion, result));
}

void FetchOutput::RowGivenUp(QDate date, const QString &title, const QString &expansion,
                             const QString &result)
{
    m_liveLabel.clear();
    if (++m_tally.GivenUp == 1) {
        m_tally.FirstGivenUp = date.toString(Qt::ISODate) + u' ' + TerminalText::Printable(title) +
                               QStringLiteral(": ") + TerminalText::Printable(expansion);
    }
    m_console.Warning(RowLine(m_mode, date, title, expansion, result));
}

void FetchOutput::DateClosed(QDate date, const QString &reason)
{
    if (m_mode == TMode::Quiet)
        return;
    m_liveLabel.clear();
    const QString separator =
        m_mode == TMode::Terminal ? QStringLiteral("  ") : QStringLiteral("\t");
    m_console.Print(date.toString(Qt::ISODate) + separator +
                    tr("%1: nothing to fetch").arg(TerminalText::Printable(reason)));
}

void FetchOutput::Message(const QString &text)
{
    m_liveLabel.clear();
    m_console.Error(TerminalText::Printable(text));
}

void FetchOutput::Warning(const QString &text)
{
    if (m_mode == TMode::Quiet)
        return;
    m_liveLabel.clear();
    m_console.Warning(TerminalText::Printable(text));
}

void FetchOutput::Summary()
{
    if (m_mode == TMode::Quiet)
        return;
    m_liveLabel.clear();
    m_console.Print(m_tally.SummaryLine());
}
