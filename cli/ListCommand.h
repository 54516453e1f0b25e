#pragma once

#include "cli/Command.h"

#include <QDate>
#include <QList>

class Console;
class Workspace;

// Prints the rows for provision dates as the window's list shows them: status, data
// name and expansion, in columns aligned for a terminal under the window's headers; the
// date first when there is more than one. A dry run of fetch: nothing is fetched or
// remembered.
class ListCommand : public Command
{
public:
    ListCommand(const Workspace &workspace, QList<QDate> dates, Console &console);
    int Run() override;

private:
    const Workspace &m_workspace;
    QList<QDate> m_dates;
    Console &m_console;
};
