// The XML form of an entity, in the element vocabulary of java.beans
// long-term persistence: <java>, <object class>, <void property|method>,
// and the value elements <string>, <int>, <float>.

#include "entities/entity_files.h"

#include "entities/safe_names.h"
#include "platform/atomic_file.h"
#include "platform/number_format.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>
#include <memory>

namespace formwright {

namespace {

// --- writing -------------------------------------------------------------

class JavaBeansWriter {
public:
    // The bytes land directly in `out`, which belongs to the caller and must outlive the writer.
    // The begin and end calls have to pair up: begin_list leaves one element open for end() to
    // close, begin_item leaves two for end_item(). An unbalanced call shifts everything after it
    // to the wrong level, because the stream writer just closes the innermost open element.
    explicit JavaBeansWriter(QByteArray* out)
        : buffer_(out)
    {
        buffer_.open(QIODevice::WriteOnly);
        xml_.setDevice(&buffer_);
        xml_.setAutoFormatting(true);
    }

    QXmlStreamWriter& xml() { return xml_; }

    // Writes a single property: a void element with the property name, wrapping one typed value
    // element. string(), integer() and floating() all go through here, and string_property()
    // relies on this shape when it takes the first child as the value.
    void value(const QString& property, const char* element, const QString& text)
    {
        xml_.writeStartElement(QStringLiteral("void"));
        xml_.writeAttribute(QStringLiteral("property"), property);
        xml_.writeTextElement(QString::fromLatin1(element), text);
        xml_.writeEndElement();
    }
    void string(const QString& property, const QString& text) { value(property, "string", text); }
    void integer(const QString& property, qint64 number) { value(property, "int", QString::number(number)); }
    // Floats always carry a point, whatever the text was typed with.
    void floating(const QString& property, QString text)
    {
        // For example "2,5" becomes "2.5". Only the first comma is changed, and a text without
        // one, even an empty text, is written as it stands.
        const qsizetype comma = text.indexOf(QLatin1Char(','));
        if (comma >= 0)
            text[comma] = QLatin1Char('.');
        value(property, "float", text);
    }
    void begin_list(const QString& property)
    {
        xml_.writeStartElement(QStringLiteral("void"));
        xml_.writeAttribute(QStringLiteral("property"), property);
    }
    // Opens the add call and the object inside it, so the properties written next belong to the
    // item and not to the list.
    void begin_item(const QString& object_class)
    {
        xml_.writeStartElement(QStringLiteral("void"));
        xml_.writeAttribute(QStringLiteral("method"), QStringLiteral("add"));
        xml_.writeStartElement(QStringLiteral("object"));
        xml_.writeAttribute(QStringLiteral("class"), object_class);
    }
    void end_item()
    {
        xml_.writeEndElement();
        xml_.writeEndElement();
    }
    // A plain number needs no object around it, so this closes what it opens and must not be
    // followed by end_item().
    void int_item(qint64 number)
    {
        xml_.writeStartElement(QStringLiteral("void"));
        xml_.writeAttribute(QStringLiteral("method"), QStringLiteral("add"));
        xml_.writeTextElement(QStringLiteral("int"), QString::number(number));
        xml_.writeEndElement();
    }
    void end() { xml_.writeEndElement(); }

private:
    // Declared before the stream writer, so it is built first and destroyed last; the writer holds
    // a pointer to it.
    QBuffer buffer_;
    QXmlStreamWriter xml_;
};

// The reader derives the kind from this class name and not from the Type property, so the three
// names must stay in step with the ones document_from_xml accepts.
QString root_class(const MofDocument& document)
{
    if (document.is_logical())
        return QStringLiteral("LogicalEntity");
    if (document.is_plain())
        return QStringLiteral("Entity");
    return QStringLiteral("EntitySimple");
}

// --- reading -------------------------------------------------------------

struct Element {
    QString name;
    QXmlStreamAttributes attributes;
    // Non-blank text directly inside this element, without the text of its children.
    QString text;
    // Each element owns its children, so the root pointer keeps the whole tree alive. The bare
    // pointers handed out by the helpers below are valid only that long.
    std::vector<std::unique_ptr<Element>> children;

