#pragma once

#include "util/Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <span>

// One option as a command declares it: how it is written, whether a value follows it,
// and its line in the usage text.
struct TOptionDef
{
    const char *Long;           // "--date"
    char Short = 0;             // 'q' for "-q"; 0 when it has no short form
    bool TakesValue = false;    // "--date 2000-05-14" or "--date=2000-05-14"
    const char *Help = nullptr; // nullptr: its command's own help tells of it
};

// An option found among the arguments, with its value (empty for a switch).
struct TGivenOption
{
    const TOptionDef *Def;
    QString Value;
};

// One parser for the options of every command, walking the command's table.
namespace OptionTable {

// True when `arg` is `def` written in its long or its short form, without a value.
bool Names(const TOptionDef &def, const QString &arg);

// Reads the arguments after a command's name against the command's options: each is
// "--name", "--name value", "--name=value" or a short form "-n" ("-n value"), each option
// at most once. The options come back in the order given; the one-line error names the
// option as it was written and `command`.
Result<QList<TGivenOption>>
Parse(const QStringList &args, std::span<const TOptionDef *const> options, const QString &command);

} // namespace OptionTable
