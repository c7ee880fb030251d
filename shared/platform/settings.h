#pragma once
// The settings file of the main program (tessary.ini, placed by Places).
// Each read goes to the file, so what another window wrote a moment ago is
// seen; each write reads, changes one key and saves the whole file
// atomically. A write that fails (folder not writable, damaged file) returns
// false and is traced, and the file on disk stays as it was.

#include "platform/ini_file.h"

#include <QRect>
#include <QString>

#include <optional>

namespace tessary {

class Settings {
public:
    explicit Settings(QString path);

    const QString& path() const { return path_; }
    bool exists() const;
    // The file as it is now; a damaged one says why (IniFile::damage()).
    IniFile contents() const { return read(); }

    QString read_string(const QString& section, const QString& key, const QString& fallback = {}) const;
    int read_int(const QString& section, const QString& key, int fallback) const;
    std::optional<QByteArray> read_struct(const QString& section, const QString& key, int size) const;
    // A window rectangle stored as 16 bytes: left, top, right, bottom as
    // 32-bit little-endian integers. Empty when missing, broken or absurd.
    std::optional<QRect> read_rect(const QString& section, const QString& key) const;
    QStringList section_names() const;
    std::vector<std::pair<QString, QString>> section_entries(const QString& section) const;

    bool write_string(const QString& section, const QString& key, const QString& value);
    bool write_int(const QString& section, const QString& key, int value);
    bool write_struct(const QString& section, const QString& key, const QByteArray& bytes);
    bool write_rect(const QString& section, const QString& key, const QRect& rect);
    bool remove_key(const QString& section, const QString& key);
    bool remove_section(const QString& section);

    // The root of the data tree: DATAPATH/DirectoryPath, else `fallback`.
    QString data_folder(const QString& fallback) const;

    static QByteArray encode_rect(const QRect& rect);
    static std::optional<QRect> decode_rect(const QByteArray& bytes);

private:
    IniFile read() const;
    template <typename Change> bool change(Change&& apply);

    QString path_;
};

} // namespace tessary