    QString attribute(const char* key) const { return attributes.value(QLatin1String(key)).toString(); }
    // Looks at direct children only and compares the element name exactly, case included; document
    // order is kept.
    std::vector<const Element*> children_named(const char* wanted) const
    {
        std::vector<const Element*> found;
        for (const auto& child : children) {
            if (child->name == QLatin1String(wanted))
                found.push_back(child.get());
        }
        return found;
    }
    const Element* first_child() const { return children.empty() ? nullptr : children.front().get(); }
};

// Bounds the nesting, and with it the recursion when the tree is destroyed, since each element
// frees its children in turn. An element that would open with 64 already open is refused.
constexpr int max_depth = 64;
constexpr int max_elements = 1 << 20;

// Builds the element tree in one pass. `open` is the path from the root to the current element: a
// start tag appends to its last entry and pushes, an end tag pops. On failure the partial tree is
// dropped, `error` is set and null is returned.
std::unique_ptr<Element> parse_tree(const QByteArray& bytes, QString* error)
{
    QXmlStreamReader reader(bytes);
    std::unique_ptr<Element> root;
    std::vector<Element*> open;
    int elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // Refusing the declaration as soon as it appears means a form cannot define entities of
        // its own; the predefined ones, such as the ampersand escape, still work.
        case QXmlStreamReader::DTD:
            *error = QStringLiteral("document type declarations are not accepted");
            return nullptr;
        case QXmlStreamReader::StartElement: {
            if (++elements > max_elements || static_cast<int>(open.size()) >= max_depth) {
                *error = QStringLiteral("document too large or too deep");
                return nullptr;
            }
            auto element = std::make_unique<Element>();
            element->name = reader.name().toString();
            element->attributes = reader.attributes();
            // Taken before the unique_ptr is moved away. It stays valid afterwards, because
            // growing a vector of children moves the owning pointers and not the elements
            // themselves.
            Element* raw = element.get();
            if (open.empty()) {
                if (root) {
                    *error = QStringLiteral("more than one root element");
                    return nullptr;
                }
                root = std::move(element);
            } else {
                open.back()->children.push_back(std::move(element));
            }
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // Skips the indentation between elements that auto-formatting adds. Text is appended
            // rather than assigned because the reader may deliver one element's text in several
            // pieces.
            if (!open.empty() && !reader.isWhitespace())
                open.back()->text += reader.text();
            break;
        default:
            break;
        }
    }
    // The loop also ends on malformed or truncated input, so a root may exist although the
    // document is broken; the error has to be checked before the tree is used.
    if (reader.hasError() || !root) {
        *error = reader.hasError() ? reader.errorString() : QStringLiteral("empty document");
        return nullptr;
    }
    return root;
}

// The property elements of an object: the last of a name wins, names
// compared without regard to case.
const Element* property(const Element& object, const char* name)
{
    const Element* found = nullptr;
    for (const Element* child : object.children_named("void")) {
        // Ignoring case lets the same lookup serve the mixed spellings the writer uses, such as
        // "Id" on an attribute and "id" on a state, or "Init" and "init".
        if (child->attribute("property").compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            found = child;
    }
    return found;
}

// Returns the text of the property's first child, whatever its element name. That is why a colour
// reads the same whether it was written as an int or as a string. A missing property and an empty
// value both give an empty string.
QString string_property(const Element& object, const char* name)
{
    const Element* found = property(object, name);
    const Element* value = found ? found->first_child() : nullptr;
    return value ? value->text : QString();
}

qint64 int_property(const Element& object, const char* name)
{
    const std::optional<double> number = tessary::parse_number_text(string_property(object, name).toStdString());
    // The range is tested on the double, before the cast, because converting an out-of-range
    // double to an integer is undefined. Passing it also means callers can narrow the result to 32
    // bits without loss.
    if (!number || !std::isfinite(*number) || std::fabs(*number) > std::numeric_limits<std::int32_t>::max())
        return 0;
    // The cast drops the fraction, so 2.9 gives 2, whereas rounded_int() would give 3.
    return static_cast<qint64>(*number);
}

// The objects (or values) of a list property, in order.
std::vector<const Element*> list_items(const Element& object, const char* name)
{
    std::vector<const Element*> items;
    const Element* list = property(object, name);
    if (!list)
        return items;
    // An add without a child yields no item, so the counts stored in the form are compared with
    // the usable items and not with the number of add elements.
    for (const Element* add : list->children_named("void")) {
        if (add->attribute("method") == QLatin1String("add") && add->first_child())
            items.push_back(add->first_child());
    }
    return items;
}

// Integer companion of a number kept as text, used for limits and for coordinates. Values that are
// not finite or exceed the 32-bit maximum in size become 0.
std::int32_t rounded_int(const QString& text)
{
    const double value = tessary::parse_leading_number(text.toStdString());
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<std::int32_t>::max())
        return 0;
    // With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<std::int32_t>(std::nearbyint(value));
}

// Leaves `document` unset, which is what callers test to recognise a failure.
XmlParse xml_failure(MofProblem problem, const QString& message, const QString& detail)
{
    XmlParse result;
    result.problem = problem;
    result.message = message;
    result.detail = detail;
    return result;
}

} // namespace

