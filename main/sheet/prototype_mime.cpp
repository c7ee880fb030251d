/*
 * Packs a reference to a palette prototype into drag data and reads it back on the drop. The MIME
 * type itself tells relations from entities, while the bytes hold the process id, the group name
 * and the index. The reader checks these before palette_group_of() turns the name into a group.
 */
#include "sheet/prototype_mime.h"

#include "library/palettes.h"
#include "model/object_list.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

namespace tessary {

namespace {

constexpr int max_group_name = 1000;

QByteArray encode(const PrototypeRef& ref)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // decode() reads the same fields in the same order; the casts fix their widths, so both sides
    // must change together.
    out << static_cast<qint64>(QCoreApplication::applicationPid()) << ref.group << static_cast<qint32>(ref.index);
    return bytes;
}

std::optional<PrototypeRef> decode(const QByteArray& bytes, bool relation)
{
    QDataStream in(bytes);
    qint64 pid = 0;
    QString group;
    qint32 index = -1;
    in >> pid >> group >> index;
    // Data that is too short sets the stream's status, so half-read values are not used.
    if (in.status() != QDataStream::Ok || pid != QCoreApplication::applicationPid() || index < 0
        || group.size() > max_group_name)
        return std::nullopt;
    return PrototypeRef{relation, group, index};
}

} // namespace

QMimeData* make_prototype_mime(const PrototypeRef& ref)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(ref.relation ? relation_mime_type : entity_mime_type), encode(ref));
    return data;
}

std::optional<PrototypeRef> read_prototype_mime(const QMimeData& data)
{
    const QString entity = QString::fromLatin1(entity_mime_type);
    const QString relation = QString::fromLatin1(relation_mime_type);
    // The entity format is tried first and wins if the data holds both.
    if (data.hasFormat(entity))
        return decode(data.data(entity), false);
    if (data.hasFormat(relation))
        return decode(data.data(relation), true);
    return std::nullopt;
}

ObjectList* palette_group_of(Palettes& palettes, const PrototypeRef& ref)
{
    for (PaletteGroupKind kind :
        {PaletteGroupKind::VisualObjects, PaletteGroupKind::AbstractObjects, PaletteGroupKind::Qualitative,
            PaletteGroupKind::SemiQuantitative, PaletteGroupKind::Logical, PaletteGroupKind::Functional}) {
        ObjectList* group = palettes.group(kind);
        // Built-in groups come first, so a library with the same name as one of them is not
        // reached.
        if (group && group->get_name() == ref.group)
            return group;
    }
    return palettes.library_group(ref.group);
}

} // namespace tessary
