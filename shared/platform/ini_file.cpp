/*
 * Holds an INI file as a list of lines, each with its raw text and, for section headers and
 * entries, a parsed name and value. load() reads the bytes, from_bytes() decodes and splits them,
 * and parse_line() classifies each line. Lookups scan the list in file order, and edits change it
 * in memory until save() writes it out through to_bytes(). Because raw text is what gets written,
 * comments, blank lines and unparsed lines survive an edit elsewhere. A file that could not be
 * taken in is marked damaged: reads then find nothing and save() refuses.
 */
#include "platform/ini_file.h"

#include "platform/atomic_file.h"
#include "platform/text_codec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <limits>

namespace tessary {

namespace {

bool has_line_break(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Removes one matching outer pair only: "a' keeps both marks, "" becomes empty, and a lone quote
// is too short to be a pair.
QString strip_quotes(const QString& value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

int hex_digit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

IniFile IniFile::load(const QString& path)
{
    QFile file(path);
    // A missing file is not damage: the result is empty and can be filled and saved as a new file.
    if (!file.exists())
        return IniFile(path);
    IniFile damaged(path);
    // The reason is set before each check, so that the early return below it carries the right
    // one.
    damaged.damage_ = Damage::TooLarge;
    if (file.size() > max_file_size)
        return damaged;
    damaged.damage_ = Damage::Unreadable;
    if (!file.open(QIODevice::ReadOnly))
        return damaged;
    // Asking for one byte past the limit exposes a file that grew after size() was checked.
    const QByteArray bytes = file.read(max_file_size + 1);
    if (file.error() != QFileDevice::NoError)
        return damaged;
    damaged.damage_ = Damage::TooLarge;
    if (bytes.size() > max_file_size)
        return damaged;
    return from_bytes(bytes, path);
}

IniFile IniFile::from_bytes(const QByteArray& bytes, QString path)
{
    IniFile ini(std::move(path));
    if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) {
        ini.damage_ = Damage::NulByte;
        ini.damaged_line_ = static_cast<int>(bytes.left(nul).count('\n')) + 1;
        return ini;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        // Not UTF-8: an older file in the Greek single-byte code page. A byte
        // that code page does not define means this is not text at all.
        text = decode_stored_text(bytes);
        if (holds_bytes_without_character(text)) {
            ini.damage_ = Damage::NotText;
            return ini;
        }
        // Remembered so that to_bytes() writes the same code page back instead of turning the file
        // into UTF-8.
        ini.single_byte_ = true;
    }
    // A byte order mark left in place would hide a "[" at the start of the first line. to_bytes()
    // does not put it back.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // One CRLF anywhere decides for the whole file, so mixed line ends come out uniform when
    // written.
    ini.crlf_ = text.contains(QStringLiteral("\r\n"));

    QStringList raw_lines = text.split(QLatin1Char('\n'));
    // A final line break does not open another line.
    if (!raw_lines.isEmpty() && raw_lines.back().isEmpty())
        raw_lines.removeLast();
    ini.lines_.reserve(static_cast<size_t>(raw_lines.size()));
    for (QString& raw : raw_lines) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        ini.lines_.push_back(parse_line(std::move(raw)));
    }
    return ini;
}

// Blank lines, comments, overlong lines and lines without a key return with only raw filled in, so
// they are kept in the file but never match a lookup.
IniFile::Line IniFile::parse_line(QString raw)
{
    Line line;
    line.raw = std::move(raw);
    if (line.raw.size() > max_line_length)
        return line;
    const QString trimmed = line.raw.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        return line;
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
        line.kind = Kind::Section;
        // Text after the bracket is ignored, and a missing bracket takes the rest of the line: "[
        // A ] x" and "[A" both name the section A.
        line.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return line;
    }
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    // Zero means nothing stands before the equals sign, since the text is already trimmed.
    if (equals <= 0)
        return line;
    line.kind = Kind::Entry;
    line.name = trimmed.left(equals).trimmed();
    // Only the first equals sign separates, so "k = a=b" gives k the value a=b.
    line.value = strip_quotes(trimmed.mid(equals + 1).trimmed());
    return line;
}

bool IniFile::same_name(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Finds the first match over all blocks with this section name, not just the first block. Entries
// above the first header belong to no section and are not found. Returns -1 when there is no
// match.
int IniFile::find_entry(const QString& section, const QString& key) const
{
    bool inside = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Section)
            inside = same_name(line.name, section);
        else if (inside && line.kind == Kind::Entry && same_name(line.name, key))
            return static_cast<int>(i);
    }
    return -1;
}

