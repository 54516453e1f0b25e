#include "cli/ListCommand.h"

#include "cli/Console.h"
#include "cli/TerminalText.h"
#include "list/ListRows.h"
#include "settings/Workspace.h"
#include "util/SjisCodec.h"

#include <array>

ListCommand::ListCommand(const Workspace &workspace, QDate date, Console &console)
    : m_workspace(workspace), m_date(date), m_console(console)
{
}

int ListCommand::Run()
{
    using TLine = std::array<QString, 3>;
    QList<TLine> lines{{QStringLiteral("状態"), QStringLiteral("データ名"), QStringLiteral("URL")}};
    for (const TListRow &row : m_workspace.RowsFor(m_date)) {
        lines.append({TerminalText::Printable(SjisCodec::ToUnicode(row.Caption)),
                      TerminalText::Printable(SjisCodec::ToUnicode(row.Title)),
                      TerminalText::Printable(SjisCodec::ToUnicode(row.Expansion))});
    }
    std::array<int, 2> widths{};
    for (const TLine &line : std::as_const(lines)) {
        for (size_t c = 0; c < widths.size(); ++c)
            widths[c] = qMax(widths[c], TerminalText::Width(line[c]));
    }
    for (const TLine &line : std::as_const(lines)) {
        m_console.Print(TerminalText::PadRight(line[0], widths[0]) + QStringLiteral("  ") +
                        TerminalText::PadRight(line[1], widths[1]) + QStringLiteral("  ") +
                        line[2]);
    }
    return Success;
}
