#pragma once
// A model in plain text, one item a line: the format read, every object with
// its sliders, every relation with the members it resolved to, and the
// lengths of the notepad texts. For people looking at a model without the
// sheet (the command-line "info") and for the log.

#include "documents/model_records.h"

#include <QString>
#include <QStringList>

#include <array>

namespace tessary {

class SheetModel;

struct ModelDescriptionHeader {
    QString path;
    ModelFormat format = ModelFormat::ver081;
    QString background_path;
    std::array<QString, notepad_text_count> notepad{};
};

// Texts are shown in double quotes with \\, \", \n, \r and \t escaped, so
// that every item stays on its own line.
QStringList describe_model(SheetModel& model, const ModelDescriptionHeader& header);

// The escaped, quoted form used for every text in the description.
QString quoted_text(const QString& text);

} // namespace tessary
