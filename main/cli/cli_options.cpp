/*
 * Turns a command's argument list into positional arguments, values and flags, or into a single
 * error text. parse_arguments makes one pass and stops at the first mistake, so a caller gets
 * either a complete result or an error, never half of each. Numbers stay text here; commands pass
 * them through parse_count, which applies their own range.
 */
#include "cli/cli_options.h"

#include <algorithm>

namespace tessary::cli {

bool ParsedArguments::has(const QString& name) const
{
    return flags.contains(name) || values.count(name) != 0;
}

// Gives nothing both for an option that was not given and for a flag; has() answers for either
// kind.
std::optional<QString> ParsedArguments::value(const QString& name) const
{
    const auto it = values.find(name);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

ParseResult parse_arguments(
    const QStringList& arguments, const std::vector<OptionRule>& accepted, int min_positional, int max_positional)
{
    ParsedArguments parsed;
    bool options_ended = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // A lone "-" counts as positional, and after "--" so does everything else, even a later
        // "--".
        if (options_ended || !argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-")) {
            parsed.positional << argument;
            continue;
        }
        if (argument == QStringLiteral("--")) {
            options_ended = true;
            continue;
        }
        if (!argument.startsWith(QStringLiteral("--")))
            return {std::nullopt, QStringLiteral("unknown option %1").arg(argument)};
        QString name = argument.mid(2);
        std::optional<QString> inline_value;
        // Only the first "=" splits: "--csv=a=b.csv" gives the name "csv" and the value "a=b.csv".
        if (const qsizetype eq = name.indexOf(QLatin1Char('=')); eq >= 0) {
            inline_value = name.mid(eq + 1);
            name.truncate(eq);
        }
        const auto option
            = std::find_if(accepted.begin(), accepted.end(), [&](const OptionRule& s) { return s.name == name; });
        if (option == accepted.end())
            return {std::nullopt, QStringLiteral("unknown option --%1").arg(name)};
        if (!option->takes_value) {
            if (inline_value)
                return {std::nullopt, QStringLiteral("option --%1 takes no value").arg(name)};
            if (!parsed.flags.contains(name))
                parsed.flags << name;
            continue;
        }
        if (!inline_value) {
            // A following word with one dash is taken as the value, so "--steps -5" gets past here
            // and parse_count refuses "-5". A value starting with "--" needs the "=" form.
            if (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(QStringLiteral("--")))
                return {std::nullopt, QStringLiteral("option --%1 needs a value").arg(name)};
            inline_value = arguments.at(++i);
        }
        parsed.values[name] = *inline_value;
    }
    if (parsed.positional.size() < min_positional)
        return {std::nullopt,
            min_positional == 1 && parsed.positional.isEmpty() ? QStringLiteral("no model file given")
                                                               : QStringLiteral("too few arguments")};
    // With a maximum of 1, index 1 is the first argument too many, and that one is named.
    if (parsed.positional.size() > max_positional)
        return {std::nullopt, QStringLiteral("unexpected argument %1").arg(parsed.positional.at(max_positional))};
    return {std::move(parsed), {}};
}

std::optional<int> parse_count(const QString& text, int minimum, int maximum)
{
    bool ok = false;
    // Reading 64 bits lets 3000000000 fail the range check instead of wrapping; the later cast
    // then loses nothing.
    const qlonglong n = text.trimmed().toLongLong(&ok, 10);
    if (!ok || text.trimmed() != text || n < minimum || n > maximum)
        return std::nullopt;
    return static_cast<int>(n);
}

} // namespace tessary::cli
