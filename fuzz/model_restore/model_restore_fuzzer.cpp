// Fuzzes restoring a model: the Objects and Relations streams are decoded
// and the records, whatever they claim, are built onto a sheet model. A
// restored model must hold no member that points outside it, must capture
// and restore again to as many objects and relations, and must take every
// object's deletion (with the relations' cascade) without a dangling member.
//
// Input: a 4-byte little-endian length n, then n bytes of the Objects
// stream, then the Relations stream.

#include "documents/model_binding.h"
#include "documents/model_codec.h"
#include "library/prototype_lookup.h"
#include "model/sheet_relation.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"

#include <QByteArray>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace {

using namespace tessary;

// Aborts in every build, unlike `assert`, so that the fuzzer counts a broken condition as a crash.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

struct Member {
    int type;
    const char* name;
    int role;
};

// The prototype behind each entity and relation of `FuzzLookup`, filled in code and not from a
// file.
class FuzzPrototype final : public Prototype {
public:
    FuzzPrototype(const QString& name, const QString& formula, int picture_kind)
        : Prototype(nullptr)
        , formula_(formula)
    {
        name_ = name;
        picture_kind_ = picture_kind;
    }
    Attribute& add(int type, const char* name, int role = -1, double maximum = 10)
    {
        auto a = std::make_unique<Attribute>(type, QString::fromUtf8(name));
        a->maximum = maximum;
        a->member_role = role;
        // Taken before the append, the count is the attribute's own position, 0 for the first.
        a->id = attributes_.count();
        if (type == attribute_discrete) {
            a->value_texts = std::make_shared<QStringList>(QStringList{"0", "1", "2"});
        }
        return attributes_.append(std::move(a));
    }
    std::unique_ptr<Prototype> clone() override
    {
        // The constructor passes on three fields and the rest is copied by hand, so a field added
        // to this class has to be added here too.
        auto clone = std::make_unique<FuzzPrototype>(name_, formula_, picture_kind_);
        clone->attributes_ = attributes_.clone();
        clone->source_file_ = source_file_;
        clone->free_result_ = free_result_;
        return clone;
    }
    QString get_formula() override { return formula_; }
    int has_free_result() override { return free_result_; }
    void set_free_result(int on) override { free_result_ = on; }

private:
    QString formula_;
    int free_result_ = 0;
};

// The names the seeds use, each a prototype of the kind its name stands for.
class FuzzLookup final : public PrototypeLookup {
public:
    FuzzLookup()
    {
        // The last number leaves out the leading "kind" attribute that `entity` adds by itself:
        // "a" has attributes 0 to 3, "c" only attribute 0.
        entity(QStringLiteral("a"), attribute_numeric, 3);
        entity(QStringLiteral("Ποσότητα"), attribute_numeric, 2);
        entity(QStringLiteral("b"), attribute_discrete, 2);
        entity(QStringLiteral("c"), attribute_object, 0);
        entity(QStringLiteral("d"), attribute_text, 0);
        library_ = std::make_unique<FuzzPrototype>(QStringLiteral("L"), QString(), 1);
        library_->add(attribute_numeric, "kind");
        library_->add(attribute_numeric, "level", -1, 100);
        library_->set_source_file(QStringLiteral("L"));

        relation(QStringLiteral("s"), QStringLiteral("y=a*x"),
            {{attribute_numeric, "x", 1}, {attribute_numeric, "y", 0}, {attribute_numeric, "a", 2}});
        relation(QStringLiteral("l"), QString(), {{attribute_object, "1st", -1}, {attribute_object, "2nd", -1}});
        relation(
            QStringLiteral("Απλή σύνδεση"), QString(), {{attribute_object, "1st", -1}, {attribute_object, "2nd", -1}});
        // A captured model names the user's function by its own name.
        for (const QString& key : {QStringLiteral("f"), user_function_name()}) {
            relation(key, QStringLiteral("y=x*z"),
                {{attribute_function_member, "y", 0}, {attribute_function_member, "x", 1},
                    {attribute_function_member, "z", 8}},
                user_function_name());
        }
        relation(QStringLiteral("g"), QStringLiteral("y=2*x"),
            {{attribute_function_member, "y", 0}, {attribute_function_member, "x", 1}});
        relation(QStringLiteral("n"), QStringLiteral("not"), {{attribute_discrete, "ΟΧΙ", -1}});
        // The one relation here with a place for another relation's result. The free result is set
        // through the returned reference, as `relation` has no parameter for it.
        relation(QStringLiteral("i"), QStringLiteral("IF"),
            {{attribute_result_link, "1st Testing", -1}, {attribute_discrete, "2nd", -1}})
            .set_free_result(1);
    }
    // Names come from fuzzed records, so an unknown one is normal and gives nullptr in all three
    // find functions. The lookup keeps ownership of the prototypes and has to outlive the models
    // built with it.
    Prototype* find_library_entity(const QString& source_file) const override
    {
        return source_file == QLatin1String("L") ? library_.get() : nullptr;
    }
    Prototype* find_builtin_entity(const QString& name) const override { return find(entities_, name); }
    Prototype* find_relation(const QString& name) const override { return find(relations_, name); }

private:
    using Table = std::map<QString, std::unique_ptr<FuzzPrototype>>;
    static Prototype* find(const Table& table, const QString& name)
    {
        const auto found = table.find(name);
        return found == table.end() ? nullptr : found->second.get();
    }
    void entity(const QString& name, int kind, int attributes)
    {
        auto p = std::make_unique<FuzzPrototype>(name, QString(), 0);
        p->add(kind, "kind", -1, kind == attribute_discrete ? 2 : 10);
        for (int i = 0; i < attributes; ++i) {
            p->add(kind, "p", -1, kind == attribute_discrete ? 2 : 10);
        }
        entities_[name] = std::move(p);
    }
    // An empty `name` means the prototype is named like its key. The returned reference is to the
    // prototype the table now owns; using a key twice would destroy the earlier one.
    FuzzPrototype& relation(
        const QString& key, const QString& formula, std::initializer_list<Member> members, const QString& name = {})
    {
        auto p = std::make_unique<FuzzPrototype>(name.isEmpty() ? key : name, formula, 0);
        for (const Member& m : members) {
            p->add(m.type, m.name, m.role);
        }
        return *(relations_[key] = std::move(p));
    }

