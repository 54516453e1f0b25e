#pragma once

#include "list/ClosedDays.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DailyTask;
struct TSettings;

namespace Ui {
class TFormCfg;
}

// The access settings dialog: site root, member number, password, save folder, proxy, and
// the days the provider publishes nothing (national holidays on or off, and one line of
// closed days: MM/DD every year, YYYY-MM-DD once, separated by commas). One instance serves every
// showing; Fill prepares it afresh each time. The password box shows '*' for every character and
// gives nothing out to the clipboard. A warning line under the member fields says, as the site root
// is typed, when that URL sends them over plain HTTP to another machine. The box
// 「毎日自動で取得する」 shows whether the system runs the daily fetch and turns it on or off.
class TFormCfg : public QDialog
{
    Q_OBJECT
public:
    // Asks for a folder, opening at `start`; nothing when the user cancels.
    using FolderChooser =
        std::function<std::optional<QString>(QWidget *parent, const QString &start)>;

    explicit TFormCfg(QWidget *parent = nullptr);
    ~TFormCfg() override;

    void Fill(const QByteArray &userName, const QByteArray &password, const QByteArray &saveDir,
              const QByteArray &homeUrl, const QByteArray &proxyUrl = {});
    void Fill(const TSettings &settings);

    // The values as taken; meaningful once the dialog has closed with OK.
    const QByteArray &UserName() const { return m_userName; }
    const QByteArray &Password() const { return m_password; }
    const QByteArray &SaveDir() const { return m_saveDir; }
    const QByteArray &HomeUrl() const { return m_homeUrl; }
    const QByteArray &ProxyUrl() const { return m_proxyUrl; }
    const TClosedDays &Closed() const { return m_closed; }
    // Puts the values into `settings`.
    void TakeInto(TSettings &settings) const;

    // Replaces the platform's folder dialog (tests answer it).
    void SetFolderChooser(FolderChooser chooser);
    // The daily fetch that the box 「毎日自動で取得する」 shows; without one the box is hidden.
    // Each Fill asks the system whether it is on; when that cannot be told, the box is
    // disabled and its tool tip says why.
    void UseDailyTask(std::unique_ptr<DailyTask> task);

    // OK: first makes full-width ASCII in the site root, member number and proxy half-width
    // and says so once (MakeHalfWidth); the password is never changed, but a new one with a
    // full-width character is saved only after the user says yes to a question. Then takes
    // the boxes as Shift-JIS bytes. A character that Shift-JIS cannot hold, a
    // line break or NUL (see TakeField), a password too long for the settings file, or a
    // changed site root or proxy that SiteUrlCheck refuses, or a closed day that
    // ClosedDays::ParseLine refuses, is refused with a message, and the dialog stays open.
    // A site root, proxy or line of closed days left as filled is kept as it is. Last, a
    // changed 「毎日自動で取得する」 turns the daily fetch on or off; when the system refuses,
    // a box says why and the dialog stays open.
    void accept() override;
    // Whatever closes the dialog, the password leaves the box.
    void done(int result) override;

private:
    void BitBtn1Click();
    void ShowPlainHttpWarning();
    void ShowDailyTask();

    std::unique_ptr<Ui::TFormCfg> m_ui;
    FolderChooser m_chooseFolder;
    std::unique_ptr<DailyTask> m_dailyTask;
    bool m_dailyTaskOn = false; // as the system said at Fill
    QString m_dailyTaskTip;     // the box's tool tip when it is enabled
    QByteArray m_filledUserName;
    QByteArray m_filledPassword;
    QByteArray m_filledSaveDir;
    QByteArray m_filledHomeUrl;
    QByteArray m_filledProxyUrl;
    QByteArray m_userName;
    QByteArray m_password;
    QByteArray m_saveDir;
    QByteArray m_homeUrl;
    QByteArray m_proxyUrl;
    QString m_filledClosedLine;
    TClosedDays m_closed;
};