// Gives the index just after the last entry of the section's first block, or just after its header
// when it has none; -1 without such a section. With [A], x=1, a blank line and [B] at 0 to 3, the
// answer for A is 2, so the blank line still separates the blocks.
int IniFile::insertion_point(const QString& section) const
{
    int point = -1;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Section) {
            if (point >= 0)
                break; // end of the first block
            if (same_name(line.name, section))
                point = static_cast<int>(i) + 1;
        } else if (point >= 0 && line.kind == Kind::Entry) {
            point = static_cast<int>(i) + 1;
        }
    }
    return point;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    if (is_damaged())
        return std::nullopt;
    const int index = find_entry(section, key);
    if (index < 0)
        return std::nullopt;
    return lines_[static_cast<size_t>(index)].value;
}

QString IniFile::read_string(const QString& section, const QString& key, const QString& fallback) const
{
    return value(section, key).value_or(fallback);
}

// Leading digits are enough: "12px" gives 12. Text without a leading number, or a number too large
// for int, gives the fallback.
int IniFile::read_int(const QString& section, const QString& key, int fallback) const
{
    const std::optional<QString> text = value(section, key);
    if (!text)
        return fallback;
    const QByteArray latin = text->trimmed().toLatin1();
    const char* first = latin.constData();
    const char* last = first + latin.size();
    // std::from_chars accepts a minus sign but no plus sign.
    if (first != last && *first == '+')
        ++first;
    int result = 0;
    const auto [end, error] = std::from_chars(first, last, result);
    if (error != std::errc() || end == first)
        return fallback;
    return result;
}

std::optional<QByteArray> IniFile::read_struct(const QString& section, const QString& key, int size) const
{
    const std::optional<QString> text = value(section, key);
    if (!text)
        return std::nullopt;
    return decode_struct(*text, size);
}

QStringList IniFile::section_names() const
{
    QStringList names;
    if (is_damaged())
        return names;
    for (const Line& line : lines_) {
        if (line.kind != Kind::Section)
            continue;
        const bool seen = std::any_of(
            names.cbegin(), names.cend(), [&](const QString& name) { return same_name(name, line.name); });
        if (!seen)
            names.append(line.name);
    }
    return names;
}

// Repeated keys are all listed, in file order, whereas value() sees only the first.
std::vector<std::pair<QString, QString>> IniFile::section_entries(const QString& section) const
{
    std::vector<std::pair<QString, QString>> entries;
    if (is_damaged())
        return entries;
    bool inside = false;
    for (const Line& line : lines_) {
        if (line.kind == Kind::Section)
            inside = same_name(line.name, section);
        else if (inside && line.kind == Kind::Entry)
            entries.emplace_back(line.name, line.value);
    }
    return entries;
}

bool IniFile::write_string(const QString& section, const QString& key, const QString& value)
{
    const QString section_name = section.trimmed();
    const QString key_name = key.trimmed();
    // Refuses names that would not parse back as written: "]" ends a section name early, "=" ends
    // a key early, and a leading "[", ";" or "#" makes the line something other than an entry.
    if (section_name.isEmpty() || key_name.isEmpty() || has_line_break(section_name) || has_line_break(key_name)
        || section_name.contains(QLatin1Char(']')) || key_name.contains(QLatin1Char('='))
        || key_name.startsWith(QLatin1Char('[')) || key_name.startsWith(QLatin1Char(';'))
        || key_name.startsWith(QLatin1Char('#')))
        return false;
    QString clean = value;
    if (key_name.size() + clean.size() + 1 > max_line_length)
        return false; // it would not be read back
    // A line break inside the value would split the entry in two when the file is read again.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' '));
    clean.replace(QLatin1Char('\n'), QLatin1Char(' '));

    const int existing = find_entry(section_name, key_name);
    if (existing >= 0) {
        Line& line = lines_[static_cast<size_t>(existing)];
        // Keep the key as the file spells it.
        line.raw = line.name + QLatin1Char('=') + clean;
        // Processed as parse_line() would do it, so a read now agrees with a read after reloading.
        line.value = strip_quotes(clean.trimmed());
        return true;
    }
    Line entry = parse_line(key_name + QLatin1Char('=') + clean);
    const int point = insertion_point(section_name);
    if (point >= 0) {
        lines_.insert(lines_.begin() + point, std::move(entry));
        return true;
    }
    if (!lines_.empty() && !lines_.back().raw.trimmed().isEmpty())
        lines_.push_back(Line{});
    lines_.push_back(parse_line(QLatin1Char('[') + section_name + QLatin1Char(']')));
    lines_.push_back(std::move(entry));
    return true;
}