// Writes the properties in a fixed order, with each count ahead of its list. The reader looks
// properties up by name, so it depends on the names and the nesting but not on this order.
QByteArray xml_from_document(const MofDocument& document)
{
    QByteArray out;
    {
        // The inner scope destroys the writer and its buffer before `out` is returned.
        JavaBeansWriter w(&out);
        QXmlStreamWriter& xml = w.xml();
        xml.writeStartDocument(QStringLiteral("1.0"));
        xml.writeStartElement(QStringLiteral("java"));
        xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1.4.0"));
        xml.writeAttribute(QStringLiteral("class"), QStringLiteral("java.beans.XMLDecoder"));
        xml.writeStartElement(QStringLiteral("object"));
        xml.writeAttribute(QStringLiteral("class"), root_class(document));
        w.string(QStringLiteral("Type"), document.kind);
        w.string(QStringLiteral("Version"), document.version);
        w.string(QStringLiteral("Guid"), document.guid);
        w.string(QStringLiteral("Name"), document.name);
        w.string(QStringLiteral("Desc"), document.description);
        w.string(QStringLiteral("IconName"), document.picture_name);
        // A plain entity ends after its picture name; it has neither attributes nor combinations,
        // and the reader skips the same part.
        if (!document.is_plain()) {
            w.integer(QStringLiteral("numOfAttributes"), static_cast<qint64>(document.attributes.size()));
            w.begin_list(QStringLiteral("AttributeList"));
            for (const MofAttribute& attribute : document.attributes) {
                const bool integers = document.stores_integers(attribute);
                w.begin_item(QStringLiteral("Attribute"));
                w.string(QStringLiteral("Type"), attribute.type);
                w.string(QStringLiteral("Name"), attribute.name);
                w.integer(QStringLiteral("Id"), attribute.id);
                w.string(QStringLiteral("Desc"), attribute.description);
                if (!document.is_logical()) {
                    // If either limit has text, both are written from their texts, even when one
                    // is empty. Only when both texts are empty does an integer attribute fall back
                    // to the stored integers: empty texts with int_minimum 0 and int_maximum 10
                    // are written as 0 and 10.
                    const bool typed = !attribute.minimum.isEmpty() || !attribute.maximum.isEmpty();
                    w.floating(QStringLiteral("Min"),
                        integers && !typed ? QString::number(attribute.int_minimum) : attribute.minimum);
                    w.floating(QStringLiteral("Max"),
                        integers && !typed ? QString::number(attribute.int_maximum) : attribute.maximum);
                    w.floating(QStringLiteral("Init"), attribute.initial);
                    w.string(QStringLiteral("Unit"), attribute.unit);
                }
                w.integer(QStringLiteral("numOfStates"), static_cast<qint64>(attribute.entries.size()));
                w.begin_list(QStringLiteral("States"));
                for (const MofEntry& entry : attribute.entries) {
                    w.begin_item(QStringLiteral("State"));
                    w.integer(QStringLiteral("id"), entry.index);
                    if (!document.is_logical()) {
                        // Unlike the limits above, the bounds of an integer state always come from
                        // the integer fields, even if the texts are filled.
                        w.floating(QStringLiteral("Start"), integers ? QString::number(entry.int_start) : entry.start);
                        w.floating(QStringLiteral("End"), integers ? QString::number(entry.int_end) : entry.end);
                    } else if (attribute.type == QLatin1String("EVENTUAL")) {
                        // The colour of an EVENTUAL state is written in an int element and that of
                        // other logical states in a string element, although the record holds text
                        // in both cases.
                        w.value(QStringLiteral("color"), "int", entry.colour);
                        w.string(QStringLiteral("name"), entry.name);
                        w.string(QStringLiteral("init"), entry.value);
                    } else {
                        w.string(QStringLiteral("color"), entry.colour);
                        w.string(QStringLiteral("name"), entry.name);
                    }
                    w.end_item();
                }
                w.end();
                w.end_item();
            }
            w.end();
            // Must not exceed the number of combinations written below, or document_from_xml
            // refuses the form as damaged.
            w.integer(QStringLiteral("numOfEntityStates"), document.combination_count);
            w.begin_list(QStringLiteral("EntityStateList"));
            for (const MofCombination& combination : document.combinations) {
                w.begin_item(QStringLiteral("EntityState"));
                w.integer(QStringLiteral("numOfAttributes"), static_cast<qint64>(combination.coordinates.size()));
                QString id_text;
                w.begin_list(QStringLiteral("attributeIds"));
                // The coordinates are split over two parallel lists, first the attribute ids and
                // then the state indexes, and position alone ties them together. Both loops must
                // therefore run in the same order.
                for (const MofCoordinate& coordinate : combination.coordinates) {
                    w.int_item(coordinate.attribute_id);
                    // Id and index are joined without a separator: the coordinates (1, 0) and (2,
                    // 3) give "1023". The reader rebuilds coordinates from the two lists and does
                    // not parse this text.
                    id_text += QString::number(coordinate.attribute_id) + QString::number(coordinate.state_index);
                }
                w.end();
                w.begin_list(QStringLiteral("attributeStateIds"));
                for (const MofCoordinate& coordinate : combination.coordinates)
                    w.int_item(coordinate.state_index);
                w.end();
                w.string(QStringLiteral("strID"), id_text);
                w.string(QStringLiteral("IconName"), combination.picture_name);
                w.end_item();
            }
            w.end();
        }
        xml.writeEndElement(); // object
        xml.writeEndElement(); // java
        xml.writeEndDocument();
    }
    return out;
}

