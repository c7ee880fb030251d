#pragma once
// What every relation that computes a value keeps besides its formula: the
// activation and deactivation conditions and the inversion flag. A clone
// starts without them.

#include "prototype/prototype.h"

namespace primset {

class ComputingRelation : public tessary::Prototype {
public:
    using tessary::Prototype::Prototype;

    QString get_activation_condition() override { return activation_condition_; }
    void set_activation_condition(const QString& text) override { activation_condition_ = text; }
    QString get_deactivation_condition() override { return deactivation_condition_; }
    void set_deactivation_condition(const QString& text) override { deactivation_condition_ = text; }
    int has_activation_condition() override { return has_condition_; }
    void set_has_activation_condition(int on) override { has_condition_ = on; }
    void toggle_inverted() override { inverted_ = inverted_ != 0 ? 0 : 1; }
    int is_inverted() override { return inverted_; }

private:
    int has_condition_ = 0;
    QString activation_condition_;
    QString deactivation_condition_;
    int inverted_ = 0;
};

} // namespace primset
