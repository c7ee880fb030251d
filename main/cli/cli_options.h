#pragma once
// The command line of one tessary-cli command: positional arguments and
// "--name value" / "--name" options, checked against what the command
// takes. Every mistake becomes one line for standard error.

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace tessary::cli {

struct OptionRule {
    QString name; // without the leading "--"
    bool takes_value = false;
};

struct ParsedArguments {
    QStringList positional;
    std::map<QString, QString> values; // options with a value
    QStringList flags; // options without one
    bool has(const QString& name) const;
    std::optional<QString> value(const QString& name) const;
};

struct ParseResult {
    std::optional<ParsedArguments> arguments;
    QString error; // set when arguments is empty
};

// Accepts "--name value" and "--name=value"; "--" ends the options (a model
// named "-x.mdl" can follow). An option given twice keeps the last value.
// `min_positional` .. `max_positional` positional arguments are allowed.
ParseResult parse_arguments(
    const QStringList& arguments, const std::vector<OptionRule>& accepted, int min_positional, int max_positional);

// A whole number in [minimum, maximum] ("120"); nothing when the text is
// not one.
std::optional<int> parse_count(const QString& text, int minimum, int maximum);

} // namespace tessary::cli
