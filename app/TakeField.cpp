#include "app/TakeField.h"

#include "app/GuardedCall.h"
#include "util/FullWidth.h"
#include "util/SjisCodec.h"

#include <QLineEdit>

namespace {

bool HoldsLineBreakOrNul(const QString &text)
{
    return text.contains(u'\r') || text.contains(u'\n') || text.contains(QChar(u'\0'));
}

} // namespace

std::optional<QByteArray> TakeField(QLineEdit &edit, const QByteArray &filled, const QString &field,
                                    bool secret)
{
    const QString text = edit.text();
    QString why;
    if (text != SjisCodec::ToUnicode(filled) && HoldsLineBreakOrNul(text)) {
        why = QStringLiteral("改行 (CR、LF) と NUL 文字は使えません。");
    } else if (std::optional<QByteArray> bytes = SjisCodec::FromEditedText(text, filled)) {
        return bytes;
    } else {
        // The password's characters are never shown, not even the refused one.
        const QString named = secret ? QString() : SjisCodec::UnmappableMessage(text);
        why = named.isEmpty() ? QStringLiteral("Shift-JIS で表せない文字は使えません。") : named;
    }
    RefuseField(edit, QStringLiteral("%1に使えない文字があります。%2").arg(field, why));
    return std::nullopt;
}

void RefuseField(QLineEdit &edit, const QString &message)
{
    QWidget *dialog = edit.window();
    ShowBox(dialog, QMessageBox::Warning, dialog->windowTitle(), message);
    edit.setFocus();
}

void MakeHalfWidth(const std::vector<std::pair<QLineEdit *, QString>> &fields)
{
    QStringList changed;
    QWidget *dialog = nullptr;
    for (const auto &[edit, field] : fields) {
        const QString half = FullWidth::ToHalfWidth(edit->text());
        if (half == edit->text())
            continue;
        edit->setText(half);
        changed << QStringLiteral("「%1」").arg(field);
        dialog = edit->window();
    }
    if (dialog)
        ShowBox(dialog, QMessageBox::Information, dialog->windowTitle(),
                QStringLiteral("%1の全角英数字を半角に直しました。").arg(changed.join(QString())));
}
