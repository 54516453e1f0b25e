#include "app/GuardedCall.h"

#include "app/AppIdentity.h"
#include "app/DesignFont.h"

#include <QPushButton>

void ShowBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setFont(DesignFont()); // as the dialogs
    box.exec();
}

void ShowErrorBox(QWidget *parent, const QString &message)
{
    ShowBox(parent, QMessageBox::Critical, AppIdentity::Title(), message);
}

void ShowErrorBoxLater(QWidget *parent, const QString &message)
{
    QMetaObject::invokeMethod(
        parent, [parent, message] { ShowErrorBox(parent, message); }, Qt::QueuedConnection);
}

void ShowWarningBox(QWidget *parent, const QString &message)
{
    ShowBox(parent, QMessageBox::Warning, AppIdentity::Title(), message);
}

bool AskOkCancel(QWidget *parent, const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.setFont(DesignFont()); // as the dialogs
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

bool AskErrorWithCommand(QWidget *parent, const QString &message, const QString &command)
{
    QMessageBox box(QMessageBox::Critical, AppIdentity::Title(), message, QMessageBox::NoButton,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.setFont(DesignFont()); // as the dialogs
    QPushButton *chosen = box.addButton(command, QMessageBox::AcceptRole);
    QPushButton *close = box.addButton(QStringLiteral("閉じる"), QMessageBox::RejectRole);
    box.setDefaultButton(close);
    box.setEscapeButton(close);
    box.exec();
    return box.clickedButton() == chosen;
}

bool AskYesNo(QWidget *parent, const QString &text)
{
    QMessageBox box(QMessageBox::Question, AppIdentity::Title(), text, QMessageBox::NoButton,
                    parent);
    box.setTextFormat(Qt::PlainText);
    box.setFont(DesignFont()); // as the dialogs
    QPushButton *yes = box.addButton(QStringLiteral("はい"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

bool AskToCloseWithoutSaving(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, AppIdentity::Title(),
                    message +
                        QStringLiteral("\n\nOK でウィンドウに戻ります。「保存せずに終了」を選ぶと、"
                                       "設定もウィンドウの位置も保存せずに終了します。"),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.setFont(DesignFont()); // as the dialogs
    QPushButton *discard =
        box.addButton(QStringLiteral("保存せずに終了"), QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    return box.clickedButton() == discard;
}
