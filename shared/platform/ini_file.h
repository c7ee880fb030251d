#pragma once
// Settings and language files in the private-profile (INI) format:
// `[Section]` and `key=value` lines, names compared without regard to letter
// case, the first match wins, writes replace in place or append, and a null
// write deletes. A section that appears more than once is read as one: a key
// is looked up through every block of that name in file order, so later
// blocks can add keys (the language files grow that way).
//
// Unknown lines (comments, blank lines, lines too long to be settings) are
// kept as they are, so a write never loses anything that was in the file. A
// file that cannot be trusted as text (unreadable, binary, too large, bytes
// that decode to nothing) is "damaged": every read gives its default and
// save() refuses to overwrite it.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tessary {

class IniFile {
public:
    // Limits past which the content is not read as settings.
    static constexpr qint64 max_file_size = 4 * 1024 * 1024;
    static constexpr int max_line_length = 32 * 1024;

    IniFile() = default;
    explicit IniFile(QString path)
        : path_(std::move(path))
    {
    }

    // Reads `path`. A missing file gives an empty table that save() creates.
    static IniFile load(const QString& path);
    // Parses bytes (UTF-8 when valid, else windows-1253).
    static IniFile from_bytes(const QByteArray& bytes, QString path = {});

    // Why a file is not read as settings.
    enum class Damage { None, Unreadable, TooLarge, NulByte, NotText };

    const QString& path() const { return path_; }
    bool is_damaged() const { return damage_ != Damage::None; }
    Damage damage() const { return damage_; }
    // The line (from 1) of the first NUL byte of a file damaged by one.
    int damaged_line() const { return damaged_line_; }

    std::optional<QString> value(const QString& section, const QString& key) const;
    QString read_string(const QString& section, const QString& key, const QString& fallback) const;
    // A leading decimal integer ("42", "-7", " 12px"); anything else gives `fallback`.
    int read_int(const QString& section, const QString& key, int fallback) const;
    // A byte block of exactly `size` bytes in the struct encoding; empty when
    // the key is missing, the length differs or the checksum does not match.
    std::optional<QByteArray> read_struct(const QString& section, const QString& key, int size) const;

    QStringList section_names() const;
    // The `key=value` entries of a section (of all its blocks), in file order.
    std::vector<std::pair<QString, QString>> section_entries(const QString& section) const;

    // Writes return false for names that cannot be stored (empty, or with a
    // line break, '=' in a key, ']' in a section); values lose line breaks.
    bool write_string(const QString& section, const QString& key, const QString& value);
    bool write_int(const QString& section, const QString& key, int value);
    bool write_struct(const QString& section, const QString& key, const QByteArray& bytes);
    // The null write: removes every entry of `key` in `section`.
    void remove_key(const QString& section, const QString& key);
    // Removes every block of `section` with its lines.
    void remove_section(const QString& section);

    // Writes the file atomically (QSaveFile), creating its folder. Refused
    // for a damaged file. Returns false on failure.
    bool save() const;
    QByteArray to_bytes() const;

    // The struct encoding: two upper-case hex digits per byte, then the sum
    // of the bytes modulo 256 as two more.
    static QString encode_struct(const QByteArray& bytes);
    static std::optional<QByteArray> decode_struct(const QString& text, int size);

private:
    enum class Kind { Other, Section, Entry };
    struct Line {
        QString raw;
        Kind kind = Kind::Other;
        QString name; // section name or key
        QString value; // entries only: trimmed, quotes stripped
    };

    static Line parse_line(QString raw);
    static bool same_name(const QString& a, const QString& b);
    // Index of the first entry of `key` in any block of `section`, or -1.
    int find_entry(const QString& section, const QString& key) const;
    // Where a new key of `section` goes: after the last entry of its first
    // block (or after its header); -1 when there is no such section.
    int insertion_point(const QString& section) const;

    QString path_;
    std::vector<Line> lines_;
    Damage damage_ = Damage::None;
    int damaged_line_ = 0;
    bool single_byte_ = false; // read as windows-1253: written back the same way when it fits
    bool crlf_ = false;
};

} // namespace tessary
