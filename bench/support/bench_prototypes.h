/*
 * Supplies small models to run engine code against: the constructors fill the inherited attribute
 * list, and a clone is built by running a constructor again, so what a clone keeps depends on what
 * is passed or copied afterwards.
 */
#pragma once
// The prototypes the engine's benchmarks build their models from: an entity
// of plain numeric attributes, and a proportional relation y=a*x+1.

#include "prototype/attribute.h"
#include "prototype/prototype.h"

#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace tessary::bench {

class Entity final : public Prototype {
public:
    // Puts "kind" first, with its default id, then numbers the others from 1: with attributes = 3
    // the list is kind, p0, p1, p2 and p2 has id 3.
    explicit Entity(int attributes, QString name = {})
        : Prototype(nullptr)
    {
        name_ = std::move(name);
        picture_kind_ = 1;
        attributes_.append(std::make_unique<Attribute>(attribute_numeric, QStringLiteral("kind")));
        for (int i = 0; i < attributes; ++i) {
            auto a = std::make_unique<Attribute>(attribute_numeric, QStringLiteral("p%1").arg(i));
            a->maximum = 1e9;
            a->real_valued = 1;
            a->id = i + 1;
            attributes_.append(std::move(a));
        }
    }
    std::unique_ptr<Prototype> clone() override
    {
        // Starts with 0 attributes because the list is replaced on the next line; ids and maxima
        // come from the copy.
        auto c = std::make_unique<Entity>(0, name_);
        c->attributes_ = attributes_.clone();
        c->picture_kind_ = picture_kind_;
        return c;
    }
};

class Proportional final : public Prototype {
public:
    Proportional()
        : Prototype(nullptr)
    {
        // These names are the ones the formula below uses.
        const std::vector<std::pair<const char*, int>> members{{"x", 1}, {"y", 0}, {"a", 2}};
        for (const auto& [name, role] : members) {
            auto a = std::make_unique<Attribute>(attribute_numeric, QString::fromUtf8(name));
            a->member_role = role;
            attributes_.append(std::move(a));
        }
    }
    std::unique_ptr<Prototype> clone() override { return std::make_unique<Proportional>(); }
    QString get_formula() override { return QStringLiteral("y=a*x+1"); }
};

} // namespace tessary::bench
