#pragma once
// ObjectList: one palette group of prototypes, in palette order. The list
// does not own its prototypes (they live until the program ends). Captions
// come from the language file by position in the group.

#include "model/modelling_globals.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tessary {

class Prototype;

class ObjectList {
public:
    ObjectList() = default;
    ~ObjectList();
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;

    void append(Prototype* object);
    // Null when index < 0 or index >= count.
    Prototype* get(int index) const;
    // Drops entries from the end until count = n; the objects stay.
    void truncate_to(int n);
    int count() const { return static_cast<int>(objects_.size()); }
    // Traces the title (or the class name when it is null), the count and
    // each object's name.
    void print_out(const QString& title) const;

    void set_name(const QString& name) { name_ = name; }
    const QString& get_name() const { return name_; }
    void set_group(int group) { group_ = group; }
    int get_group() const { return group_; }

    // Captions of the abstract group ("ABSTRACT"); each object's text
    // becomes the "double click to insert text" advice.
    void apply_abstract_captions();
    // Captions of the relation palette's groups: 0 links ("QUALITATIVE"),
    // 1 semi-quantitative ("RELATIONS") or logical ("LOGICAL"), 2 functional
    // ("QUANTATIVE", quantitative mode only). Objects beyond the key table
    // keep their captions.
    void apply_relation_captions(int kind, ModellingMode mode);

    // The caption tables: section and keys by position.
    struct CaptionKeys {
        QString section;
        QStringList keys;
    };
    static CaptionKeys abstract_caption_keys();
    // An empty section when the group gets no captions.
    static CaptionKeys relation_caption_keys(int kind, ModellingMode mode);

private:
    void apply(const CaptionKeys& keys);

    QString name_;
    int group_ = 0;
    std::vector<Prototype*> objects_;
};

} // namespace tessary
