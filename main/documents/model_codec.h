#pragma once
// Bytes of the four streams of a model file ("SHEET", "Objects",
// "Relations", "Notepad") to and from the records of model_records.h.
// Little-endian ints, counted strings (length + 1, text, zero byte), number
// texts in gcvt form, notepad texts (length, text). Texts are stored in
// windows-1253 when they fit, else UTF-8.
//
// Decoding is for outside input: every count and length is checked against
// the bytes left before anything is allocated, and a failure says which
// record and field was wrong. Records decoded before a failure are kept in
// the output so that the caller can keep what was read.

#include "documents/model_records.h"

#include <QByteArray>

namespace tessary {

// What decoding needs to know about prototypes: the kind of the object
// or relation a record names, which decides the record's fields. nullopt
// when no prototype is found (the read then fails).
class RecordKinds {
public:
    virtual ~RecordKinds() = default;
    // Attribute 0's type of the entity (1, 2, 3 or 5).
    virtual std::optional<int> object_kind(bool library, const QString& source) const = 0;
    // The relation's kind (1, 2, 3, 4, 30, 31, or another for relations
    // without a kind block).
    virtual std::optional<int> relation_kind(const QString& name) const = 0;
};

struct DecodeFailure {
    // The trace line of the Part that failed ("Failed to load Objects").
    QString trace;
    // What exactly was wrong, for the user and the log ("object 3, slider 2,
    // start: counted string of 40 bytes runs past the end of the stream (12
    // left)"). Records and sliders are counted from 1 in stream order.
    QString detail;
    // Set when the failure is a prototype that was not found.
    bool missing_prototype = false;
    QString missing_name;
};

QByteArray encode_sheet(const SheetRecord& sheet);
QByteArray encode_objects(const std::vector<ObjectRecord>& objects);
QByteArray encode_relations(const std::vector<RelationRecord>& relations);
QByteArray encode_notepad(const std::array<QString, notepad_text_count>& texts);

// Each returns false and fills `failure` when the bytes are not a valid
// stream; `out` then holds the complete records read before the failure.
// Bytes after the last record are ignored (and traced): the counts say where
// the records end, so they cannot change what was read.
bool decode_sheet(const QByteArray& bytes, SheetRecord& out, DecodeFailure& failure);
bool decode_objects(const QByteArray& bytes, ModelFormat format, const RecordKinds& kinds,
    std::vector<ObjectRecord>& out, DecodeFailure& failure);
bool decode_relations(
    const QByteArray& bytes, const RecordKinds& kinds, std::vector<RelationRecord>& out, DecodeFailure& failure);
bool decode_notepad(const QByteArray& bytes, std::array<QString, notepad_text_count>& out, DecodeFailure& failure);

} // namespace tessary
