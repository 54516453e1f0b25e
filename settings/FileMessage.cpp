#include "settings/FileMessage.h"

#include <QFileInfo>

#include <cstring>

namespace {

QString WithReason(const QString &text, const QString &reason)
{
    return reason.isEmpty() ? text : text + QStringLiteral(": ") + reason;
}

} // namespace

namespace FileMessage {

QString CannotWrite(const QString &path, const QString &reason)
{
    return WithReason(QStringLiteral("%1 に書き込めません").arg(QFileInfo(path).absoluteFilePath()),
                      reason);
}

QString CannotRead(const QString &path, const QString &reason)
{
    return WithReason(QStringLiteral("%1 を読み込めません").arg(QFileInfo(path).absoluteFilePath()),
                      reason);
}

QString NothingWrittenOver(const QString &path, const QString &reason)
{
    return CannotRead(path, reason) +
           QStringLiteral("\n設定は読み込まれていません。このファイルには、終了するときにも何も"
                          "書き込みません。");
}

QString SystemReason(int errnum)
{
    return QString::fromLocal8Bit(std::strerror(errnum));
}

} // namespace FileMessage
