#pragma once

#include <QFont>

// The window font of the main window and every dialog: a Japanese proportional gothic at
// 12 pixels.
QFont DesignFont();
