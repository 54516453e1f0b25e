#include "app/GuardedCall.h"

#include <QGuiApplication>
#include <QMessageBox>

void ShowErrorBox(QWidget *parent, const QString &message)
{
    QMessageBox::critical(parent, QGuiApplication::applicationDisplayName(), message);
}

void ShowWarningBox(QWidget *parent, const QString &message)
{
    QMessageBox::warning(parent, QGuiApplication::applicationDisplayName(), message);
}