// Rebuilds the record from the tree, checking root, class and version before any content. Each
// later count is checked against its list before it is used as an index, and the first failed
// check ends the parse without a partial record.
XmlParse document_from_xml(
    const QByteArray& xml, const std::function<std::optional<QByteArray>(const QString&)>& load_picture)
{
    using namespace entity_file_messages;
    QString error;
    const std::unique_ptr<Element> root = parse_tree(xml, &error);
    if (!root || root->name != QLatin1String("java"))
        return xml_failure(MofProblem::Damaged, read_errors, root ? QStringLiteral("root is not <java>") : error);
    const std::vector<const Element*> objects = root->children_named("object");
    if (objects.empty())
        return xml_failure(MofProblem::UnknownKind, interface_not_supported, QStringLiteral("no object"));
    // Only the first object is read; further ones beside it are ignored.
    const Element& top = *objects.front();
    const QString object_class = top.attribute("class");

    MofDocument document;
    if (object_class == QLatin1String("EntitySimple"))
        document.kind = QStringLiteral("INTEGER");
    else if (object_class == QLatin1String("LogicalEntity"))
        document.kind = QStringLiteral("LOGIC");
    else if (object_class == QLatin1String("Entity"))
        document.kind = QStringLiteral("OBJECT");
    else
        return xml_failure(MofProblem::UnknownKind, interface_not_supported, object_class.left(40));
    document.version = string_property(top, "Version");
    // The version must match exactly. The text copied into the detail is cut to 40 characters, so
    // a damaged form cannot flood the log.
    if (document.version != QLatin1String(mof_version))
        return xml_failure(MofProblem::OldVersion, old_version, document.version.left(40));
    document.guid = string_property(top, "Guid");
    document.name = string_property(top, "Name");
    document.description = string_property(top, "Desc");
    document.picture_name = string_property(top, "IconName");
    // A picture without a name, without a loader or that the loader cannot supply gives empty
    // bytes and does not fail the parse. The name stays in the record either way.
    const auto picture_bytes = [&](const QString& name) {
        if (!load_picture || name.isEmpty())
            return QByteArray();
        return load_picture(name).value_or(QByteArray());
    };
    document.picture = picture_bytes(document.picture_name);

    if (!document.is_plain()) {
        const qint64 count = int_property(top, "numOfAttributes");
        const std::vector<const Element*> attributes = list_items(top, "AttributeList");
        // The stored count decides how much is read. With three items, a count of 2 reads the
        // first two, while 4 is refused because it would index past the list. Zero is refused too,
        // since an entity that is not plain needs an attribute.
        if (count < 1 || count > max_attributes || count > static_cast<qint64>(attributes.size()))
            return xml_failure(MofProblem::Damaged, read_errors, QStringLiteral("attribute count %1").arg(count));
        for (qint64 k = 0; k < count; ++k) {
            const Element& object = *attributes[static_cast<std::size_t>(k)];
            MofAttribute attribute;
            attribute.type = string_property(object, "Type");
            attribute.name = string_property(object, "Name");
            attribute.id = static_cast<std::int32_t>(int_property(object, "Id"));
            attribute.description = string_property(object, "Desc");
            if (!document.is_logical()) {
                attribute.minimum = string_property(object, "Min");
                attribute.maximum = string_property(object, "Max");
                // The text and its rounded integer are both kept, so "12.6" is stored as that text
                // and as 13, and the record can serve attributes of either number form.
                attribute.int_minimum = rounded_int(attribute.minimum);
                attribute.int_maximum = rounded_int(attribute.maximum);
                attribute.initial = string_property(object, "Init");
                attribute.unit = string_property(object, "Unit");
            }
            const qint64 states = int_property(object, "numOfStates");
            const std::vector<const Element*> items = list_items(object, "States");
            // Logical attributes have their own limit on values; the others share the limit on
            // states.
            const qint64 limit = document.is_logical() ? mof_max_values : max_states_per_attribute;
            // Zero states are accepted here, unlike zero attributes above.
            if (states < 0 || states > limit || states > static_cast<qint64>(items.size()))
                return xml_failure(MofProblem::Damaged, read_errors, QStringLiteral("state count %1").arg(states));
            for (qint64 j = 0; j < states; ++j) {
                const Element& state = *items[static_cast<std::size_t>(j)];
                MofEntry entry;
                entry.index = static_cast<std::int32_t>(int_property(state, "id"));
                if (!document.is_logical()) {
                    entry.start = string_property(state, "Start");
                    entry.end = string_property(state, "End");
                    entry.int_start = rounded_int(entry.start);
                    entry.int_end = rounded_int(entry.end);
                } else {
                    entry.colour = string_property(state, "color");
                    entry.name = string_property(state, "name");
                    // The writer stores an initial value only for EVENTUAL states, so other
                    // logical states get this fixed text.
                    entry.value = attribute.type == QLatin1String("EVENTUAL") ? string_property(state, "init")
                                                                              : QStringLiteral("0.0");
                    // The form carries no ranges for logical states, so each gets a single default
                    // one.
                    entry.ranges = {MofRange{}};
                }
                attribute.entries.push_back(std::move(entry));
            }
            document.attributes.push_back(std::move(attribute));
        }
        const qint64 combinations = int_property(top, "numOfEntityStates");
        const std::vector<const Element*> states = list_items(top, "EntityStateList");
        if (combinations < 0 || combinations > static_cast<qint64>(states.size()))
            return xml_failure(
                MofProblem::Damaged, read_errors, QStringLiteral("combination count %1").arg(combinations));
        document.combination_count = static_cast<std::int32_t>(combinations);
        for (qint64 i = 0; i < combinations; ++i) {
            const Element& object = *states[static_cast<std::size_t>(i)];
            MofCombination combination;
            const std::vector<const Element*> ids = list_items(object, "attributeIds");
            const std::vector<const Element*> indexes = list_items(object, "attributeStateIds");
            // The lists are paired by position, so unequal lengths leave a coordinate without its
            // partner. A combination also cannot name more coordinates than there are attributes.
            if (ids.size() != indexes.size() || ids.size() > document.attributes.size())
                return xml_failure(MofProblem::Damaged, read_errors, QStringLiteral("coordinates"));
            // Ids 1, 2 with indexes 0, 3 become the coordinates (1, 0) and (2, 3).
            for (std::size_t c = 0; c < ids.size(); ++c)
                combination.coordinates.push_back({rounded_int(ids[c]->text), rounded_int(indexes[c]->text)});
            combination.picture_name = string_property(object, "IconName");
            combination.picture = picture_bytes(combination.picture_name);
            document.combinations.push_back(std::move(combination));
        }
    }
    XmlParse result;
    result.document = std::move(document);
    return result;
}