bool IniFile::write_int(const QString& section, const QString& key, int value)
{
    return write_string(section, key, QString::number(value));
}

bool IniFile::write_struct(const QString& section, const QString& key, const QByteArray& bytes)
{
    return write_string(section, key, encode_struct(bytes));
}

// Removes every duplicate; otherwise a later one would become the key's value. The search restarts
// because erasing shifts the indexes.
void IniFile::remove_key(const QString& section, const QString& key)
{
    for (int index = find_entry(section, key); index >= 0; index = find_entry(section, key))
        lines_.erase(lines_.begin() + index);
}

// Drops every block of that name with its header, comments and blank lines, up to the next header
// of another name. Lines above the first header stay.
void IniFile::remove_section(const QString& section)
{
    std::vector<Line> kept;
    kept.reserve(lines_.size());
    bool inside = false;
    for (Line& line : lines_) {
        if (line.kind == Kind::Section)
            inside = same_name(line.name, section);
        if (!inside)
            kept.push_back(std::move(line));
    }
    lines_ = std::move(kept);
}

// Each line gets a line end, so a last line that had none gains one.
QByteArray IniFile::to_bytes() const
{
    const QString newline = crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString text;
    for (const Line& line : lines_) {
        text += line.raw;
        text += newline;
    }
    return single_byte_ ? encode_stored_text(text) : text.toUtf8();
}

bool IniFile::save() const
{
    if (is_damaged() || path_.isEmpty())
        return false;
    const QFileInfo info(path_);
    // The atomic write does not create missing folders.
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    return write_file_atomically(path_, to_bytes()).ok();
}

// Appends the byte sum modulo 256 and writes it all as hex: bytes 01 FF add up to 256, so the
// check byte is 00 and the text is "01FF00".
QString IniFile::encode_struct(const QByteArray& bytes)
{
    unsigned sum = 0;
    for (const char byte : bytes)
        sum += static_cast<unsigned char>(byte);
    QByteArray with_sum = bytes;
    with_sum.append(static_cast<char>(sum & 0xFFu));
    return QString::fromLatin1(with_sum.toHex().toUpper());
}

std::optional<QByteArray> IniFile::decode_struct(const QString& text, int size)
{
    // The bound keeps the doubled length, check byte included, within int.
    if (size < 0 || size > std::numeric_limits<int>::max() / 2 - 1)
        return std::nullopt;
    if (text.size() != 2 * (static_cast<qsizetype>(size) + 1))
        return std::nullopt;
    QByteArray bytes;
    bytes.reserve(size);
    unsigned sum = 0;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        const int high = hex_digit(text.at(i));
        const int low = hex_digit(text.at(i + 1));
        if (high < 0 || low < 0)
            return std::nullopt;
        const auto byte = static_cast<unsigned>(high * 16 + low);
        // The first size bytes are data and the one after them is the check byte. For "01FF00" and
        // size 2, the sum 256 masks to 0 and matches; for size 0, only "00" is accepted.
        if (bytes.size() < size) {
            bytes.append(static_cast<char>(byte));
            sum += byte;
        } else if ((sum & 0xFFu) != byte) {
            return std::nullopt;
        }
    }
    return bytes;
}

} // namespace tessary
