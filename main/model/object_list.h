#pragma once
// CObjectList: one palette group of prototypes, in palette order. The list
// does not own its prototypes (they live until the program ends). Captions
// come from the language file by position in the group.

#include "model/modelling_globals.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace tessary {

class CPrototype;

class CObjectList {
public:
    CObjectList() = default;
    ~CObjectList();
    CObjectList(const CObjectList&) = delete;
    CObjectList& operator=(const CObjectList&) = delete;

    void Append(CPrototype* object);
    // Null when index < 0 or index >= count.
    CPrototype* Get(int index) const;
    // Drops entries from the end until count = n; the objects stay.
    void TruncateTo(int n);
    int count() const { return static_cast<int>(objects_.size()); }
    // Traces the title (or the class name when it is null), the count and
    // each object's name.
    void PrintOut(const QString& title) const;

    void SetName(const QString& name) { name_ = name; }
    const QString& GetName() const { return name_; }
    void SetGroup(int group) { group_ = group; }
    int GetGroup() const { return group_; }

    // Captions of the abstract group ("ABSTRACT"); each object's text
    // becomes the "double click to insert text" advice.
    void ApplyAbstractCaptions();
    // Captions of the relation palette's groups: 0 links ("QUALITATIVE"),
    // 1 semi-quantitative ("RELATIONS") or logical ("LOGICAL"), 2 functional
    // ("QUANTATIVE", quantitative mode only). Objects beyond the key table
    // keep their captions.
    void ApplyRelationCaptions(int kind, ModellingMode mode);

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
    std::vector<CPrototype*> objects_;
};

} // namespace tessary
