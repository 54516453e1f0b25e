#include "fetch/TransferOutcome.h"

#include "fetch/SocketErrors.h"

TTransferOutcome TTransferOutcome::Failed(const QByteArray &message)
{
    return {Next::RowFailed, 404, message};
}

TTransferOutcome TTransferOutcome::Passing(const QByteArray &message)
{
    TTransferOutcome outcome = Failed(message);
    outcome.Temporary = true;
    return outcome;
}

TTransferOutcome TTransferOutcome::ForErrno(int err, const QByteArray &text)
{
    return SocketErrors::Temporary(err) ? Passing(text) : Failed(text);
}

TTransferOutcome TTransferOutcome::EndsRun(const QByteArray &message)
{
    return {Next::RunEnds, 0, message};
}
