#include "app/TFormCfg.h"

#include "app/DialogFrame.h"
#include "app/GuardedCall.h"
#include "app/PasswordCharStyle.h"
#include "app/TakeField.h"
#include "app/platform/DailyTask.h"
#include "fetch/HttpRequest.h"
#include "settings/PasswordStore.h"
#include "settings/SaveDirChoice.h"
#include "settings/Settings.h"
#include "settings/SiteUrlCheck.h"
#include "util/FullWidth.h"
#include "util/SjisCodec.h"

#include "ui_TFormCfg.h"

#include <QFileDialog>

namespace {

std::optional<QString> ChooseWithFileDialog(QWidget *parent, const QString &start)
{
    const QString folder = QFileDialog::getExistingDirectory(
        parent, QStringLiteral("フォルダの選択"), start, QFileDialog::ShowDirsOnly);
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

// A URL box's value through TakeField, then checked by `check` when it was changed (a
// value left as filled is kept as it is); nothing after a refusal, which starts with
// `refusal`.
std::optional<QByteArray> TakeUrl(QLineEdit &edit, const QByteArray &filled, const QString &field,
                                  const QString &refusal,
                                  Result<QByteArray> (*check)(const QByteArray &))
{
    const std::optional<QByteArray> typed = TakeField(edit, filled, field);
    if (!typed || *typed == filled)
        return typed;
    Result<QByteArray> checked = check(*typed);
    if (!checked) {
        RefuseField(edit, refusal + checked.error());
        return std::nullopt;
    }
    return std::move(checked).value();
}

} // namespace

TFormCfg::TFormCfg(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TFormCfg>()), m_chooseFolder(&ChooseWithFileDialog)
{
    m_ui->setupUi(this);
    DialogFrame::SetUp(*this);
    DialogFrame::ShowAsSilver(*m_ui->Edit3);
    // Owned by the dialog and made after the box, so it outlives the box.
    auto *passwordStyle = new PasswordCharStyle(QLatin1Char('*'));
    passwordStyle->setParent(this);
    m_ui->Edit2->setStyle(passwordStyle);
    m_ui->Edit2->setEchoMode(QLineEdit::Password);

    connect(m_ui->Button1, &QPushButton::clicked, this, &TFormCfg::accept);
    connect(m_ui->Button2, &QPushButton::clicked, this, &TFormCfg::reject);
    connect(m_ui->BitBtn1, &QPushButton::clicked, this, &TFormCfg::BitBtn1Click);
    connect(m_ui->Edit4, &QLineEdit::textChanged, this, &TFormCfg::ShowPlainHttpWarning);
    m_dailyTaskTip = m_ui->CheckDailyTask->toolTip();
    m_ui->CheckDailyTask->hide();
}

TFormCfg::~TFormCfg() = default;

void TFormCfg::SetFolderChooser(FolderChooser chooser)
{
    m_chooseFolder = std::move(chooser);
}

void TFormCfg::UseDailyTask(std::unique_ptr<DailyTask> task)
{
    m_dailyTask = std::move(task);
    m_ui->CheckDailyTask->setVisible(m_dailyTask != nullptr);
}

void TFormCfg::ShowDailyTask()
{
    if (!m_dailyTask)
        return;
    QCheckBox &box = *m_ui->CheckDailyTask;
    const Result<bool> on = m_dailyTask->IsOn();
    m_dailyTaskOn = on && *on;
    box.setChecked(m_dailyTaskOn);
    box.setEnabled(on.has_value());
    box.setToolTip(on ? m_dailyTaskTip : on.error());
}

void TFormCfg::Fill(const QByteArray &userName, const QByteArray &password,
                    const QByteArray &saveDir, const QByteArray &homeUrl,
                    const QByteArray &proxyUrl)
{
    m_filledUserName = m_userName = userName;
    m_filledPassword = m_password = password;
    m_filledSaveDir = m_saveDir = saveDir;
    m_filledHomeUrl = m_homeUrl = homeUrl;
    m_filledProxyUrl = m_proxyUrl = proxyUrl;
    m_ui->Edit4->setText(SjisCodec::ToUnicode(homeUrl));
    m_ui->Edit1->setText(SjisCodec::ToUnicode(userName));
    m_ui->Edit2->setText(SjisCodec::ToUnicode(password));
    m_ui->Edit3->setText(SjisCodec::ToUnicode(saveDir));
    m_ui->Edit5->setText(SjisCodec::ToUnicode(proxyUrl));
    ShowPlainHttpWarning();
    ShowDailyTask();
    m_ui->Edit4->setFocus();
}

void TFormCfg::Fill(const TSettings &settings)
{
    m_closed = settings.Closed;
    m_filledClosedLine = ClosedDays::LineText(m_closed.Yearly, m_closed.Dates);
    m_ui->CheckHolidays->setChecked(m_closed.NationalHolidays);
    m_ui->Edit6->setText(m_filledClosedLine);
    Fill(settings.UserName, settings.Password, settings.SaveDir, settings.HomeUrl,
         settings.ProxyUrl);
}

void TFormCfg::TakeInto(TSettings &settings) const
{
    settings.HomeUrl = m_homeUrl;
    settings.UserName = m_userName;
    settings.Password = m_password;
    settings.SaveDir = m_saveDir;
    settings.ProxyUrl = m_proxyUrl;
    settings.Closed = m_closed;
}

void TFormCfg::ShowPlainHttpWarning()
{
    const QByteArray url = SjisCodec::FromUnicodeLossy(m_ui->Edit4->text()).trimmed();
    m_ui->Label3->setVisible(HttpRequest::ExposesCredentials(url));
}

void TFormCfg::BitBtn1Click()
{
    const QString path = m_ui->Edit3->text();
    const std::optional<QString> chosen = m_chooseFolder(this, SaveDirChoice::StartFolder(path));
    if (!chosen)
        return;
    m_ui->Edit3->setText(SaveDirChoice::WithSeparator(*chosen));
}

void TFormCfg::accept()
{
    MakeHalfWidth({{m_ui->Edit4, m_ui->Label4->text()},
                   {m_ui->Edit1, m_ui->Label1->text()},
                   {m_ui->Edit5, m_ui->Label5->text()}});
    const std::optional<QByteArray> homeUrl =
        TakeUrl(*m_ui->Edit4, m_filledHomeUrl, m_ui->Label4->text(),
                QStringLiteral("接続先 URL が正しくありません。"), &SiteUrlCheck::SiteRoot);
    if (!homeUrl)
        return;
    const std::optional<QByteArray> userName =
        TakeField(*m_ui->Edit1, m_filledUserName, m_ui->Label1->text());
    if (!userName)
        return;
    const std::optional<QByteArray> password =
        TakeField(*m_ui->Edit2, m_filledPassword, m_ui->Label2->text(), true);
    if (!password)
        return;
    const std::optional<QByteArray> saveDir =
        TakeField(*m_ui->Edit3, m_filledSaveDir, QStringLiteral("データを保存するフォルダ"));
    if (!saveDir)
        return;
    const std::optional<QByteArray> proxyUrl =
        TakeUrl(*m_ui->Edit5, m_filledProxyUrl, m_ui->Label5->text(),
                QStringLiteral("プロキシの設定が正しくありません。"), &SiteUrlCheck::Proxy);
    if (!proxyUrl)
        return;
    // The sealed password must fit one value of the settings file.
    if (password->size() > PasswordStore::MaxPasswordBytes) {
        RefuseField(
            *m_ui->Edit2,
            QStringLiteral("パスワードが長すぎます。Shift-JIS で %1 バイトまでにしてください。")
                .arg(PasswordStore::MaxPasswordBytes));
        return;
    }
    TClosedDays closed = m_closed;
    closed.NationalHolidays = m_ui->CheckHolidays->isChecked();
    if (m_ui->Edit6->text() != m_filledClosedLine) {
        const Result<ClosedDays::TClosedLine> line = ClosedDays::ParseLine(m_ui->Edit6->text());
        if (!line) {
            RefuseField(*m_ui->Edit6,
                        QStringLiteral("休業日の書き方が正しくありません。") + line.error());
            return;
        }
        closed.Yearly = line->Yearly;
        closed.Dates = line->Dates;
    }
    // The password is taken as typed, but full-width characters in it are most likely the
    // input method's: a new one with them is saved only when the user says so.
    if (*password != m_filledPassword && FullWidth::HasFullWidth(m_ui->Edit2->text()) &&
        !AskYesNo(this,
                  QStringLiteral("パスワードに全角文字が含まれています。このまま保存しますか？"))) {
        m_ui->Edit2->setFocus();
        return;
    }
    // The system's schedule changes at once, whatever the caller then does with the values.
    QCheckBox &daily = *m_ui->CheckDailyTask;
    if (m_dailyTask && daily.isEnabled() && daily.isChecked() != m_dailyTaskOn) {
        const Result<void> changed =
            daily.isChecked() ? m_dailyTask->TurnOn() : m_dailyTask->TurnOff();
        if (!changed) {
            ShowWarningBox(this,
                           (daily.isChecked()
                                ? QStringLiteral("毎日の自動取得を始められませんでした。\n")
                                : QStringLiteral("毎日の自動取得を止められませんでした。\n")) +
                               changed.error());
            daily.setFocus();
            return;
        }
        m_dailyTaskOn = daily.isChecked();
    }
    m_closed = closed;
    m_userName = *userName;
    m_password = *password;
    m_saveDir = *saveDir;
    m_homeUrl = *homeUrl;
    m_proxyUrl = *proxyUrl;
    QDialog::accept();
}

void TFormCfg::done(int result)
{
    QDialog::done(result);
    m_ui->Edit2->clear();
}
