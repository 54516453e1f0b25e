#include "fetch/TransferOutcome.h"

#include "fetch/SocketErrors.h"

#include <cerrno>

namespace {

TFailureKind KindOfErrno(int err)
{
    switch (err) {
    case ECONNREFUSED:
        return TFailureKind::ConnectionRefused;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
        return TFailureKind::ConnectionReset;
    case ETIMEDOUT:
        return TFailureKind::TimedOut;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
        return TFailureKind::Unreachable;
    default:
        return TFailureKind::SocketError;
    }
}

} // namespace

TTransferOutcome TTransferOutcome::Failed(TFailureKind kind, const QByteArray &message)
{
    TTransferOutcome outcome{Next::RowFailed, 404, message};
    outcome.Kind = kind;
    return outcome;
}

TTransferOutcome TTransferOutcome::Passing(TFailureKind kind, const QByteArray &message)
{
    TTransferOutcome outcome = Failed(kind, message);
    outcome.Temporary = true;
    return outcome;
}

TTransferOutcome TTransferOutcome::ForErrno(int err, const QByteArray &text)
{
    return SocketErrors::Temporary(err) ? Passing(KindOfErrno(err), text)
                                        : Failed(KindOfErrno(err), text);
}

TTransferOutcome TTransferOutcome::Answered(TFailureKind kind, int code, const QByteArray &message)
{
    TTransferOutcome outcome{Next::RowFailed, quint16(code), message};
    outcome.Kind = kind;
    return outcome;
}

TTransferOutcome TTransferOutcome::EndsRun(const QByteArray &message)
{
    return {Next::RunEnds, 0, message};
}
