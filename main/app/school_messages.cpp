/*
 * Passes the school's waiting messages and the question before a deletion to the caller's
 * notifier, and turns the answer into a bool.
 */
#include "app/school_messages.h"

#include "platform/language.h"
#include "platform/notifier.h"
#include "school/school.h"

namespace tessary {

void show_school_messages(School& school, Notifier& notifier)
{
    for (const SchoolMessage& message : school.take_messages())
        notifier.show(message.text, message.caption, Notifier::Buttons::Ok, Notifier::Icon::Information);
}

bool confirm_deletion(Notifier& notifier, const char* key)
{
    // No is the default button, and an answer other than Yes keeps the data.
    return notifier.show(text(QString::fromLatin1(key)), text(QStringLiteral("Warning")),
               Notifier::Buttons::YesNoDefaultNo, Notifier::Icon::Question)
        == Notifier::Answer::Yes;
}

} // namespace tessary
