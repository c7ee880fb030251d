/*
 * Keeps a palette group as an ordered vector of prototype pointers and writes language-file
 * captions onto them by position. Static functions build a table with a section and its keys, the
 * private apply() pairs key i with entry i, and the two public apply functions pick the table and
 * may then replace the text of each first attribute with an advice string. Since position is the
 * only link between a key and a prototype, the order of append() calls has to match the order of
 * the key tables.
 */
#include "model/object_list.h"

#include "platform/language.h"
#include "platform/log.h"
#include "prototype/prototype.h"

#include <algorithm>

namespace tessary {

ObjectList::~ObjectList()
{
    trace(0, 3, "CObjectList::~()");
}

void ObjectList::append(Prototype* object)
{
    objects_.push_back(object);
}

Prototype* ObjectList::get(int index) const
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return objects_[static_cast<std::size_t>(index)];
}

void ObjectList::truncate_to(int n)
{
    // This only shrinks the list. An n at or above the count is ignored, so resize() never pads
    // the vector with null pointers.
    if (n >= 0 && n < count()) {
        objects_.resize(static_cast<std::size_t>(n));
    }
}

void ObjectList::print_out(const QString& title) const
{
    if (title.isNull()) {
        trace(0, 0, "---CObjectList::PrintOut---(%d elements)", count());
    } else {
        trace(0, 0, "---%s---(%d elements)", qUtf8Printable(title), count());
    }
    for (const Prototype* object : objects_) {
        // append() does not turn null pointers away, so each loop over the entries has to allow
        // for them.
        trace(0, 1, "%s", object != nullptr ? qUtf8Printable(object->get_name()) : "(null)");
    }
    trace(0, 0, "---+");
}

ObjectList::CaptionKeys ObjectList::abstract_caption_keys()
{
    return {QStringLiteral("ABSTRACT"),
        {"Frame 1", "Frame 2", "Frame 3", "R. Frame1", "R. Frame2", "R. Frame3", "Cloud 1", "Cloud 2", "Cloud 3"}};
}

ObjectList::CaptionKeys ObjectList::relation_caption_keys(int kind, ModellingMode mode)
{
    switch (kind) {
    case 0:
        return {QStringLiteral("QUALITATIVE"),
            {"Simple dotted Link", "Simple Link", "Elink1", "Elink2", "Editable dotted Link", "Editable Link2",
                "Editable Link3", "Editable Link4", "Editable Link5", "Editable Link6", "Editable Link7",
                "Editable Link8", "Editable Link9"}};
    case 1:
        if (mode == ModellingMode::Logical) {
            // IF, THEN, ELSE, AND, OR, NOT: ELSE has its own caption.
            return {QStringLiteral("LOGICAL"), {"If", "Then", "Else", "And", "Or", "Not"}};
        }
        return {QStringLiteral("RELATIONS"),
            {"Proportional", "Inverse Proportional", "Constant", "Increase Decrease", "Square", "Inverse Square",
                "Sqrt", "Sinx", "Cosx", "Logx", "Expx", "xn"}};
    case 2:
        // The empty result has an empty section, which apply_relation_captions() takes as the sign
        // to leave the group alone.
        if (mode == ModellingMode::Logical) {
            return {};
        }
        // The quadratic polynomial has its own key, so that it does not show
        // the caption of the parabola.
        return {QStringLiteral("QUANTATIVE"),
            {"function", "ax", "a/x", "ax2", "ax+b", "ax2+bx+g", "ax3+bx2+gx+d", "sqrtx", "sinx", "cosx", "tanx",
                "logx", "expx", "(ax+b)/(gx+d)", "ax3", "xN"}};
    default:
        return {};
    }
}

void ObjectList::apply(const CaptionKeys& keys)
{
    // The shorter side sets the limit. With the 12 "RELATIONS" keys, a group of 10 leaves two keys
    // unused, and a group of 14 has its last two objects untouched.
    const int n = std::min(count(), static_cast<int>(keys.keys.size()));
    for (int i = 0; i < n; ++i) {
        if (Prototype* object = get(i); object != nullptr) {
            object->set_caption(text(keys.section, keys.keys[i]));
        }
    }
}

void ObjectList::apply_abstract_captions()
{
    apply(abstract_caption_keys());
    const QString advice = text("Tessary", "double click to insert text");
    for (Prototype* object : objects_) {
        if (object == nullptr) {
            continue;
        }
        // This loop covers the whole list, not just the entries that got a caption. A prototype
        // without attributes is skipped.
        if (Attribute* first = object->get_attributes().get(0); first != nullptr) {
            first->text = advice;
            trace(0, 0, "MULTI%s", qUtf8Printable(first->text));
        }
    }
}

void ObjectList::apply_relation_captions(int kind, ModellingMode mode)
{
    const CaptionKeys keys = relation_caption_keys(kind, mode);
    if (keys.section.isEmpty()) {
        return;
    }
    apply(keys);
    if (kind == 0) {
        const QString advice = text("Tessary", "double click here");
        for (Prototype* object : objects_) {
            if (object == nullptr) {
                continue;
            }
            if (Attribute* first = object->get_attributes().get(0); first != nullptr) {
                first->text = advice;
            }
        }
    }
}

} // namespace tessary
