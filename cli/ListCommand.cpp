#include "cli/ListCommand.h"

#include "cli/Console.h"
#include "cli/TerminalText.h"
#include "list/ListRows.h"
#include "settings/Workspace.h"
#include "util/SjisCodec.h"

#include <array>

ListCommand::ListCommand(const Workspace &workspace, QList<QDate> dates, Console &console)
    : m_workspace(workspace), m_dates(std::move(dates)), m_console(console)
{
}

int ListCommand::Run()
{
    using TLine = std::array<QString, 5>;
    QList<TLine> lines{{QStringLiteral("日付"), QStringLiteral("状態"), QStringLiteral("データ名"),
                        QStringLiteral("URL"), QStringLiteral("結果")}};
    bool results = false;
    for (const QDate &date : std::as_const(m_dates)) {
        for (const TListRow &row : m_workspace.RowsFor(date)) {
            // A day the provider publishes nothing on says why in its rows' results.
            results = results || !row.Result.isEmpty();
            lines.append({date.toString(Qt::ISODate),
                          TerminalText::Printable(SjisCodec::ToUnicode(row.Caption)),
                          TerminalText::Printable(SjisCodec::ToUnicode(row.Title)),
                          TerminalText::Printable(SjisCodec::ToUnicode(row.Expansion)),
                          TerminalText::Printable(SjisCodec::ToUnicode(row.Result))});
        }
    }
    // One date needs no column of its own; the results only when there are any.
    const size_t first = m_dates.size() > 1 ? 0 : 1;
    const size_t last = results ? 4 : 3;
    std::array<int, 4> widths{};
    for (const TLine &line : std::as_const(lines)) {
        for (size_t c = first; c < last; ++c)
            widths[c] = qMax(widths[c], TerminalText::Width(line[c]));
    }
    for (const TLine &line : std::as_const(lines)) {
        QString text;
        for (size_t c = first; c < last; ++c)
            text += TerminalText::PadRight(line[c], widths[c]) + QStringLiteral("  ");
        // No blanks after the last column.
        m_console.Print(results && line[last].isEmpty() ? text.trimmed() : text + line[last]);
    }
    return Success;
}
