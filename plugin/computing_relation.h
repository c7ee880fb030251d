#pragma once
// What every relation that computes a value keeps besides its formula: the
// activation and deactivation conditions and the inversion flag. A clone
// starts without them.

#include "prototype/prototype.h"

namespace primset {

class ComputingRelation : public tessary::CPrototype {
public:
    using tessary::CPrototype::CPrototype;

    QString GetActivationCondition() override { return activation_condition_; }
    void SetActivationCondition(const QString& text) override { activation_condition_ = text; }
    QString GetDeactivationCondition() override { return deactivation_condition_; }
    void SetDeactivationCondition(const QString& text) override { deactivation_condition_ = text; }
    int HasActivationCondition() override { return has_condition_; }
    void SetHasActivationCondition(int on) override { has_condition_ = on; }
    void ToggleInverted() override { inverted_ = inverted_ != 0 ? 0 : 1; }
    int IsInverted() override { return inverted_; }

private:
    int has_condition_ = 0;
    QString activation_condition_;
    QString deactivation_condition_;
    int inverted_ = 0;
};

} // namespace primset
