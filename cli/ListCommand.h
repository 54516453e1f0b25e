#pragma once

#include "cli/Command.h"

#include <QDate>

class Console;
class Workspace;

// Prints the rows for a provision date as the window's list shows them: status, data
// name and expansion, in columns aligned for a terminal under the window's headers.
class ListCommand : public Command
{
public:
    ListCommand(const Workspace &workspace, QDate date, Console &console);
    int Run() override;

private:
    const Workspace &m_workspace;
    QDate m_date;
    Console &m_console;
};
