#pragma once

#include <QPoint>
#include <QRect>

class QMainWindow;
class QToolBar;

// Where a tool bar sits in the main window's top tool bar area, the one container of
// movable bands, and how it is moved there or made to float.
namespace ToolBarPlacement {

// The place of a docked tool bar relative to the top left of the top tool bar area
// (x left, y top).
QPoint DockedPlace(QMainWindow &window, const QToolBar &bar);

// Docks `bar` into the top tool bar area as near to `place` (relative as above) as the
// area's rows allow: into the row that covers place.y, or a new row where none does,
// before the first bar of that row that starts at or right of place.x. Other bars keep
// their rows and order.
void DockAt(QMainWindow &window, QToolBar &bar, QPoint place);

// Makes `bar` float in a window of its own with the client rectangle `rect` on the
// screen, as dragging it out of the area would. Leaves it hidden.
void FloatAt(QToolBar &bar, const QRect &rect);

} // namespace ToolBarPlacement