    Table entities_;
    Table relations_;
    std::unique_ptr<FuzzPrototype> library_;
};

// Answers Yes to each question at once, so that restoring and deleting do not wait for a user.
class SilentNotifier final : public Notifier {
public:
    Answer show(const QString&, const QString&, Buttons, Icon) override { return Answer::Yes; }
};

// Every member and every outer relation is a part of `model`.
void require_nothing_dangling(SheetModel& model)
{
    SheetRelationList& relations = model.relations();
    for (int i = 0; i < relations.count(); ++i) {
        const SheetRelation& r = *relations.get(i);
        // Null pointers pass, since a member need not use all three fields: those made by
        // `write_seed` set one each. Sliders are looked up through their owner because they belong
        // to an object, not to the model directly.
        for (const RelationMember& m : r.members()) {
            if (m.slider != nullptr)
                require(model.objects().owner_of(m.slider) != nullptr);
            if (m.object != nullptr)
                require(model.objects().contains(m.object));
            if (m.relation != nullptr)
                require(relations.contains(m.relation));
        }
        for (const SheetRelation* outer : r.outer_relations)
            require(relations.contains(outer));
    }
}

// The seed of the corpus: one model with every kind of object and relation,
// joined as a user joins them. Written when TESSARY_WRITE_SEED names a file.
void write_seed(const FuzzLookup& lookup, const char* path)
{
    SilentNotifier notifier;
    SheetModel model(notifier);
    const auto object = [&](const char* name, std::initializer_list<int> sliders) -> SheetObject& {
        Prototype* p = QLatin1String(name) == QLatin1String("L") ? lookup.find_library_entity(QStringLiteral("L"))
                                                                 : lookup.find_builtin_entity(QString::fromUtf8(name));
        // The count is read before the object is added, so the first stands at x 0 and the next at
        // 10. Sliders are given by attribute number; no object here gets one for 0, the "kind"
        // attribute.
        SheetObject& o = model.add_object(p, 10 * model.objects().count(), 20);
        for (int a : sliders)
            o.add_slider(a);
        return o;
    };
    const auto slider = [](SheetObject& o, int a) { return RelationMember{o.sliders().find_by_attribute(a)}; };
    const auto relation = [&](const char* name, std::initializer_list<RelationMember> members) -> SheetRelation& {
        SheetRelation& r = model.add_relation(lookup.find_relation(QString::fromUtf8(name)));
        // A refused attachment aborts, so no seed with half-joined relations is written.
        for (const RelationMember& m : members)
            require(model.attach(r, m) == AttachOutcome::Attached);
        return r;
    };
    // These references are kept while more objects are added, so they rely on the model not moving
    // its objects.
    SheetObject& a = object("a", {1, 2, 3});
    SheetObject& q = object("Ποσότητα", {1, 2});
    SheetObject& b = object("b", {1, 2});
    SheetObject& c = object("c", {});
    SheetObject& d = object("d", {});
    SheetObject& library = object("L", {1});
    relation("s", {slider(a, 1), slider(a, 2), slider(a, 3)});
    relation("l", {{nullptr, &c}, {nullptr, &d}});
    relation("g", {slider(library, 1), slider(a, 1)});
    relation("f", {slider(q, 1), slider(q, 2), slider(a, 2)});
    SheetRelation& negation = relation("n", {slider(b, 1)});
    // "n" has to exist before "i", whose first member is that relation itself, given in the third
    // field after slider and object.
    relation("i", {{nullptr, nullptr, &negation}, slider(b, 2)});

    const ModelRecords records = capture_model(model).records;
    const QByteArray objects = encode_objects(records.objects);
    // The length goes in front, lowest byte first: 300 bytes of objects give 0x2c 0x01 0x00 0x00.
    // `LLVMFuzzerTestOneInput` must read it the same way.
    const QByteArray seed = QByteArray(1, static_cast<char>(objects.size() & 0xff))
        + static_cast<char>((objects.size() >> 8) & 0xff) + static_cast<char>((objects.size() >> 16) & 0xff)
        + static_cast<char>((objects.size() >> 24) & 0xff) + objects + encode_relations(records.relations);
    std::FILE* out = std::fopen(path, "wb");
    require(out != nullptr
        && std::fwrite(seed.constData(), 1, static_cast<std::size_t>(seed.size()), out)
            == static_cast<std::size_t>(seed.size()));
    std::fclose(out);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // With the variable set, the program writes the seed and leaves before any fuzzing starts.
    if (const char* path = std::getenv("TESSARY_WRITE_SEED")) {
        write_seed(FuzzLookup(), path);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || size > 1 << 18)
        return 0;
    // Both are built once and shared by all inputs of a run. `kinds` is made from `lookup`, so it
    // is declared after it and destroyed before it.
    static const FuzzLookup lookup;
    static const PrototypeRecordKinds kinds(lookup);
    const std::uint32_t claimed = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 | std::uint32_t(data[2]) << 16
        | std::uint32_t(data[3]) << 24;
    // The claim can be any 32-bit number, so it is cut to what is there: with 10 bytes of input
    // and a claim of 1000, n is 6 and the Relations stream is empty.
    const std::size_t n = std::min<std::size_t>(size - 4, claimed);
    const auto* bytes = reinterpret_cast<const char*>(data) + 4;
    const QByteArray object_bytes(bytes, static_cast<qsizetype>(n));
    const QByteArray relation_bytes(bytes + n, static_cast<qsizetype>(size - 4 - n));

    ModelRecords records;
    DecodeFailure failure;
    bool decoded = false;
    for (const ModelFormat format : {ModelFormat::ver081, ModelFormat::ver08, ModelFormat::ver07}) {
        // A failed attempt may leave records behind, so each format starts from an empty list. The
        // first format that decodes wins.
        records.objects.clear();
        if (decode_objects(object_bytes, format, kinds, records.objects, failure)) {
            decoded = true;
            break;
        }
    }
    if (!decoded)
        return 0;
    // Broken relations do not end the run: the objects are still restored and deleted, just
    // without relations.
    if (!decode_relations(relation_bytes, kinds, records.relations, failure))
        records.relations.clear();

    SilentNotifier notifier;
    SheetModel model(notifier);
    const RestoreResult restored = restore_model(records, model, lookup);
    // Checked before `ok`, since a refused restore must not leave dangling members either.
    require_nothing_dangling(model);
    if (!restored.ok) {
        // Relations are checked whole before the first one is made.
        require(model.relations().count() == 0);
        return 0;
    }
    // A successful restore may not drop or add a record silently.
    require(model.objects().count() == static_cast<int>(records.objects.size()));
    require(model.relations().count() == static_cast<int>(records.relations.size()));

    // These records come from a model that was accepted, not from the input, so here a refusal is
    // an error. They go into a second model, which leaves `model` as it is for the deletions
    // below.
    const CapturedModel captured = capture_model(model);
    SheetModel again(notifier);
    const RestoreResult second = restore_model(captured.records, again, lookup);
    require(second.ok);
    require(again.objects().count() == model.objects().count());
    require(again.relations().count() == model.relations().count());

    // Objects go from last to first, with a check after each deletion, so that a member left
    // behind by one cascade is caught at once and not hidden by a later one. The loop relies on
    // each deletion shrinking the list.
    while (model.objects().count() > 0) {
        model.delete_object(model.objects().get(model.objects().count() - 1));
        require_nothing_dangling(model);
    }
    return 0;
}
