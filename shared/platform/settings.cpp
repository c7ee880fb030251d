/*
 * Reads and writes typed values in an ini file without keeping its contents between calls: the
 * object's only state is the path. Values are read from a copy loaded anew by read(), and every
 * write goes through change(), which loads, applies one edit and saves. Rectangles are first
 * turned into a fixed byte form, so they travel through the same calls as other structures.
 */
#include "platform/settings.h"

#include "platform/log.h"

#include <QFileInfo>
#include <QtEndian>

#include <array>

namespace tessary {

namespace {

// Four 32-bit coordinates of 4 bytes each; the encoder and the decoder must agree on it.
constexpr int rect_size = 16;
// Larger than any screen; a stored rectangle beyond it is not a window's.
constexpr int max_coordinate = 1 << 20;

} // namespace

Settings::Settings(QString path)
    : path_(std::move(path))
{
}

bool Settings::exists() const
{
    return QFileInfo::exists(path_);
}

IniFile Settings::read() const
{
    return IniFile::load(path_);
}

// `apply` edits the freshly loaded file and says by its result whether to save. When it returns
// false the file on disk is left alone and nothing is traced here. The template is defined in this
// source file, so only code here can instantiate it.
template <typename Change> bool Settings::change(Change&& apply)
{
    IniFile ini = read();
    // Stops before the edit, because saving would replace whatever the damaged file still holds.
    if (ini.is_damaged()) {
        const QByteArray name = path_.toUtf8();
        trace(2, 2, "Settings file is damaged; not rewritten: %s", name.constData());
        return false;
    }
    if (!apply(ini))
        return false;
    if (!ini.save()) {
        const QByteArray name = path_.toUtf8();
        trace(2, 2, "Cannot write the settings file %s", name.constData());
        return false;
    }
    return true;
}

QString Settings::read_string(const QString& section, const QString& key, const QString& fallback) const
{
    return read().read_string(section, key, fallback);
}

int Settings::read_int(const QString& section, const QString& key, int fallback) const
{
    return read().read_int(section, key, fallback);
}

std::optional<QByteArray> Settings::read_struct(const QString& section, const QString& key, int size) const
{
    return read().read_struct(section, key, size);
}

std::optional<QRect> Settings::read_rect(const QString& section, const QString& key) const
{
    const std::optional<QByteArray> bytes = read_struct(section, key, rect_size);
    if (!bytes)
        return std::nullopt;
    return decode_rect(*bytes);
}

QStringList Settings::section_names() const
{
    return read().section_names();
}

std::vector<std::pair<QString, QString>> Settings::section_entries(const QString& section) const
{
    return read().section_entries(section);
}

bool Settings::write_string(const QString& section, const QString& key, const QString& value)
{
    return change([&](IniFile& ini) { return ini.write_string(section, key, value); });
}

bool Settings::write_int(const QString& section, const QString& key, int value)
{
    return change([&](IniFile& ini) { return ini.write_int(section, key, value); });
}

bool Settings::write_struct(const QString& section, const QString& key, const QByteArray& bytes)
{
    return change([&](IniFile& ini) { return ini.write_struct(section, key, bytes); });
}

bool Settings::write_rect(const QString& section, const QString& key, const QRect& rect)
{
    return write_struct(section, key, encode_rect(rect));
}

bool Settings::remove_key(const QString& section, const QString& key)
{
    // The edit reports success whether or not the key was there, so the file is saved in both
    // cases.
    return change([&](IniFile& ini) {
        ini.remove_key(section, key);
        return true;
    });
}

bool Settings::remove_section(const QString& section)
{
    return change([&](IniFile& ini) {
        ini.remove_section(section);
        return true;
    });
}

QString Settings::data_folder(const QString& fallback) const
{
    const QString folder = read_string(QStringLiteral("DATAPATH"), QStringLiteral("DirectoryPath"), fallback);
    // A key that is present but blank counts as missing. Any other value is returned untrimmed.
    return folder.trimmed().isEmpty() ? fallback : folder;
}

// A rectangle at (10, 20) of 300 by 200 is stored as 10, 20, 310, 220. QRect::right() would give
// 309, hence the sums of origin and size.
QByteArray Settings::encode_rect(const QRect& rect)
{
    // Right and bottom lie just outside the rectangle, as the stored form has it.
    const std::array<qint32, 4> values{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
    QByteArray bytes(rect_size, '\0');
    for (size_t i = 0; i < values.size(); ++i)
        qToLittleEndian<qint32>(values[i], bytes.data() + 4 * i);
    return bytes;
}

std::optional<QRect> Settings::decode_rect(const QByteArray& bytes)
{
    if (bytes.size() != rect_size)
        return std::nullopt;
    std::array<qint32, 4> values{};
    for (size_t i = 0; i < values.size(); ++i) {
        values[i] = qFromLittleEndian<qint32>(bytes.constData() + 4 * i);
        // Checked before the subtractions below, so a difference is at most 2 * 2^20 and cannot
        // overflow an int.
        if (values[i] < -max_coordinate || values[i] > max_coordinate)
            return std::nullopt;
    }
    const int width = values[2] - values[0];
    const int height = values[3] - values[1];
    // An empty rectangle can be written but reads back as missing.
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return QRect(values[0], values[1], width, height);
}

} // namespace tessary
