// primset: the plug-in library of built-in entities and relations. It hands
// its prototypes to the main program through six enumeration functions;
// each call returns the next prototype and null ends one enumeration. Every
// enumeration can be repeated and yields the same prototypes in the same
// order, because the main program assigns captions by position.

#include "catalogue.h"
#include "entities.h"
#include "functional_relation.h"
#include "primset_module.h"
#include "prototype/prototype_interface.h"
#include "relation_families.h"

#include <functional>
#include <memory>
#include <new>
#include <vector>

#define PRIMSET_EXPORT extern "C" __attribute__((visibility("default")))

namespace primset {
namespace {

using tessary::Prototype;

// One export's prototypes, built on the first call and kept until the
// process ends (the main program holds them for its whole run).
class Enumeration {
public:
    explicit Enumeration(std::function<void(std::vector<std::unique_ptr<Prototype>>&)> build)
        : build_(std::move(build))
    {
    }

    Prototype* next() noexcept
    {
        try {
            if (!built_) {
                built_ = true;
                build_(table_);
            }
        } catch (...) {
            // A prototype that could not be made ends the table early.
        }
        if (position_ >= table_.size()) {
            position_ = 0;
            return nullptr;
        }
        return table_[position_++].get();
    }

private:
    std::function<void(std::vector<std::unique_ptr<Prototype>>&)> build_;
    std::vector<std::unique_ptr<Prototype>> table_;
    std::size_t position_ = 0;
    bool built_ = false;
};

// The tables are never destroyed: prototypes must outlive every caller.
Enumeration& visual()
{
    static auto* e = new Enumeration([](auto& table) {
        table.push_back(std::make_unique<ChronometerEntity>(&module()));
        table.push_back(std::make_unique<ClockEntity>(&module()));
    });
    return *e;
}

Enumeration& abstract()
{
    static auto* e = new Enumeration([](auto& table) {
        for (std::size_t i = 0; i < abstract_families.size(); ++i) {
            table.push_back(std::make_unique<AbstractObject>(&module(), static_cast<int>(i)));
        }
        for (auto& prototype : table) {
            prototype->set_picture_kind(0);
        }
    });
    return *e;
}

Enumeration& functional()
{
    static auto* e = new Enumeration([](auto& table) {
        for (std::size_t i = 0; i < functional_families.size(); ++i) {
            table.push_back(std::make_unique<FunctionalRelation>(&module(), static_cast<int>(i)));
        }
    });
    return *e;
}

Enumeration& qualitative()
{
    static auto* e = new Enumeration([](auto& table) {
        for (std::size_t i = 0; i < link_families.size(); ++i) {
            table.push_back(std::make_unique<QualitativeLink>(&module(), static_cast<int>(i)));
        }
    });
    return *e;
}

Enumeration& semi_quantitative()
{
    static auto* e = new Enumeration([](auto& table) {
        for (std::size_t i = 0; i < semi_quantitative_families.size(); ++i) {
            table.push_back(std::make_unique<SemiQuantitativeRelation>(&module(), static_cast<int>(i)));
        }
    });
    return *e;
}

Enumeration& logical()
{
    static auto* e = new Enumeration([](auto& table) {
        for (std::size_t i = 0; i < logical_families.size(); ++i) {
            table.push_back(std::make_unique<LogicalRelation>(&module(), static_cast<int>(i)));
        }
    });
    return *e;
}

} // namespace
} // namespace primset

PRIMSET_EXPORT int tessary_plugin_interface_version() noexcept
{
    return tessary::prototype_interface_version;
}

PRIMSET_EXPORT tessary::Prototype* LoadVisualObjects() noexcept
{
    return primset::visual().next();
}

PRIMSET_EXPORT tessary::Prototype* LoadAbstractObjects() noexcept
{
    return primset::abstract().next();
}

PRIMSET_EXPORT tessary::Prototype* LoadQualitativeRelations() noexcept
{
    return primset::qualitative().next();
}

PRIMSET_EXPORT tessary::Prototype* LoadSemiQuantitativeRelations() noexcept
{
    return primset::semi_quantitative().next();
}

PRIMSET_EXPORT tessary::Prototype* LoadFuncRelations() noexcept
{
    return primset::functional().next();
}

PRIMSET_EXPORT tessary::Prototype* LoadLogicalRelations() noexcept
{
    return primset::logical().next();
}
