/*
 * Finds the first word the option parser could not have known and names it as typed; otherwise it
 * returns the parser's own reason. The scan starts after the program name, stops at "--", and
 * skips plain words, a lone "-" and the values of value options. Only names longer than one letter
 * get a suggestion.
 */
#include "OptionProblem.h"

#include "Suggestion.h"

QString optionProblem(const QStringList &arguments, const QStringList &optionNames,
                      const QStringList &valueOptions, const QString &parserError)
{
    for (int at = 1; at < arguments.size(); ++at) {
        const QString &word = arguments.at(at);
        if (word == QLatin1String("--"))
            break;
        if (!word.startsWith(QLatin1Char('-')) || word == QLatin1String("-"))
            continue;
        // Example: "--json=x" gives typed "--json" and name "json". "-1" gives typed "-1" and name
        // "1", which is unknown, so the sentence quotes "-1".
        const QString typed = word.section(QLatin1Char('='), 0, 0);
        const QString name = typed.mid(typed.startsWith(QLatin1String("--")) ? 2 : 1);
        if (!optionNames.contains(name)) {
            // Only a long option is near enough to another to be suggested.
            QStringList longOptions;
            for (const QString &option : optionNames) {
                if (option.size() > 1)
                    longOptions << QStringLiteral("--") + option;
            }
            return QStringLiteral("\"%1\" is not an option of vexonctl.%2")
                .arg(typed, name.size() > 1 ? didYouMean(typed, longOptions) : QString());
        }
        // The option's value may itself start with a dash.
        if (valueOptions.contains(name) && !word.contains(QLatin1Char('=')))
            ++at;
    }
    // Every option word is known, so the parser's reason stands.
    return parserError;
}
