#pragma once
// Theme-of-study files (".prb"): a compound file with the stream
// "RTFContent" (the document as RTF) and, when the theme has a sound, the
// stream "SOUND" (see wave_sound.h). Themes live at
// <owner folder>/<subject>/<title>.prb; subjects and titles are single names,
// never paths.

#include "documents/rich_text.h"
#include "documents/wave_sound.h"
#include "platform/status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace tessary {

inline constexpr char theme_rtf_stream[] = "RTFContent";
inline constexpr char theme_sound_stream[] = "SOUND";
inline constexpr char theme_suffix[] = "prb";
inline constexpr qint64 max_theme_file_bytes = 128 * 1024 * 1024;

struct ThemeContent {
    QByteArray rtf; // the "RTFContent" stream as stored
    RichDoc document; // what it reads as
    std::optional<WaveSound> sound;
};

// The bytes of a theme file: only "RTFContent" without a sound.
Expected<QByteArray> build_theme_file(const QByteArray& rtf, const std::optional<WaveSound>& sound);

// Reads a theme file's bytes. A file that is not a compound file, lacks
// "RTFContent" or holds RTF that cannot be read is refused; a "SOUND" stream
// that is missing or refused only leaves the theme without a sound.
Expected<ThemeContent> parse_theme_file(const QByteArray& bytes);

// Replaces `path` atomically; a failure leaves the old file whole.
Status save_theme_file(const QString& path, const QByteArray& rtf, const std::optional<WaveSound>& sound);
Expected<ThemeContent> read_theme_file(const QString& path);

// The traced text of a failed stream creation or opening for a system error
// number (EACCES, ENOMEM, ...); empty for numbers without one.
QString storage_error_text(int error_number);

// A subject or title that can stand as one name in a folder: not empty, not
// "." or "..", no separators, no control characters, at most 255 characters.
bool is_theme_name(const QString& name);

// <owner folder>/<subject>/<title>.prb; refused when the subject or the
// title is not a single name, or there is no owner folder (nobody logged in).
Expected<QString> theme_path(const QString& owner_folder, const QString& subject, const QString& title);

// Titles of the themes in a folder ("*.prb" in any letter case), sorted,
// without their extension.
QStringList theme_titles(const QString& folder);
// The file of `title` in `folder`, whatever the case of its extension; the
// ".prb" path when none exists.
QString theme_file_in(const QString& folder, const QString& title);
// The subject folders of an owner folder, sorted; none without a folder.
QStringList subject_names(const QString& owner_folder);

} // namespace tessary
