#include "list/RowsModel.h"

#include "util/SjisCodec.h"

RowsModel::RowsModel(QObject *parent) : QAbstractTableModel(parent) {}

int RowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

int RowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant RowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const TListRow &row = m_rows.at(index.row());
    if (role == Qt::CheckStateRole && index.column() == 0)
        return static_cast<int>(row.Checked ? Qt::Checked : Qt::Unchecked);
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (role == Qt::ToolTipRole && index.column() == 3 && m_resultTip)
        return m_resultTip(row);
    switch (index.column()) {
    case 0:
        return SjisCodec::ToUnicode(row.Caption);
    case 1:
        return SjisCodec::ToUnicode(row.Title);
    case 2:
        return SjisCodec::ToUnicode(row.Expansion);
    case 3:
        return SjisCodec::ToUnicode(row.Result);
    }
    return {};
}

bool RowsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole ||
        index.row() >= Count())
        return false;
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("状態");
    case 1:
        return QStringLiteral("データ名");
    case 2:
        return QStringLiteral("URL");
    case 3:
        return QStringLiteral("結果");
    }
    return {};
}

Qt::ItemFlags RowsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void RowsModel::SetRows(QList<TListRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void RowsModel::SetCaption(int i, const QByteArray &caption)
{
    if (i < 0 || i >= Count() || m_rows[i].Caption == caption)
        return;
    m_rows[i].Caption = caption;
    EmitChanged(i, 0, {Qt::DisplayRole, Qt::ToolTipRole});
}

void RowsModel::SetChecked(int i, bool checked)
{
    if (i < 0 || i >= Count() || m_rows[i].Checked == checked)
        return;
    m_rows[i].Checked = checked;
    EmitChanged(i, 0, {Qt::CheckStateRole});
}

void RowsModel::SetResult(int i, const QByteArray &result, TFailureKind failure, quint16 code)
{
    if (i < 0 || i >= Count())
        return;
    TListRow &row = m_rows[i];
    if (row.Result == result && row.Failure == failure && row.FailureCode == code)
        return;
    row.Result = result;
    row.Failure = failure;
    row.FailureCode = code;
    EmitChanged(i, 3, {Qt::DisplayRole, Qt::ToolTipRole});
}

void RowsModel::ClearResults()
{
    // One signal for the whole span of rows that change, not one per row.
    int first = -1;
    int last = -1;
    // A row not due has no result of a run: its result says why it is not (a closed day).
    const QByteArray notDue = RowCaption::NotDue();
    for (int i = 0; i < Count(); ++i) {
        if (m_rows[i].Result.isEmpty() || m_rows[i].Caption == notDue)
            continue;
        m_rows[i].Result.clear();
        m_rows[i].Failure = TFailureKind::None;
        m_rows[i].FailureCode = 0;
        if (first < 0)
            first = i;
        last = i;
    }
    if (first >= 0)
        Q_EMIT dataChanged(index(first, 3), index(last, 3), {Qt::DisplayRole, Qt::ToolTipRole});
}

void RowsModel::SetResultTip(std::function<QString(const TListRow &)> tip)
{
    m_resultTip = std::move(tip);
}

void RowsModel::EmitChanged(int row, int column, const QList<int> &roles)
{
    const QModelIndex cell = index(row, column);
    Q_EMIT dataChanged(cell, cell, roles);
}