// Builds the whole record, pictures included, before touching the disk, so an unreadable picture
// leaves the existing form and its folder as they were. After that come the folder, the pictures
// and the form itself.
EntityWrite write_entity_xml(const Entity& entity, const QString& path, const PictureLoader& load)
{
    EntityWrite result;
    QString error;
    const std::optional<MofDocument> document = document_from_entity(entity, load, &error);
    if (!document) {
        result.message = result.detail = error;
        return result;
    }
    const QString folder = xml_picture_folder(path);
    if (!QDir().mkpath(folder)) {
        result.message = result.detail = QStringLiteral("cannot create %1").arg(folder);
        return result;
    }
    // Pictures first: the form is replaced only when they are all in place.
    const auto copy = [&](const QString& name, const QByteArray& bytes) {
        // An entity or combination without a picture has nothing to copy, which counts as success.
        if (name.isEmpty())
            return true;
        // The name must resolve to a place inside the picture folder; if it does not, the copy
        // fails and so does the save.
        const std::optional<QString> target = confined_path(folder, name);
        return target && tessary::write_file_atomically(*target, bytes).ok();
    };
    bool copied = copy(document->picture_name, document->picture);
    // The test of `copied` comes first, so nothing more is written after the first failure.
    // Pictures already copied stay in the folder.
    for (const MofCombination& combination : document->combinations)
        copied = copied && copy(combination.picture_name, combination.picture);
    if (!copied) {
        result.message = result.detail = QStringLiteral("cannot copy the pictures into %1").arg(folder);
        return result;
    }
    if (const tessary::Status written = tessary::write_file_atomically(path, xml_from_document(*document)); !written) {
        result.message = entity_file_messages::cannot_create;
        result.detail = written.message();
        return result;
    }
    result.ok = true;
    return result;
}

