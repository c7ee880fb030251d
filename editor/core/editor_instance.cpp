/*
 * Packs command-line arguments into one line for a running instance, and unpacks a received line
 * into the arguments_received signal. The local link does the transport in both directions.
 */
#include "editor/core/editor_instance.h"

#include <QUrl>

namespace formwright {

EditorInstance::EditorInstance(const QString& key, QObject* parent)
    : QObject(parent)
    , link_(QStringLiteral("formwright"), key)
{
    connect(&link_, &tessary::LocalHandOver::line_received, this,
        [this](const QByteArray& line) { emit arguments_received(decode_arguments(line)); });
}

EditorInstance::~EditorInstance() = default;

QByteArray EditorInstance::encode_arguments(const QStringList& arguments)
{
    // Percent-encoding leaves no space or newline inside a word, so a space can separate them:
    // "tessary", "", "my lib" become "tessary - my%20lib".
    QByteArrayList words;
    for (const QString& argument : arguments)
        // "-" marks an empty argument, which has a meaning of its own.
        words.append(argument.isEmpty() ? QByteArray("-") : QUrl::toPercentEncoding(argument));
    return words.join(' ') + '\n';
}

QStringList EditorInstance::decode_arguments(const QByteArray& line)
{
    QStringList arguments;
    const QByteArray trimmed = line.trimmed();
    // Splitting an empty line would give one empty word; returning here keeps an empty list empty.
    if (trimmed.isEmpty())
        return arguments;
    for (const QByteArray& word : trimmed.split(' '))
        arguments.append(word == "-" ? QString() : QString::fromUtf8(QByteArray::fromPercentEncoding(word)));
    return arguments;
}

bool EditorInstance::hand_over(const QStringList& arguments, int timeout_ms)
{
    // The link is given the line without its closing newline.
    return link_.hand_over(encode_arguments(arguments).chopped(1), timeout_ms);
}

bool EditorInstance::listen()
{
    return link_.listen();
}

} // namespace formwright
