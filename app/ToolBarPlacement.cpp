#include "app/ToolBarPlacement.h"

#include <QLayout>
#include <QMainWindow>
#include <QToolBar>

#include <algorithm>
#include <vector>

namespace ToolBarPlacement {

namespace {

constexpr Qt::ToolBarArea Area = Qt::TopToolBarArea;

// Lays the window out now, so that the bars' geometries are current even before the
// window is first shown.
void Relayout(QMainWindow &window)
{
    if (QLayout *layout = window.layout())
        layout->activate();
}

QPoint AreaOrigin(const QMainWindow &window)
{
    QPoint origin = window.contentsRect().topLeft();
    const QWidget *menu = window.menuWidget();
    if (menu && !menu->isWindow() && menu->isVisibleTo(&window))
        origin.setY(menu->geometry().bottom() + 1);
    return origin;
}

struct Row
{
    int top = 0;
    int bottom = 0;               // one past the last pixel
    std::vector<QToolBar *> bars; // from left to right
};

// The rows of the visible docked bars of the area other than `except`, top to bottom.
std::vector<Row> Rows(QMainWindow &window, const QToolBar &except, QPoint origin)
{
    std::vector<QToolBar *> bars;
    const QList<QToolBar *> children = window.findChildren<QToolBar *>(Qt::FindDirectChildrenOnly);
    for (QToolBar *bar : children) {
        if (bar != &except && !bar->isHidden() && !bar->isFloating() &&
            window.toolBarArea(bar) == Area)
            bars.push_back(bar);
    }
    std::sort(bars.begin(), bars.end(), [](const QToolBar *a, const QToolBar *b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    std::vector<Row> rows;
    for (QToolBar *bar : bars) {
        const int top = bar->y() - origin.y();
        if (rows.empty() || rows.back().top != top)
            rows.push_back(Row{top, top, {}});
        rows.back().bottom = std::max(rows.back().bottom, top + bar->height());
        rows.back().bars.push_back(bar);
    }
    return rows;
}

} // namespace

QPoint DockedPlace(QMainWindow &window, const QToolBar &bar)
{
    Relayout(window);
    return bar.pos() - AreaOrigin(window);
}

void DockAt(QMainWindow &window, QToolBar &bar, QPoint place)
{
    if (bar.isFloating() || window.toolBarArea(&bar) != Area)
        window.addToolBar(Area, &bar); // back into the area, at its end
    Relayout(window);
    const std::vector<Row> rows = Rows(window, bar, AreaOrigin(window));
    // Alone in the area, it stays where it is: a row break of its own would leave an
    // empty row behind the bars that float or are hidden.
    if (rows.empty())
        return;

    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const Row &r) { return r.bottom > place.y(); });
    if (row == rows.end()) {
        // Below every row: a row of its own at the end.
        window.addToolBarBreak(Area);
        window.addToolBar(Area, &bar);
    } else if (place.y() < row->top) {
        // Above this row: a row of its own before it.
        QToolBar *first = row->bars.front();
        window.insertToolBar(first, &bar);
        window.insertToolBarBreak(first);
    } else {
        const auto next = std::find_if(row->bars.begin(), row->bars.end(),
                                       [&](const QToolBar *b) { return b->x() >= place.x(); });
        if (next != row->bars.end()) {
            window.insertToolBar(*next, &bar);
        } else {
            // At the end of the row: in front of its last bar, which then moves before it.
            QToolBar *last = row->bars.back();
            window.insertToolBar(last, &bar);
            window.insertToolBar(&bar, last);
        }
    }
}

void FloatAt(QToolBar &bar, const QRect &rect)
{
    // The window flags of a tool bar that the user has dragged out of its area.
    if (!bar.isFloating())
        bar.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    bar.hide();
    bar.move(rect.topLeft());
    bar.resize(rect.size());
}

} // namespace ToolBarPlacement