EntityRead read_entity_xml(const QString& path, QRandomGenerator& random)
{
    QFile file(path);
    // The size is checked before reading, so a file above 64 MiB is never loaded into memory.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 64 * 1024 * 1024) {
        EntityRead failed;
        failed.message = entity_file_messages::cannot_open;
        failed.detail = file.errorString();
        return failed;
    }
    const QString folder = xml_picture_folder(path);
    // The form names its pictures; they are taken from its picture folder
    // only, never from a path the form spells out.
    const XmlParse parse = document_from_xml(file.readAll());
    if (!parse.document) {
        EntityRead failed;
        failed.message = parse.message;
        failed.detail = parse.detail;
        return failed;
    }
    // The pictures already lie beside the form, so this store writes nothing and ignores the
    // bytes, which are empty because the parse above had no loader. It only turns a name into the
    // path the entity will use.
    const PictureStore in_folder = [folder](const QString& name, const QByteArray&) -> std::optional<QString> {
        // Checked first because the last return below joins the name to the folder without
        // confining it.
        if (!is_safe_file_name(name))
            return std::nullopt;
        // Inside an existing folder the name must not lead out by a link.
        if (QFileInfo(folder).isDir())
            return confined_path(folder, name);
        // Without the folder there is no link to follow, so the plain path is returned. The form
        // can then still be read although its pictures are absent.
        return QDir(folder).filePath(name);
    };
    return entity_from_document(*parse.document, in_folder, random);
}

} // namespace formwright
