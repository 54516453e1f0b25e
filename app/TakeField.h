#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QLineEdit;

// Takes the text of a dialog's box as the Shift-JIS bytes of a settings value. A text
// left as it was filled gives `filled` back byte for byte. A text that Shift-JIS cannot
// hold, or one with a CR, LF or NUL, which no line of the settings file can carry, is
// refused: a box over the dialog says "<field>に使えない文字があります。" and why, naming
// the characters unless the field is `secret`; the box with the text takes the focus and
// nothing is returned.
std::optional<QByteArray> TakeField(QLineEdit &edit, const QByteArray &filled, const QString &field,
                                    bool secret = false);

// The refusal: a warning box over the dialog of `edit`, captioned with its title, then
// the focus to `edit`.
void RefuseField(QLineEdit &edit, const QString &message);

// Boxes where only ASCII makes sense (a URL, a member number), each with its field's name:
// full-width ASCII and the ideographic space that an input method left on typed there become
// their half-width forms in the box, and one box over the dialog says so, naming the fields.
// Nothing is said when nothing changed.
void MakeHalfWidth(const std::vector<std::pair<QLineEdit *, QString>> &fields);
