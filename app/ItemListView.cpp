#include "app/ItemListView.h"

#include <QPainter>

ItemListView::ItemListView(QWidget *parent) : QTreeView(parent) {}

QString ItemListView::EmptyHint()
{
    return QStringLiteral("アイテムがまだありません。\n\n"
                          "1. オプション → 環境設定 で接続先 URL と会員番号を設定します。\n"
                          "2. アイテム → 追加 で取得するデータを登録します。");
}

bool ItemListView::ShowsEmptyHint() const
{
    return !model() || model()->rowCount(rootIndex()) == 0;
}

void ItemListView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    if (!ShowsEmptyHint())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QRect area = viewport()->rect().adjusted(8, 8, -8, -8);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, EmptyHint());
}
