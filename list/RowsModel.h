#pragma once

#include "list/ListRows.h"

#include <QAbstractTableModel>

#include <functional>

// The download rows as a table model: column 0 the status with the check box,
// 1 the data name, 2 the expansion, 3 the result. Row i always shows UrlList[i].
class RowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit RowsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Replaces every row in one reset, so views repaint once.
    void SetRows(QList<TListRow> rows);

    int Count() const { return static_cast<int>(m_rows.size()); }
    const TListRow &Row(int i) const { return m_rows.at(i); }
    const QList<TListRow> &Rows() const { return m_rows; }

    // In-place updates of one row; an index out of range or an unchanged value does
    // nothing and emits nothing.
    void SetCaption(int i, const QByteArray &caption);
    void SetChecked(int i, bool checked);
    // The result with the failure behind it (none by default).
    void SetResult(int i, const QByteArray &result, TFailureKind failure = TFailureKind::None,
                   quint16 code = 0);
    // Empties the results of the rows due or fetched; a row not due keeps its result (why
    // it is not due).
    void ClearResults();

    // The tool tip of the result column; by default the result text itself.
    void SetResultTip(std::function<QString(const TListRow &)> tip);

private:
    void EmitChanged(int row, int column, const QList<int> &roles);
    QList<TListRow> m_rows;
    std::function<QString(const TListRow &)> m_resultTip;
};
