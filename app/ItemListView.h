#pragma once

#include <QTreeView>

// The main window's list of rows. While its model has no rows it shows, in grey in the
// middle of the list area, what to do first: the rows themselves are left alone.
class ItemListView : public QTreeView
{
    Q_OBJECT
public:
    explicit ItemListView(QWidget *parent = nullptr);

    // The text shown while the list is empty.
    static QString EmptyHint();
    // True while the model has no rows, and so the hint is drawn.
    bool ShowsEmptyHint() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
