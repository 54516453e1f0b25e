#pragma once

class QString;
class QWidget;

// Opens the help page at `path` with the desktop's handler for HTML. A page that is
// missing, or that nothing can open, is reported in an error box over `parent` that
// names the page's path.
void OpenHelpPage(QWidget *parent, const QString &path);
