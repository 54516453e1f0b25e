#include "cli/OptionTable.h"

namespace OptionTable {

namespace {

const TOptionSpec *Find(std::span<const TOptionSpec *const> options, const QString &name)
{
    for (const TOptionSpec *spec : options) {
        if (Names(*spec, name))
            return spec;
    }
    return nullptr;
}

} // namespace

bool Names(const TOptionSpec &spec, const QString &arg)
{
    if (arg == QLatin1String(spec.Long))
        return true;
    return spec.Short != 0 && arg.size() == 2 && arg[0] == u'-' &&
           arg[1] == QLatin1Char(spec.Short);
}

Result<QList<TGivenOption>>
Parse(const QStringList &args, std::span<const TOptionSpec *const> options, const QString &command)
{
    QList<TGivenOption> given;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Only the long form carries its value after "=".
        const qsizetype equals = arg.startsWith(QLatin1String("--")) ? arg.indexOf(u'=') : -1;
        const QString name = equals > 0 ? arg.left(equals) : arg;
        const TOptionSpec *spec = Find(options, name);
        if (!spec) {
            return Fail(arg.startsWith(u'-')
                            ? QStringLiteral("unknown option %1 for %2").arg(name, command)
                            : QStringLiteral("unexpected argument %1").arg(arg));
        }
        for (const TGivenOption &seen : std::as_const(given)) {
            if (seen.Spec == spec)
                return Fail(QStringLiteral("%1 given twice").arg(name));
        }
        TGivenOption option{spec, {}};
        if (!spec->TakesValue) {
            if (equals > 0)
                return Fail(QStringLiteral("%1 takes no value").arg(name));
        } else if (equals > 0) {
            option.Value = arg.mid(equals + 1);
        } else if (i + 1 < args.size()) {
            option.Value = args[++i];
        } else {
            return Fail(QStringLiteral("%1 needs a value").arg(name));
        }
        given.append(option);
    }
    return given;
}

} // namespace OptionTable
