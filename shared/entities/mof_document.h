#pragma once
// The stream "Objects" of an entity file, field by field. parse_mof_stream
// and write_mof_stream convert between the bytes and this record without
// touching the file system; the editor and the main program's library reader
// both build on them.
//
// Stream layout (little-endian, no header): int = int32; str = int32 n
// (characters + 1) then n bytes ending in a zero byte; blob = int32 n then n
// bytes. kind str, version str, GUID str, name str, description str, picture
// name str, picture blob; for simple and logical entities the attribute
// count and records, the combination count and records; the end mark int 1.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace formwright {

inline constexpr const char* mof_stream_name = "Objects";
inline constexpr const char* mof_version = "1.0";
// Limits on what an entity file may claim; beyond them the file is damaged.
inline constexpr std::int32_t mof_max_text_bytes = 64 * 1024;
inline constexpr std::int32_t mof_max_values = 100;
inline constexpr std::int32_t mof_max_ranges = 100;

struct MofRange {
    std::int32_t index = 1;
    QString low = QStringLiteral("0");
    QString high = QStringLiteral("1.0");
    bool operator==(const MofRange&) const = default;
};

// One state (simple entity) or one value (logical entity) of an attribute.
struct MofEntry {
    std::int32_t index = 0;
    // simple entity: INTEGER bounds as ints, other types as texts
    std::int32_t int_start = 0;
    std::int32_t int_end = 0;
    QString start;
    QString end;
    // logical entity
    QString colour; // decimal number, or "NONE" for a DISCRETE state
    QString name;
    QString value;
    std::vector<MofRange> ranges;
    bool operator==(const MofEntry&) const = default;
};

struct MofAttribute {
    QString type; // "INTEGER", "DOUBLE", "EVENTUAL" or "DISCRETE"
    QString name;
    std::int32_t id = 0;
    QString description;
    // simple entity only: INTEGER limits as ints, DOUBLE limits as texts
    std::int32_t int_minimum = 0;
    std::int32_t int_maximum = 0;
    QString minimum;
    QString maximum;
    QString initial;
    QString unit;
    std::vector<MofEntry> entries;
    bool operator==(const MofAttribute&) const = default;
};

struct MofCoordinate {
    std::int32_t attribute_id = 0;
    std::int32_t state_index = 0;
    bool operator==(const MofCoordinate&) const = default;
};

struct MofCombination {
    std::vector<MofCoordinate> coordinates;
    QString picture_name;
    QByteArray picture;
    bool operator==(const MofCombination&) const = default;
};

struct MofDocument {
    QString kind; // "OBJECT", "INTEGER" (also "DOUBLE") or "LOGIC"
    QString version = QString::fromLatin1(mof_version);
    QString guid;
    QString name;
    QString description;
    QString picture_name;
    QByteArray picture;
    std::vector<MofAttribute> attributes;
    std::int32_t combination_count = 0;
    std::vector<MofCombination> combinations;
    std::int32_t end_mark = 1;

    bool is_logical() const { return kind == QLatin1String("LOGIC"); }
    bool is_plain() const { return kind == QLatin1String("OBJECT"); }
    // INTEGER attributes of simple entities store limits and bounds as ints.
    bool stores_integers(const MofAttribute& attribute) const
    {
        return !is_logical() && attribute.type == QLatin1String("INTEGER");
    }
    bool operator==(const MofDocument&) const = default;
};

enum class MofProblem {
    None,
    Unreadable, // not a compound file, or no stream "Objects"
    UnknownKind, // not one of the entity kinds
    OldVersion, // a version other than "1.0"
    Damaged, // cut short, impossible count or length, bad field
    MissingEndMark, // everything read but the end mark is not 1
};

struct MofParse {
    MofProblem problem = MofProblem::None;
    QString detail; // what was wrong, for the log
    MofDocument document; // as far as it was read
    bool ok() const { return problem == MofProblem::None; }
};

MofParse parse_mof_stream(const QByteArray& stream);
QByteArray write_mof_stream(const MofDocument& document);

// Reads the stream "Objects" of the compound file at `path` (or in `bytes`).
MofParse read_mof_file(const QString& path);
MofParse read_mof_bytes(const QByteArray& bytes);
// Writes `document` as an entity file; the old file stays on failure.
bool write_mof_file(const QString& path, const MofDocument& document, QString* error = nullptr);
std::optional<QByteArray> mof_file_bytes(const MofDocument& document, QString* error = nullptr);

} // namespace formwright
