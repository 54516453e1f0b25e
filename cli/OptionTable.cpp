#include "cli/OptionTable.h"

#include <QCoreApplication>

namespace OptionTable {

namespace {

// The parser's texts, under one name in the message catalogue.
struct TTexts
{
    Q_DECLARE_TR_FUNCTIONS(OptionTable)
};

const TOptionDef *Find(std::span<const TOptionDef *const> options, const QString &name)
{
    for (const TOptionDef *def : options) {
        if (Names(*def, name))
            return def;
    }
    return nullptr;
}

} // namespace

bool Names(const TOptionDef &def, const QString &arg)
{
    if (arg == QLatin1String(def.Long))
        return true;
    return def.Short != 0 && arg.size() == 2 && arg[0] == u'-' && arg[1] == QLatin1Char(def.Short);
}

Result<QList<TGivenOption>>
Parse(const QStringList &args, std::span<const TOptionDef *const> options, const QString &command)
{
    QList<TGivenOption> given;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        // Only the long form carries its value after "=".
        const qsizetype equals = arg.startsWith(QLatin1String("--")) ? arg.indexOf(u'=') : -1;
        const QString name = equals > 0 ? arg.left(equals) : arg;
        const TOptionDef *def = Find(options, name);
        if (!def) {
            return Fail(arg.startsWith(u'-')
                            ? TTexts::tr("unknown option %1 for %2").arg(name, command)
                            : TTexts::tr("unexpected argument %1").arg(arg));
        }
        for (const TGivenOption &seen : std::as_const(given)) {
            if (seen.Def == def)
                return Fail(TTexts::tr("%1 given twice").arg(name));
        }
        TGivenOption option{def, {}};
        if (!def->TakesValue) {
            if (equals > 0)
                return Fail(TTexts::tr("%1 takes no value").arg(name));
        } else if (equals > 0) {
            option.Value = arg.mid(equals + 1);
        } else if (i + 1 < args.size()) {
            option.Value = args[++i];
        } else {
            return Fail(TTexts::tr("%1 needs a value").arg(name));
        }
        given.append(option);
    }
    return given;
}

} // namespace OptionTable
