#include "app/TFormHistory.h"

#include "app/DesignFont.h"
#include "app/PlainTextDelegate.h"

#include "ui_TFormHistory.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>

namespace {

enum TColumn
{
    TimeColumn,
    DateColumn,
    TitleColumn,
    FileColumn,
    ResultColumn,
    ColumnCount
};

const QColor FailedColour(192, 0, 0);

QString TimeText(const QDateTime &time)
{
    // The clock as it was where the run took place, whatever the time zone now.
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString DatesText(const QList<QDate> &dates)
{
    if (dates.isEmpty())
        return {};
    if (dates.size() == 1)
        return dates.first().toString(Qt::ISODate);
    return QStringLiteral("%1 〜 %2")
        .arg(dates.first().toString(Qt::ISODate), dates.last().toString(Qt::ISODate));
}

QString FrontEndText(const QString &frontEnd)
{
    if (frontEnd == THistoryRun::Window)
        return QStringLiteral("ウィンドウ");
    if (frontEnd == THistoryRun::CommandLine)
        return QStringLiteral("コマンドライン");
    return frontEnd;
}

QString WithReason(const QString &outcome, const QString &reason)
{
    return reason.isEmpty() ? outcome : outcome + QStringLiteral(": ") + reason;
}

QString OutcomeText(const THistoryFile &file)
{
    switch (file.Outcome) {
    case THistoryOutcome::Fetched:
        return file.Size >= 0 ? QStringLiteral("取得 (%1 バイト)").arg(file.Size)
                              : QStringLiteral("取得");
    case THistoryOutcome::AlreadyThere:
        return QStringLiteral("取得済み");
    case THistoryOutcome::Failed:
        return WithReason(QStringLiteral("失敗"), file.Reason);
    case THistoryOutcome::GivenUp:
        return WithReason(QStringLiteral("失敗 (再試行を断念)"), file.Reason);
    case THistoryOutcome::NotYetPublished:
        return WithReason(QStringLiteral("未公開"), file.Reason);
    case THistoryOutcome::Stopped:
        return WithReason(QStringLiteral("中止"), file.Reason);
    case THistoryOutcome::Skipped:
        return QStringLiteral("未取得");
    case THistoryOutcome::Unknown:
        break;
    }
    return WithReason(file.OutcomeName, file.Reason);
}

// "取得 2 件、取得済み 1 件、失敗 1 件": the counts that are not zero, in a fixed order.
QString Summary(const THistoryRun &run)
{
    struct TCount
    {
        const char16_t *Label;
        bool (*Counts)(const THistoryFile &);
        int N = 0;
    };
    TCount counts[] = {
        {u"取得", [](const THistoryFile &f) { return f.Outcome == THistoryOutcome::Fetched; }},
        {u"取得済み",
         [](const THistoryFile &f) { return f.Outcome == THistoryOutcome::AlreadyThere; }},
        {u"失敗", [](const THistoryFile &f) { return f.IsFailure(); }},
        {u"未公開",
         [](const THistoryFile &f) { return f.Outcome == THistoryOutcome::NotYetPublished; }},
        {u"中止", [](const THistoryFile &f) { return f.Outcome == THistoryOutcome::Stopped; }},
        {u"未取得", [](const THistoryFile &f) { return f.Outcome == THistoryOutcome::Skipped; }},
    };
    for (const THistoryFile &file : run.Files) {
        for (TCount &count : counts)
            count.N += count.Counts(file) ? 1 : 0;
    }
    QStringList parts;
    for (const TCount &count : counts) {
        if (count.N > 0)
            parts.append(
                QStringLiteral("%1 %2 件").arg(QString::fromUtf16(count.Label)).arg(count.N));
    }
    QString text = parts.isEmpty() ? QStringLiteral("対象なし") : parts.join(u'、');
    if (const QString failure = run.FailureOfItsOwn(); !failure.isEmpty())
        text += QStringLiteral("。失敗: ") + failure;
    if (run.FilesLeftOut > 0)
        text += QStringLiteral("。ほか %1 件は記録されていません").arg(run.FilesLeftOut);
    return text;
}

} // namespace

TFormHistory::TFormHistory(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormHistory>())
{
    m_ui->setupUi(this);
    setFont(DesignFont());
    if (QPushButton *close = m_ui->ButtonBox->button(QDialogButtonBox::Close))
        close->setText(QStringLiteral("閉じる"));
    // Reasons come from servers: their tool tips are shown as the characters they are.
    m_ui->TreeHistory->setItemDelegate(new PlainTextDelegate(m_ui->TreeHistory));
    m_ui->TreeHistory->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_ui->TreeHistory->header()->setStretchLastSection(true);
    connect(m_ui->ButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_ui->CheckFailedOnly, &QCheckBox::toggled, this, &TFormHistory::Fill);
}

TFormHistory::~TFormHistory() = default;

void TFormHistory::Show(const Result<THistory> &read)
{
    m_history = read.value_or(THistory());
    m_problem = read.error();
    Fill();
}

void TFormHistory::Fill()
{
    QTreeWidget &tree = *m_ui->TreeHistory;
    tree.clear();
    const QList<THistoryRun> runs =
        HistoryToShow(m_history.Runs, m_ui->CheckFailedOnly->isChecked(), QDate());
    for (const THistoryRun &run : runs) {
        QTreeWidgetItem *item = RunItem(run);
        for (const THistoryFile &file : run.Files)
            item->addChild(FileItem(file));
        tree.addTopLevelItem(item);
        // Failures are in view without a click.
        item->setExpanded(run.HasFailure() || runs.size() == 1);
    }
    QString status = m_problem;
    if (status.isEmpty() && m_history.Runs.isEmpty())
        status = QStringLiteral("取得履歴はまだありません。");
    else if (status.isEmpty() && runs.isEmpty())
        status = QStringLiteral("失敗した取得はありません。");
    if (m_history.Damaged > 0)
        status += QStringLiteral("壊れた %1 行を読み飛ばしました。").arg(m_history.Damaged);
    m_ui->LabelStatus->setText(status);
    m_ui->LabelStatus->setVisible(!status.isEmpty());
}

QTreeWidgetItem *TFormHistory::RunItem(const THistoryRun &run) const
{
    auto *item = new QTreeWidgetItem(ColumnCount);
    item->setText(TimeColumn, TimeText(run.Start));
    item->setText(DateColumn, DatesText(run.Dates));
    item->setText(TitleColumn, FrontEndText(run.FrontEnd));
    item->setText(ResultColumn, Summary(run));
    item->setToolTip(TimeColumn,
                     QStringLiteral("%1 〜 %2").arg(TimeText(run.Start), TimeText(run.End)));
    if (run.HasFailure())
        MarkFailed(*item);
    return item;
}

QTreeWidgetItem *TFormHistory::FileItem(const THistoryFile &file) const
{
    auto *item = new QTreeWidgetItem(ColumnCount);
    item->setText(DateColumn, file.Date.toString(Qt::ISODate));
    item->setText(TitleColumn, file.Title);
    item->setText(FileColumn, file.FileName);
    item->setText(ResultColumn, OutcomeText(file));
    item->setToolTip(ResultColumn, OutcomeText(file));
    if (file.IsFailure())
        MarkFailed(*item);
    return item;
}

void TFormHistory::MarkFailed(QTreeWidgetItem &item) const
{
    item.setIcon(ResultColumn, style()->standardIcon(QStyle::SP_MessageBoxCritical));
    for (int c = 0; c < ColumnCount; ++c)
        item.setForeground(c, FailedColour);
}
