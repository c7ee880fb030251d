#pragma once
// The XML twin of a model: a readable mirror of the records of one save,
// written beside the model file as base + ".xml". Nothing reads it back.
// The text is built in memory from the same records as the model file's
// streams and written in one piece.

#include "documents/model_records.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace tessary {

// The whole twin, header to trailer, for the records of one save.
QByteArray build_model_xml_twin(
    const ModelRecords& records, const QDate& date, const QString& user_name, const QString& model_title);

// Writes the twin atomically; false when the file cannot be written (no
// twin is left then, and the model file is not affected).
bool write_model_xml_twin(const QString& path, const QByteArray& text);

} // namespace tessary
