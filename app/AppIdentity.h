#pragma once

#include <QIcon>
#include <QString>

// The program's names as the user sees them.
namespace AppIdentity {

// The application title: taskbar entry and the caption of error boxes.
QString Title();

// The main window's caption; longer than the title and ends with it.
QString Caption();

// The version number, from project(VERSION) in the build; the application object
// carries it too. The program's version block is made from the same number.
QString Version();

// The application's icon: the windows' icon and the about box's picture. An installed
// program's menu entry shows the same picture, installed from the same file.
QIcon Icon();

// The name of the installed desktop entry without ".desktop", by which the desktop
// matches the windows to the menu entry and its icon.
QString DesktopFileName();

} // namespace AppIdentity
