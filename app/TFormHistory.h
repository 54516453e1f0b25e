#pragma once

#include "settings/RunHistory.h"
#include "util/Result.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TFormHistory;
}
class QTreeWidgetItem;

// 取得履歴: the runs of the window and of the command line for the settings file in use,
// the newest first, each with its files below it. Failed files and the runs that hold them
// are marked with an icon and a colour, and say 失敗 in their text. 失敗のみ keeps only
// those. Not modal: it stays open beside the window and is read afresh each time it is
// shown and after each of the window's runs.
class TFormHistory : public QDialog
{
    Q_OBJECT
public:
    explicit TFormHistory(QWidget *parent = nullptr);
    ~TFormHistory() override;

    // Shows what `read` gave: the runs, or why the history cannot be read.
    void Show(const Result<THistory> &read);

private:
    void Fill();
    QTreeWidgetItem *RunItem(const THistoryRun &run) const;
    QTreeWidgetItem *FileItem(const THistoryFile &file) const;
    void MarkFailed(QTreeWidgetItem &item) const;

    std::unique_ptr<Ui::TFormHistory> m_ui;
    THistory m_history;
    QString m_problem; // why the history cannot be read; empty when it could
};
