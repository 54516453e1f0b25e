#pragma once

#include <QString>

// The program's names as the user sees them.
namespace AppIdentity {

// The application title: taskbar entry and the caption of error boxes.
QString Title();

// The main window's caption; longer than the title and ends with it.
QString Caption();

} // namespace AppIdentity
