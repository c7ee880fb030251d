/*
 * Picks between two Greek wordings of the notepad's title, depending on whether the model title is
 * empty.
 */
#include "documents/model_notepad.h"

namespace tessary {

QString ModelNotepad::title_for(const QString& model_title)
{
    if (model_title.isEmpty()) {
        return QStringLiteral("Σημειωματάριο μοντέλου [χωρίς τίτλο]");
    }
    return QStringLiteral("Σημειωματάριο μοντέλου %1").arg(model_title);
}

} // namespace tessary
