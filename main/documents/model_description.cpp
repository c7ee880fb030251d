/*
 * Builds the description as one list of lines: a header, then the objects, the relations and the
 * notepad lengths, in the order the model's lists hold them. describe_model walks the lists and
 * hands each entry to describe_object or describe_relation, which append to the list they are
 * given. The label helpers give an object the same wording wherever it occurs, so a relation's
 * member can be matched by its text with the object's own line.
 */
#include "documents/model_description.h"

#include "platform/number_format.h"
#include "run/sheet_model.h"

namespace tessary {

namespace {

QString number(double v)
{
    return QString::fromStdString(general_number_text(v, 10));
}

// A null prototype gives a question mark, so the entry still gets its line instead of being left
// out.
QString name_of(const Prototype* p)
{
    return p != nullptr ? p->get_name() : QStringLiteral("?");
}

QString object_label(const SheetObject& o)
{
    return QStringLiteral("object %1 %2").arg(o.id).arg(quoted_text(name_of(o.prototype())));
}

// The owner is looked up in the model's object list. A slider with save id 5 and attribute Level,
// owned by object 3 named Tank, reads: slider 5 "Level" of object 3 "Tank". Without an attribute
// the name is an empty pair of quotes.
QString slider_label(SheetModel& model, const Slider& s)
{
    const SheetObject* owner = model.objects().owner_of(&s);
    const Attribute* a = s.attribute();
    return QStringLiteral("slider %1 %2 of %3")
        .arg(s.save_id)
        .arg(quoted_text(a != nullptr ? a->name : QString()))
        .arg(owner != nullptr ? object_label(*owner) : QStringLiteral("no object"));
}

// The first pointer that is set decides the label, in the order slider, object, relation. A null
// member and one with no pointer set both read as empty.
QString member_label(SheetModel& model, const RelationMember* m)
{
    if (m == nullptr)
        return QStringLiteral("(empty)");
    if (m->slider != nullptr)
        return slider_label(model, *m->slider);
    if (m->object != nullptr)
        return object_label(*m->object);
    if (m->relation != nullptr)
        return QStringLiteral("relation %1 %2")
            .arg(m->relation->file_id)
            .arg(quoted_text(name_of(m->relation->prototype())));
    return QStringLiteral("(empty)");
}

void describe_object(const SheetObject& o, QStringList& lines)
{
    const Prototype* p = o.prototype();
    const bool library = o.is_library_entity();
    // For a built-in entity the source is its name again, so the line has the same fields in both
    // cases.
    const QString source = library ? p->get_source_file() : name_of(p);
    lines << QStringLiteral("%1 %2 %3 at (%4,%5)")
                 .arg(object_label(o), library ? QStringLiteral("library") : QStringLiteral("built-in"),
                     quoted_text(source))
                 .arg(o.x)
                 .arg(o.y);
    // Only abstract objects get a text line; it is taken from the prototype's attribute 0, not
    // from the object.
    if (o.kind() == SheetObject::Kind::Abstract && p != nullptr) {
        const Attribute* a0 = p->get_attributes().get(0);
        lines << QStringLiteral("  text %1").arg(quoted_text(a0 != nullptr ? a0->text : QString()));
    }
    const SliderList& sliders = o.sliders();
    for (int k = 0; k < sliders.count(); ++k) {
        const Slider* s = sliders.get(k);
        const Attribute* a = s != nullptr ? s->attribute() : nullptr;
        // A null slider or one without an attribute gets no line, since the name and the four
        // numbers below are read from the attribute.
        if (a == nullptr)
            continue;
        lines << QStringLiteral(
            "  slider %1 attribute %2 %3: position %4, locked %5, role %6, start %7, min %8, max %9, "
            "value %10")
                     .arg(s->save_id)
                     .arg(s->attribute_index())
                     .arg(quoted_text(a->name))
                     .arg(s->position())
                     .arg(s->is_locked() ? 1 : 0)
                     .arg(role_number(s->member_role()))
                     .arg(number(a->start), number(a->minimum), number(a->maximum), number(a->value));
    }
}

void describe_relation(SheetModel& model, const SheetRelation& r, QStringList& lines)
{
    lines << QStringLiteral("relation %1 %2 kind %3 at (%4,%5), %6 members")
                 .arg(r.file_id)
                 .arg(quoted_text(name_of(r.prototype())))
                 .arg(kind_number(r.kind))
                 .arg(r.x)
                 .arg(r.y)
                 .arg(r.member_count);
    // Empty members are listed too, so the number shown, counted from 0, is the member's real
    // index.
    for (int i = 0; i < r.member_count; ++i)
        lines << QStringLiteral("  member %1: %2").arg(i).arg(member_label(model, r.member(i)));
}

} // namespace

QString quoted_text(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        // The backslash is escaped as well, so a line break (shown as \n) can be told from a typed
        // backslash followed by n (shown as \\n).
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        default:
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QStringList describe_model(SheetModel& model, const ModelDescriptionHeader& header)
{
    QStringList lines;
    // The path line is left out when there is no path, while the background line is always
    // written.
    if (!header.path.isEmpty())
        lines << QStringLiteral("model %1").arg(quoted_text(header.path));
    lines << QStringLiteral("version %1").arg(model_format_name(header.format));
    lines << (header.background_path.isEmpty()
            ? QStringLiteral("background none")
            : QStringLiteral("background %1").arg(quoted_text(header.background_path)));
    SheetObjectList& objects = model.objects();
    lines << QStringLiteral("objects %1").arg(objects.count());
    for (int i = 0; i < objects.count(); ++i)
        describe_object(*objects.get(i), lines);
    SheetRelationList& relations = model.relations();
    lines << QStringLiteral("relations %1").arg(relations.count());
    for (int i = 0; i < relations.count(); ++i)
        describe_relation(model, *relations.get(i), lines);
    QStringList lengths;
    // An empty text still adds a 0, so a length's place in the line tells which text it belongs
    // to. Lengths count UTF-16 units, not bytes.
    for (const QString& t : header.notepad)
        lengths << QString::number(t.size());
    lines << QStringLiteral("notepad %1").arg(lengths.join(QLatin1Char(' ')));
    return lines;
}

} // namespace tessary
