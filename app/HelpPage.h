#pragma once

class DesktopOpener;
class QString;
class QWidget;

// Opens the help page at `path` through `opener`, with the desktop's program for HTML. A page
// that is missing, or that nothing can open, is reported in an error box over `parent` that
// names the page's path, so that it can be opened by hand.
void OpenHelpPage(DesktopOpener &opener, QWidget *parent, const QString &path);
