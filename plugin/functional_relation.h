#pragma once
// The functional relations: y as a function of x, written as a formula
// text with integer coefficients. Family 0 ("Συνάρτηση") carries a formula
// the user typed and up to seven further inputs instead.

#include "computing_relation.h"
#include "prototype/prototype.h"

#include <array>

namespace primset {

class FunctionalRelation final : public ComputingRelation {
public:
    FunctionalRelation(const tessary::PrototypeModule* module, int family);
    ~FunctionalRelation() override;

    QImage get_picture() override;
    // A fresh relation of the same family (default coefficients), with the
    // icon and name; only the user's function keeps its caption.
    std::unique_ptr<tessary::Prototype> clone() override;
    QString get_formula() override;
    void set_formula(const QString& text) override;
    void set_coefficients(int a, int b, int c, int d) override;
    int get_coefficient_count() override;
    int get_coefficient1() override;
    int get_coefficient2() override;
    int get_coefficient3() override;
    int get_coefficient4() override;

    // How many instances of a family exist, and whether the family's shared
    // picture is loaded (for the lifetime rules).
    static int instances(int family);
    static bool has_shared_picture(int family);

private:
    bool user_function() const { return family_ == 0; }
    int coefficient(int index) const;

    int family_;
    QString formula_text_;
    int coefficient_count_ = 0;
    std::array<int, 4> coefficients_{};
};

} // namespace primset
