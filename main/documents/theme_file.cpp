/*
 * Packs a theme's RTF and optional sound into a compound file, unpacks it again, and maps subjects
 * and titles to files. save_theme_file and read_theme_file deal with the disk and leave the
 * contents to build_theme_file and parse_theme_file, which work in memory. Failures travel up as a
 * Status inside Expected. theme_path checks names before theme_file_in turns them into a path,
 * while theme_titles and subject_names list what the folders hold.
 */
#include "documents/theme_file.h"

#include "documents/rtf_reader.h"
#include "platform/atomic_file.h"
#include "platform/compound_file.h"
#include "platform/log.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

namespace tessary {

namespace {

void sort_names(QStringList& names)
{
    // Numeric mode compares runs of digits as numbers, so "Theme 2" sorts before "Theme 10". Names
    // that compare equal may come out in either order, since std::sort is not stable.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::sort(names.begin(), names.end(), collator);
}

// The stream named `name` in the root, compared without letter case as
// compound files do.
std::optional<QString> stream_named(const CompoundReader& reader, const char* name)
{
    const QString wanted = QString::fromLatin1(name);
    // The exact spelling wins over the scan of the root's children. The spelling found is returned
    // because read_stream is called with it later; has_stream passes over a child that matches by
    // name but is not a stream.
    if (reader.has_stream({wanted}))
        return wanted;
    for (const QString& child : reader.children()) {
        if (child.compare(wanted, Qt::CaseInsensitive) == 0 && reader.has_stream({child}))
            return child;
    }
    return std::nullopt;
}

} // namespace

Expected<QByteArray> build_theme_file(const QByteArray& rtf, const std::optional<WaveSound>& sound)
{
    CompoundWriter writer{QString()};
    writer.add_stream({QString::fromLatin1(theme_rtf_stream)}, rtf);
    // A sound whose format is refused is left out and the theme is still built;
    // decode_sound_stream would refuse such a stream on reading anyway.
    if (sound && sound->format.check())
        writer.add_stream({QString::fromLatin1(theme_sound_stream)}, encode_sound_stream(*sound));
    QString error;
    std::optional<QByteArray> bytes = writer.to_bytes(&error);
    if (!bytes) {
        trace(1, 0, "Failed to create storage");
        return Status::error(ErrorCode::WriteFailed, error);
    }
    return std::move(*bytes);
}

Expected<ThemeContent> parse_theme_file(const QByteArray& bytes)
{
    QString error;
    const std::optional<CompoundReader> reader = CompoundReader::from_bytes(bytes, &error);
    if (!reader) {
        trace(1, 0, "Failed to open storage");
        return Status::error(ErrorCode::BadFormat, QStringLiteral("not a compound file"));
    }
    const std::optional<QString> rtf_name = stream_named(*reader, theme_rtf_stream);
    std::optional<QByteArray> rtf;
    // A missing stream and one that cannot be read within the size limit both leave rtf empty and
    // end in the same error.
    if (rtf_name)
        rtf = reader->read_stream({*rtf_name}, max_theme_file_bytes, &error);
    if (!rtf) {
        trace(1, 0, "Failed to open RTF Stream %x", 0x80030002u);
        return Status::error(ErrorCode::BadFormat, QStringLiteral("the theme has no readable text"));
    }
    // Must come before the bytes are moved into content.rtf below.
    std::optional<RichDoc> document = read_rtf(*rtf);
    if (!document) {
        trace(1, 0, "StgCreateDocfile Errored");
        return Status::error(ErrorCode::BadFormat, QStringLiteral("the theme's text is not RTF"));
    }
    ThemeContent content;
    content.rtf = std::move(*rtf);
    content.document = std::move(*document);
    const std::optional<QString> sound_name = stream_named(*reader, theme_sound_stream);
    if (!sound_name) {
        trace(0, 0, "Failed to open SOUND Stream %x", 0x80030002u);
        return content;
    }
    // A failed read or decode falls through to the return with content.sound unset.
    if (const std::optional<QByteArray> stream = reader->read_stream({*sound_name}, max_theme_file_bytes)) {
        if (Expected<WaveSound> sound = decode_sound_stream(*stream))
            content.sound = std::move(*sound);
    }
    return content;
}

Status save_theme_file(const QString& path, const QByteArray& rtf, const std::optional<WaveSound>& sound)
{
    // The whole file is built in memory before the path is touched, so a build error returns
    // without any write.
    Expected<QByteArray> bytes = build_theme_file(rtf, sound);
    if (!bytes)
        return bytes.status();
    Status written = write_file_atomically(path, *bytes);
    if (!written)
        trace(1, 0, "Failed to commit changes: %s", qUtf8Printable(written.message()));
    return written;
}

Expected<ThemeContent> read_theme_file(const QString& path)
{
    Expected<QByteArray> bytes = read_whole_file(path, max_theme_file_bytes);
    if (!bytes) {
        trace(1, 0, "Failed to open storage");
        return bytes.status();
    }
    return parse_theme_file(*bytes);
}

QString storage_error_text(int error_number)
{
    // Several numbers share a text, such as EACCES, EPERM and EROFS. Trailing spaces are part of
    // the strings, which matters to code that joins or compares them.
    switch (error_number) {
    case EINVAL:
        return QStringLiteral("One of the parameters was invalid. ");
    case ENAMETOOLONG:
        return QStringLiteral("Invalid value for pwcsName. ");
    case EEXIST:
        return QStringLiteral("The name specified for the stream already exists in the storage object and the "
                              "grfmode flag includes the flag STGM_FAILIFTHERE. ");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("The stream was not created because there are too many open files. ");
    case EACCES:
    case EPERM:
    case EROFS:
        return QStringLiteral("Insufficient permissions to create stream.");
    case ENOMEM:
        return QStringLiteral("The stream was not created due to a lack of memory. ");
    case EFAULT:
        return QStringLiteral("The pointer specified for the stream object was invalid. ");
    default:
        return {};
    }
}

bool is_theme_name(const QString& name)
{
    // The 255 counts UTF-16 units. As a subject, "." or ".." would make the path point at the
    // owner folder or its parent.
    if (name.isEmpty() || name.size() > 255 || name == u"." || name == u"..")
        return false;
    if (name.trimmed().isEmpty())
        return false;
    // A name with a separator would reach into another folder, and one starting with "/" would
    // replace the folder altogether, since QDir::filePath returns absolute names unchanged.
    return std::none_of(name.begin(), name.end(),
        [](QChar c) { return c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

Expected<QString> theme_path(const QString& owner_folder, const QString& subject, const QString& title)
{
    if (owner_folder.isEmpty())
        return Status::error(ErrorCode::Refused, QStringLiteral("nobody is logged in"));
    if (!is_theme_name(subject) || !is_theme_name(title))
        return Status::error(ErrorCode::Refused, QStringLiteral("a subject or title must be a single name"));
    const QString folder = QDir(owner_folder).filePath(subject);
    // This may be an existing file with a suffix such as ".PRB", so saving under a known title
    // replaces that file instead of adding a second one.
    return theme_file_in(folder, title);
}

QStringList theme_titles(const QString& folder)
{
    QStringList titles;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Readable);
    for (const QFileInfo& file : files) {
        // completeBaseName cuts at the last dot: "Unit 1.2.prb" has the title "Unit 1.2". A file
        // called just ".prb" has no title and is passed over.
        if (file.suffix().compare(QLatin1String(theme_suffix), Qt::CaseInsensitive) == 0
            && !file.completeBaseName().isEmpty())
            titles << file.completeBaseName();
    }
    sort_names(titles);
    // "A.prb" and "A.PRB" can lie side by side where file names keep case; both yield "A", and one
    // stays.
    titles.removeDuplicates();
    return titles;
}

QString theme_file_in(const QString& folder, const QString& title)
{
    const QDir dir(folder);
    const QString exact = title + QLatin1Char('.') + QLatin1String(theme_suffix);
    // The exact name is preferred, so the folder is searched just when it is absent. The title
    // must match in case there; the suffix need not.
    if (!QFileInfo::exists(dir.filePath(exact))) {
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files)) {
            if (file.completeBaseName() == title
                && file.suffix().compare(QLatin1String(theme_suffix), Qt::CaseInsensitive) == 0)
                return file.filePath();
        }
    }
    return dir.filePath(exact);
}

QStringList subject_names(const QString& owner_folder)
{
    // An empty folder name would be the working folder.
    if (owner_folder.isEmpty())
        return {};
    QStringList names = QDir(owner_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    sort_names(names);
    return names;
}

} // namespace tessary
