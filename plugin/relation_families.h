#pragma once
// The semi-quantitative relations, the qualitative links and the logical
// relations of primset. Each family keeps an instance count and a shared
// picture made with its second instance, as every primset class does.

#include "computing_relation.h"
#include "prototype/prototype.h"

namespace primset {

class SemiQuantitativeRelation final : public ComputingRelation {
public:
    SemiQuantitativeRelation(const tessary::PrototypeModule* module, int family);
    ~SemiQuantitativeRelation() override;

    QImage get_picture() override;
    std::unique_ptr<tessary::Prototype> clone() override;
    QString get_formula() override;
    QString get_aux_text() override;
    void set_aux_text(const QString& text) override;
    int get_aux_value() override;
    void set_aux_value(int value) override;
    int get_constant_scale() override;

    static int instances(int family);

private:
    int family_;
    QString aux_text_;
    int aux_value_ = 0;
};

class QualitativeLink final : public tessary::Prototype {
public:
    QualitativeLink(const tessary::PrototypeModule* module, int family);
    ~QualitativeLink() override;

    QImage get_picture() override;
    // A labelled link's clone has its own copy of the label.
    std::unique_ptr<tessary::Prototype> clone() override;

    static int instances(int family);

private:
    int family_;
};

class LogicalRelation final : public tessary::Prototype {
public:
    LogicalRelation(const tessary::PrototypeModule* module, int family);
    ~LogicalRelation() override;

    QImage get_picture() override;
    std::unique_ptr<tessary::Prototype> clone() override;
    QString get_formula() override;
    int has_free_result() override;
    void set_free_result(int on) override;
    // IF, THEN and ELSE ask for no redraw when a value is chosen.
    int select_state(int index, double value) override;

    static int instances(int family);

private:
    int family_;
    int free_result_;
};

} // namespace primset
