#pragma once

#include "list/FailureKind.h"

#include <QByteArray>
#include <QString>

struct TListRow;

// The tool tip of a row's result: the result text as the row shows it (the server's reason
// phrase or the client's message), then, for a failure, one line with the status code where a
// server or proxy answered one, what happened and what to do, in Japanese.
namespace ResultTip {

// The line of explanation and remedy for a failure of `kind` with `code` (0 when no server
// answered one); `result` is the row's text, which tells the certificate's fault apart. Empty
// for TFailureKind::None.
QString Explanation(TFailureKind kind, quint16 code, const QByteArray &result);

// The whole tool tip of `row`'s result.
QString Of(const TListRow &row);

} // namespace ResultTip
