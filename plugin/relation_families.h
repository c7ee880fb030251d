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

    QImage GetPicture() override;
    std::unique_ptr<tessary::CPrototype> Clone() override;
    QString GetFormula() override;
    QString GetAuxText() override;
    void SetAuxText(const QString& text) override;
    int GetAuxValue() override;
    void SetAuxValue(int value) override;
    int GetConstantScale() override;

    static int instances(int family);

private:
    int family_;
    QString aux_text_;
    int aux_value_ = 0;
};

class QualitativeLink final : public tessary::CPrototype {
public:
    QualitativeLink(const tessary::PrototypeModule* module, int family);
    ~QualitativeLink() override;

    QImage GetPicture() override;
    // A labelled link's clone has its own copy of the label.
    std::unique_ptr<tessary::CPrototype> Clone() override;

    static int instances(int family);

private:
    int family_;
};

class LogicalRelation final : public tessary::CPrototype {
public:
    LogicalRelation(const tessary::PrototypeModule* module, int family);
    ~LogicalRelation() override;

    QImage GetPicture() override;
    std::unique_ptr<tessary::CPrototype> Clone() override;
    QString GetFormula() override;
    int HasFreeResult() override;
    void SetFreeResult(int on) override;
    // IF, THEN and ELSE ask for no redraw when a value is chosen.
    int SelectState(int index, double value) override;

    static int instances(int family);

private:
    int family_;
    int free_result_;
};

} // namespace primset
