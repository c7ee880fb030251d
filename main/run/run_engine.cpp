/*
 * Computes the relations of a sheet, either one step at a time for a timed run or at once when a
 * slider is moved by hand. Both ways rely on tables that bind() builds from the relation list. A
 * timed step runs from advance() to run_step(), where evaluate_relation() pulls missing inputs
 * recursively and write_output() adds up the relations that share an output. A hand move starts in
 * update_sliders(), and write_output_for_drag() queues the relations downstream. Computed marks,
 * cleared at the start of each pass, show which results already stand.
 */
#include "run/run_engine.h"

#include "model/history_sink.h"
#include "model/modelling_globals.h"
#include "model/slider_mapping.h"
#include "platform/language.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <span>
#include <utility>

namespace tessary {

namespace {

// Deeper chains of relations that compute each other's inputs take the
// input's last value instead of recursing further: the stack stays bounded.
constexpr int max_evaluation_depth = 2000;

// Cuts toward zero, so -2.7 becomes -2; infinities and NaN become 0.
double whole(double v)
{
    return std::isfinite(v) ? std::trunc(v) : 0.0;
}

long long to_steps(double v)
{
    if (!std::isfinite(v)) {
        return 0;
    }
    // The clamp keeps the conversion defined for values that long long cannot hold.
    return static_cast<long long>(std::clamp(std::trunc(v), -1e15, 1e15));
}

QString no_blanks(QString s)
{
    s.remove(QLatin1Char(' '));
    return s;
}

// Moves an output or swept slider to the place of the value v, by the one
// value<->position mapping the sliders and model files use. A slider that
// would stay where it is is left alone: its value side and its watchers
// depend on the position only, and a step then costs no slider work.
// `a` is the slider's attribute: its kind is the slider's, read without
// going through the slider's object and prototype again.
void move_slider(Slider& s, const Attribute& a, double v)
{
    if (a.is_eventual()) {
        return;
    }
    if (a.is_discrete()) {
        // A discrete slider shows the value index itself.
        s.set_slider_pos(to_steps(v), false);
        return;
    }
    const int p = value_to_position(v, a.minimum, a.maximum);
    if (p != s.position()) {
        s.move_to_position(p, false);
    }
}

} // namespace

namespace engine_math {

// Step k runs from 0 to resolution - 1. With range 0 to 100, start 0 and resolution 101, step 50
// gives 0 + 100 * 50 / 100 = 50. With a start of 20 the same step gives 70, and from step 80 on
// the clamp holds the value at 100.
double sweep_value(int k, double minimum, double maximum, double start, int resolution)
{
    const double steps = resolution > 1 ? resolution - 1 : 1;
    double v = 0;
    if (minimum >= 0) {
        // From the start across the width of the range: with a minimum above
        // zero the sweep reaches the maximum at the last step, not half-way.
        v = start + (maximum - minimum) * k / steps;
    } else if (start != maximum) {
        // For a negative minimum the width is the sum of the whole parts' absolute values: from
        // -10 to 10 with start -10 it is 20, so step 5 of resolution 11 gives -10 + 5 * 20 / 10 =
        // 0.
        v = start + k * (std::fabs(whole(maximum)) + std::fabs(whole(start))) / steps;
    } else {
        v = maximum;
    }
    // std::clamp is undefined when its upper bound lies below the lower one, so a reversed range
    // collapses to its minimum.
    return std::clamp(v, minimum, std::max(minimum, maximum));
}

} // namespace engine_math

RunEngine::RunEngine(SheetObjectList& objects, SheetRelationList& relations, HistorySink* history, RunTimer* timer)
    : objects_(objects)
    , relations_(relations)
    , history_(history)
    , timer_(timer)
    , resolution_(default_engine_resolution)
{
}

RunEngine::~RunEngine() = default;

bool RunEngine::set_resolution(int r)
{
    if (r < min_engine_resolution || r > max_engine_resolution) {
        return false;
    }
    resolution_ = r;
    return true;
}

void RunEngine::record(const char* key)
{
    // Every step asks: the line is looked up only when the history records.
    record_history(history_, [key] { return text(QStringLiteral("History"), QString::fromUtf8(key)); });
}

// --- Binding ------------------------------------------------------------------

void RunEngine::bind_if_stale()
{
    // The tables hold plain pointers to relations and sliders, so they must be rebuilt after the
    // relation list changes and before the next use. play() binds without asking.
    if (bound_generation_ != relations_.generation()) {
        bind();
    }
}

void RunEngine::bind()
{
    bound_.clear();
    bindings_.clear();
    lists_.clear();
    index_.clear();
    writers_.clear();
    readers_.clear();
    constant_users_.clear();
    formulas_.clear();
    // Sized once up front: the references to its elements taken below stay valid while the other
    // tables grow.
    bound_.resize(static_cast<size_t>(relations_.count()));
    // Relations of one kind share their formula: compiled once, and a step
    // walks one compiled program instead of one per relation.
    std::unordered_map<QString, CompiledExpression*> compiled;
    // Relations may share a compiled formula, but each has its own range of input slots. Formulas
    // with 2 and 3 variables get the slot bases 0 and 2, and five slots in all.
    size_t slot_count = 0;
    for (int i = 0; i < relations_.count(); ++i) {
        SheetRelation* r = relations_.get(i);
        Bound& b = bound_[static_cast<size_t>(i)];
        b.relation = r;
        b.computing = r->is_computing();
        b.constant = r->constant_control();
        b.linked = r->result_linked();
        b.has_outer = !r->outer_relations.empty();
        index_[r] = i;
        for (int m = 0; m < r->member_count; ++m) {
            const RelationMember* member = r->member(m);
            const MemberRole role = r->member_role(m);
            if (role == MemberRole::Output && member->relation != nullptr) {
                b.target = member->relation;
            }
            if (member->slider == nullptr) {
                continue;
            }
            if (role == MemberRole::Output) {
                // The first slider in the role becomes the relation's output, while each output
                // slider is entered in writers_. The input role below works the same way.
                if (b.output == nullptr) {
                    b.output = member->slider;
                }
                writers_[member->slider].push_back(i);
            } else if (role == MemberRole::Input) {
                if (b.input == nullptr) {
                    b.input = member->slider;
                }
                readers_[member->slider].push_back(i);
            } else if (role == MemberRole::Constant || is_further_variable(role)) {
                constant_users_[member->slider].push_back(i);
            }
        }
        // Relations skipped here keep their place and index, but have no formula;
        // evaluate_relation() gives 1.0 for them.
        if (!r->is_computing() || r->prototype() == nullptr) {
            continue;
        }
        const QString formula = r->prototype()->get_formula();
        if (formula.isEmpty()) {
            continue;
        }
        if (detail_tracing()) {
            trace(0, 0, "EXPRESSION =%s", qUtf8Printable(formula));
        }
        CompiledExpression*& shared = compiled[formula];
        if (shared == nullptr) {
            // The vector owns the programs through unique_ptr, so the plain pointers kept in the
            // map and in the bound relations survive its growth.
            formulas_.push_back(std::make_unique<CompiledExpression>(formula.toStdString()));
            shared = formulas_.back().get();
        }
        b.formula = shared;
        b.slot_base = static_cast<int>(slot_count);
        b.binding_begin = static_cast<int>(bindings_.size());
        slot_count += static_cast<size_t>(shared->variable_count());
        const auto& names = b.formula->variables();
        for (int slot = 0; slot < static_cast<int>(names.size()); ++slot) {
            const QString name = QString::fromStdString(names[static_cast<size_t>(slot)]);
            // Attribute m of the prototype belongs to member m of the relation. A variable that
            // matches no attribute, or only the output's, gets no binding, and its slot stays 0
            // during evaluation.
            for (int m = 0; m < r->members_needed(); ++m) {
                const Attribute* a = r->prototype()->get_attributes().get(m);
                if (a != nullptr && role_of(*a) != MemberRole::Output && no_blanks(a->name) == name) {
                    const RelationMember* member = r->member(m);
                    bindings_.push_back({slot, m, role_of(*a), member != nullptr ? member->slider : nullptr});
                    ++b.binding_count;
                    break;
                }
            }
        }
    }
    // Each relation's own copies of the lists a step reads, one after the
    // other in relation order: a step walks them front to back.
    const auto entry = [this](auto& map, const Slider* s) -> IndexList {
        const auto it = s != nullptr ? map.find(s) : map.end();
        if (it == map.end()) {
            return {};
        }
        // A start index and a count are kept instead of a pointer, because lists_ may move in
        // memory while it grows.
        const IndexList list{static_cast<int>(lists_.size()), static_cast<int>(it->second.size())};
        lists_.insert(lists_.end(), it->second.begin(), it->second.end());
        return list;
    };
    for (Bound& b : bound_) {
        if (Prototype* p = b.relation->prototype()) {
            b.has_activation = p->has_activation_condition() != 0;
            const QString off = p->get_deactivation_condition();
            b.has_deactivation = !off.isEmpty() && off != QLatin1String("none");
            b.inverted = p->is_inverted() != 0;
        }
        // cached_attribute() reads again when the stored index differs from the slider's; -2
        // stands for an attribute not read yet.
        b.input_index = -2;
        b.output_index = -2;
        b.input_writers = entry(writers_, b.input);
        b.output_writers = entry(writers_, b.output);
        b.output_readers = entry(readers_, b.output);
    }
    slots_.assign(slot_count, 0.0);
    visit_marks_.assign(bound_.size(), 0);
    walk_epoch_ = 0;
    // Recorded at the end, so that bind_if_stale() takes the tables as current only once they are
    // complete.
    bound_generation_ = relations_.generation();
}

unsigned RunEngine::begin_walk() const
{
    // A new epoch makes the marks of earlier walks worthless without clearing them. When the
    // counter wraps to 0 the marks are cleared once, because an old mark could otherwise equal a
    // new epoch. Only one walk can be under way at a time.
    if (++walk_epoch_ == 0) {
        std::fill(visit_marks_.begin(), visit_marks_.end(), 0);
        walk_epoch_ = 1;
    }
    return walk_epoch_;
}

// True on the first visit in the current walk, false on a repeat; this is what ends a walk through
// a cycle.
bool RunEngine::visit(int i) const
{
    unsigned& mark = visit_marks_[static_cast<size_t>(i)];
    if (mark == walk_epoch_) {
        return false;
    }
    mark = walk_epoch_;
    return true;
}

namespace {

// A slider's attribute, read again only when the slider switched to another.
Attribute* cached_attribute(const Slider* slider, Attribute*& attribute, int& index)
{
    if (slider == nullptr) {
        return nullptr;
    }
    if (slider->attribute_index() != index) {
        index = slider->attribute_index();
        attribute = slider->attribute();
    }
    return attribute;
}

} // namespace

Attribute* RunEngine::input_attribute(const Bound& b)
{
    return cached_attribute(b.input, b.input_attribute, b.input_index);
}

Attribute* RunEngine::output_attribute(const Bound& b)
{
    return cached_attribute(b.output, b.output_attribute, b.output_index);
}

Attribute* RunEngine::binding_attribute(const Binding& binding)
{
    return cached_attribute(binding.slider, binding.attribute, binding.attribute_index);
}

// A relation without conditions, or without an input attribute to test, counts as active. With
// both conditions set, both tests have to hold.
bool RunEngine::active(const Bound& b) const
{
    if (!b.has_activation && !b.has_deactivation) {
        return true;
    }
    const Attribute* a = input_attribute(b);
    if (a == nullptr) {
        return true;
    }
    if (b.has_activation && !b.relation->condition_holds(a->value, 1)) {
        return false;
    }
    return !b.has_deactivation || b.relation->condition_holds(a->value, 2);
}

int RunEngine::index_of(const SheetRelation* r) const
{
    const auto it = index_.find(r);
    return it == index_.end() ? -1 : it->second;
}

// The span points into lists_ and is valid until the next bind().
std::span<const int> RunEngine::list(IndexList l) const
{
    return {lists_.data() + l.begin, static_cast<size_t>(l.count)};
}

const std::vector<int>& RunEngine::writers_of(const Slider* s) const
{
    static const std::vector<int> none;
    const auto it = writers_.find(s);
    return it == writers_.end() ? none : it->second;
}

const std::vector<int>& RunEngine::readers_of(const Slider* s) const
{
    static const std::vector<int> none;
    const auto it = readers_.find(s);
    return it == readers_.end() ? none : it->second;
}

// --- Commands -----------------------------------------------------------------

RunEngine::PlayOutcome RunEngine::play()
{
    record("Run Model");
    // In logic mode the test takes the place of the run: no reset, no binding and no timer.
    if (logic_mode_) {
        if (logic_test_) {
            logic_test_();
        }
        return PlayOutcome::Tested;
    }
    bool computing = false;
    for (int i = 0; i < relations_.count() && !computing; ++i) {
        const Prototype* p = relations_.get(i)->prototype();
        const Attribute* a0 = p != nullptr ? p->get_attributes().get(0) : nullptr;
        // A run needs at least one relation whose prototype has a numeric or function member
        // attribute in first place; the search stops at the first one found.
        computing = a0 != nullptr && (a0->type == attribute_numeric || a0->type == attribute_function_member);
    }
    if (!computing) {
        return PlayOutcome::NoComputingRelation;
    }
    // After a pause the values and the step are kept, so the run goes on where it stood.
    if (!paused_) {
        reset_to_start_values();
    }
    // Formulas are compiled and bound once per run.
    bind();
    if (run_start_) {
        run_start_();
    }
    // Without a timer the run counts as running, and the steps have to come from calls to tick()
    // or Step().
    timer_running_ = timer_ == nullptr || timer_->start(timer_period_ms);
    if (!paused_) {
        // advance() counts up before it computes, so -1 makes step 0 the first one.
        current_step_ = -1;
    }
    paused_ = false;
    return timer_running_ ? PlayOutcome::Started : PlayOutcome::TimerRefused;
}

void RunEngine::stop()
{
    record("Stop Model");
    current_step_ = 0;
    reset_to_start_values();
    stop_run();
}

void RunEngine::Step()
{
    if (equation_view_) {
        return;
    }
    record("Run Ste by Step");
    advance(true);
}

void RunEngine::pause()
{
    if (equation_view_) {
        return;
    }
    record("Pause");
    // The timer goes on; tick() returns early until play() clears the flag.
    paused_ = true;
}

void RunEngine::loop_on()
{
    record("Reset");
    repeat_ = true;
}

void RunEngine::tick()
{
    trace(0, 0, "TIMER! %d m_CurrentRunValue==69:%d", 2, current_step_);
    if (paused_) {
        return;
    }
    advance(false);
}

void RunEngine::advance(bool from_step_command)
{
    current_step_ += 1;
    if (current_step_ >= resolution_) {
        // With resolution 100 the steps are 0 to 99, and reaching 100 ends the run. Repeating
        // applies to timer ticks only, so a run advanced by the step command ends even when repeat
        // is on.
        if (repeat_ && !from_step_command) {
            current_step_ = 0;
            return;
        }
        stop_run();
        return;
    }
    run_step();
}

void RunEngine::stop_run()
{
    if (timer_ != nullptr && timer_running_) {
        timer_->stop();
    }
    timer_running_ = false;
    current_step_ = -1;
    for (int i = 0; i < relations_.count(); ++i) {
        // Results are kept twice, in the relations and in the bound table; the loop clears the
        // first and clear_computed() the second.
        relations_.get(i)->set_computed(false);
        relations_.get(i)->computed_value = 0;
    }
    clear_computed();
}

void RunEngine::reset_to_start_values()
{
    for (int i = 0; i < objects_.count(); ++i) {
        SheetObject* o = objects_.get(i);
        const Attribute* a0 = o->prototype() != nullptr ? o->prototype()->get_attributes().get(0) : nullptr;
        if (!o->is_library_entity() || a0 == nullptr || a0->type != attribute_numeric) {
            continue;
        }
        for (int k = 0; k < o->sliders().count(); ++k) {
            Slider* s = o->sliders().get(k);
            Attribute* a = s->attribute();
            // Locked sliders, constants and further variables keep the values they have; the run
            // does not put them back to their start.
            if (a == nullptr || s->is_locked() || s->member_role() == MemberRole::Constant
                || is_further_variable(s->member_role()) || a->id < 0) {
                continue;
            }
            s->update_position_from_value();
            a->set_value(a->start);
        }
    }
}

void RunEngine::clear_computed()
{
    for (Bound& b : bound_) {
        b.computed = false;
        b.computed_value = 0;
        // The queued mark goes too: a relation left marked could not be queued again in the next
        // pass.
        b.queued = false;
    }
}

// --- A step of a timed run ----------------------------------------------------

const std::vector<Attribute*>& RunEngine::accumulating_attributes()
{
    // Kept while no object joins or leaves the sheet: a step then need not
    // visit every object's attributes to find the few that accumulate.
    if (accumulating_generation_ == objects_.generation()) {
        return accumulating_;
    }
    accumulating_.clear();
    for (int i = 0; i < objects_.count(); ++i) {
        SheetObject* o = objects_.get(i);
        const Attribute* a0 = o->prototype() != nullptr ? o->prototype()->get_attributes().get(0) : nullptr;
        if (!o->is_library_entity() || a0 == nullptr || a0->type == attribute_object) {
            continue;
        }
        const AttributeList& list = o->prototype()->get_attributes();
        for (int k = 1; k < list.count(); ++k) {
            if (list.get(k)->run_reset != 0) {
                accumulating_.push_back(list.get(k));
            }
        }
    }
    // The collected pointers belong to the objects' prototypes, so the list is gathered anew
    // whenever the object list's generation has moved on.
    accumulating_generation_ = objects_.generation();
    return accumulating_;
}

void RunEngine::run_step()
{
    trace(0, 0, "MACHINE OVERALL =%d", resolution_);
    // The order matters: binding may replace the bound table, so the marks are cleared after it,
    // and both come before the first evaluation.
    bind_if_stale();
    clear_computed();
    for (Attribute* a : accumulating_attributes()) {
        a->run_value = 0;
    }
    stop_after_step_ = false;
    loop_reported_ = false;
    for (int i = 0; i < static_cast<int>(bound_.size()); ++i) {
        // A relation may already have been computed while an earlier one pulled its input or added
        // up a shared output. Evaluating it again would count it twice.
        if (!bound_[static_cast<size_t>(i)].computing || bound_[static_cast<size_t>(i)].computed) {
            continue;
        }
        const double v = evaluate_relation(i, false);
        // Marked before writing, so that nothing reached from write_output() takes this relation
        // for one still to be computed.
        mark_computed(i, v);
        write_output(i, v);
    }
    if (graph_update_) {
        graph_update_();
    }
    // A loop found on the way does not break off the step: the remaining relations are computed
    // and the graph is updated, then the run ends.
    if (stop_after_step_) {
        stop_run();
    }
}

// Applies the same rule as active(), but reads the conditions from the prototype instead of the
// flags stored by bind().
bool RunEngine::relation_is_active(const SheetRelation& r) const
{
    const Slider* input = r.slider_in_role(MemberRole::Input);
    const Attribute* a = input != nullptr ? input->attribute() : nullptr;
    if (a == nullptr || r.prototype() == nullptr) {
        return true;
    }
    Prototype* p = r.prototype();
    if (p->has_activation_condition() != 0 && !r.condition_holds(a->value, 1)) {
        return false;
    }
    const QString off = p->get_deactivation_condition();
    if (!off.isEmpty() && off != QLatin1String("none") && !r.condition_holds(a->value, 2)) {
        return false;
    }
    return true;
}

double RunEngine::give(const Attribute* a, double v) const
{
    return a != nullptr && a->real_valued == 0 ? whole(v) : v;
}

double RunEngine::evaluate_relation(int i, bool drag)
{
    Bound& b = bound_[static_cast<size_t>(i)];
    SheetRelation* r = b.relation;
    if (!b.formula) {
        // 1.0 leaves the product unchanged when such a relation serves as a multiplier.
        return 1.0;
    }
    if (b.evaluating || depth_ >= max_evaluation_depth) {
        // Reached again while it is being evaluated: its last value stands.
        trace(0, 0, "RELATION %s REACHED AGAIN", qUtf8Printable(r->serial_text));
        return b.computed_value;
    }
    b.evaluating = true;
    ++depth_;
    CompiledExpression& f = *b.formula;
    // Inputs are gathered in the relation's own slots, not in the compiled formula. Pulling an
    // input can evaluate another relation that shares the formula and would overwrite values
    // already set there.
    double* const in = slots_.data() + b.slot_base;
    std::fill(in, in + f.variable_count(), 0.0);
    for (const Binding& binding :
        std::span(bindings_).subspan(static_cast<size_t>(b.binding_begin), static_cast<size_t>(b.binding_count))) {
        Slider* s = binding.slider;
        Attribute* a = binding_attribute(binding);
        switch (binding.role) {
        case MemberRole::Input:
            if (a != nullptr) {
                bool stop_setting = false;
                const double v = input_value(i, *s, a, drag, stop_setting);
                if (stop_setting) {
                    // A loop found during a hand move ends the gathering: this input and those not
                    // yet reached stay 0, and the formula is still evaluated. The jump also keeps
                    // the clean-up at the end of the method in force.
                    goto evaluate;
                }
                in[binding.slot] = give(a, v);
            }
            break;
        case MemberRole::Constant:
            in[binding.slot] = constant_value(i, binding);
            break;
        case MemberRole::OutputMaximum:
            if (const Attribute* out = output_attribute(b); out != nullptr) {
                in[binding.slot] = out->maximum;
            }
            break;
        case MemberRole::StartValue:
            // The start value counts only in a timed run; during a hand move the slot stays 0.
            if (const Attribute* out = output_attribute(b); !drag && out != nullptr) {
                in[binding.slot] = give(out, out->start);
            }
            break;
        default:
            if (is_further_variable(binding.role) && a != nullptr) {
                if (!drag) {
                    in[binding.slot] = give(a, a->value);
                } else {
                    double v = a->value;
                    if (!s->value_from_file) {
                        // During a hand move a slider that was moved supplies the value of its
                        // position, an untouched one its start value. A value that came from a
                        // file is kept.
                        v = s->moved ? position_to_value(s->position(), a->minimum, a->maximum) : a->start;
                        a->set_value(v);
                    }
                    in[binding.slot] = give(a, v);
                }
            }
            break;
        }
    }
evaluate:
    // Copied into the shared program only now, when no further relation can be evaluated before
    // this formula runs.
    for (int slot = 0; slot < f.variable_count(); ++slot) {
        f.set_slot(slot, in[slot]);
    }
    double result = 0;
    try {
        result = f.evaluate();
    } catch (const ExpressionError&) {
        trace(0, 0, "GET REULT EXEPTION IN EVALUATE");
        // A formula that throws while being evaluated counts as 0 and does not end the pass.
        result = 0;
    }
    if (b.inverted) {
        result = -result;
    }
    static const std::vector<SheetRelation*> no_relations;
    // Semi-quantitative relations that point at this one multiply its result: 6 with a multiplier
    // of 0.5 gives 3. An inactive multiplier leaves the result alone; in a timed run it is not
    // evaluated either, while a hand move evaluates and marks it.
    for (SheetRelation* m : b.has_outer ? r->outer_relations : no_relations) {
        const int mi = index_of(m);
        if (mi < 0 || m->kind != RelationKind::SemiQuantitative) {
            continue;
        }
        const bool active = relation_is_active(*m);
        if (!drag && !active) {
            continue;
        }
        const double w = evaluate_relation(mi, drag);
        mark_computed(mi, w);
        if (active) {
            result *= w;
        }
    }
    // Each path that set the evaluating mark has to end here. A return in between would leave the
    // relation locked to its last value and the depth counted too high.
    --depth_;
    b.evaluating = false;
    return result;
}

void RunEngine::mark_computed(int i, double v)
{
    Bound& b = bound_[static_cast<size_t>(i)];
    b.computed = true;
    b.computed_value = v;
}

// Returns -1 when each writer is computed or excluded; passing -1 as the exception excludes none.
int RunEngine::first_uncomputed_writer(const Slider* s, int except) const
{
    return first_uncomputed_writer(writers_of(s), except);
}

int RunEngine::first_uncomputed_writer(std::span<const int> writers, int except) const
{
    for (int w : writers) {
        if (w != except && !bound_[static_cast<size_t>(w)].computed) {
            return w;
        }
    }
    return -1;
}

double RunEngine::input_value(int i, Slider& s, Attribute* a, bool drag, bool& stop_setting)
{
    const Bound& b = bound_[static_cast<size_t>(i)];
    const bool multiplier = b.linked;
    // For the relation's first input the list copied by bind() spares a lookup; other sliders go
    // through the map.
    const std::span<const int> writers = &s == b.input ? list(b.input_writers) : writers_of(&s);
    if (!drag) {
        if (!writers.empty()) {
            double v = a->value;
            // With no writer left to compute, the attribute already holds this step's value and is
            // returned as it is.
            const int c = first_uncomputed_writer(writers, -1);
            if (c >= 0) {
                const bool chain_loop = !multiplier && loop_found(i, c);
                if (chain_loop || multiplier_loop(i, c)) {
                    // The input keeps its last value, which breaks the cycle; report_loop() makes
                    // run_step() end the run after this step.
                    report_loop();
                    return a->value;
                }
                if (detail_tracing()) {
                    trace(0, 0, "WE HAVE ANOTHER RELATION WITH SAME Y %s", qUtf8Printable(a->name));
                }
                if (active(bound_[static_cast<size_t>(c)])) {
                    v = evaluate_relation(c, false);
                    mark_computed(c, v);
                    // write_output() returns the sum over the relations that share the output, so
                    // the input gets the full sum and not just one part.
                    v = write_output(c, v);
                }
            }
            return v;
        }
        if (s.is_locked()) {
            return a->value;
        }
        // An attribute that accumulates over the run is not swept, unless its run value is 1.
        if (a->run_reset != 0 && a->run_value != 1.0) {
            return a->value;
        }
        const int k = std::max(current_step_, 0);
        // Only an unlocked input that no relation writes gets here; it drives the run by moving
        // through its range with the step.
        const double v = engine_math::sweep_value(k, a->minimum, a->maximum, a->start, resolution_);
        a->set_value(v);
        if (const int p = value_to_position(v, a->minimum, a->maximum); p != s.position()) {
            if (detail_tracing()) {
                trace(0, 0, "slpos%d of X curentvalue=%d", p, k);
            }
            s.move_to_position(p, false);
        }
        return a->value;
    }

    // Propagation after a slider moved by hand.
    if (loop_found(i, i) || multiplier_loop(i, i)) {
        trace(0, 0, "AND WE HAVE INFINITIVE LOOP");
        stop_setting = true;
        return 0;
    }
    if (s.value_from_file) {
        return a->value;
    }
    // The slider in the user's hand is the source of the change, so its writers are not asked.
    // Other sliders first take the result of a writer not computed yet.
    if (!s.dragging() && !writers.empty()) {
        const int c = first_uncomputed_writer(writers, -1);
        if (c >= 0 && active(bound_[static_cast<size_t>(c)])) {
            double v = evaluate_relation(c, true);
            mark_computed(c, v);
            v = write_output_for_drag(c, v);
            return v;
        }
        return a->value;
    }
    const double v = position_to_value(s.position(), a->minimum, a->maximum);
    a->set_value(v);
    return a->value;
}

double RunEngine::constant_value(int i, const Binding& binding)
{
    ConstantControl* control = bound_[static_cast<size_t>(i)].constant;
    // A constant control comes first: its bound slider is used, or its own value when it has none.
    // The member's slider counts only when there is no control.
    Slider* s = control != nullptr ? control->bound_slider() : nullptr;
    if (s == nullptr && control == nullptr) {
        // The member's slider, bound with the formula.
        s = binding.slider;
    }
    Attribute* a = s == binding.slider ? binding_attribute(binding) : s != nullptr ? s->attribute() : nullptr;
    if (a == nullptr) {
        return control != nullptr ? control->value() : 0.0;
    }
    double v = a->value;
    if (!s->value_from_file) {
        v = s->moved ? position_to_value(s->position(), a->minimum, a->maximum) : a->start;
    }
    a->set_value(v);
    return give(a, v);
}

// Walks upstream from c through the first writer not yet computed and reports whether some input
// on the way is the output of r. With A computing y from x and B computing x from y, A asks about
// B, whose input y is A's output, so there is a loop. Passing the same relation twice tests
// whether it feeds itself.
bool RunEngine::loop_found(int r, int c) const
{
    const Slider* out = bound_[static_cast<size_t>(r)].output;
    if (out == nullptr) {
        return false;
    }
    begin_walk();
    while (c >= 0 && visit(c)) {
        const Bound& cb = bound_[static_cast<size_t>(c)];
        if (cb.input == nullptr) {
            return false;
        }
        if (cb.input == out) {
            return true;
        }
        c = first_uncomputed_writer(list(cb.input_writers), r);
    }
    return false;
}

bool RunEngine::multiplier_loop(int r, int c) const
{
    const SheetRelation* target = bound_[static_cast<size_t>(r)].relation;
    if (!bound_[static_cast<size_t>(c)].has_outer) {
        return false;
    }
    const SheetRelation* at = bound_[static_cast<size_t>(c)].relation;
    std::vector<const SheetRelation*> seen;
    // The walk follows the first multiplier that has multipliers of its own, and the seen list
    // ends it when they form a ring that does not contain the target.
    while (at != nullptr && std::find(seen.begin(), seen.end(), at) == seen.end()) {
        seen.push_back(at);
        const SheetRelation* next = nullptr;
        for (const SheetRelation* m : at->outer_relations) {
            if (m == target) {
                trace(0, 0, "INFINITITVE LOOP CASE 3 TRUE");
                return true;
            }
            if (next == nullptr && !m->outer_relations.empty()) {
                next = m;
            }
        }
        at = next;
    }
    return false;
}

void RunEngine::report_loop()
{
    // Set on each loop, while the callback runs at most once per step; run_step() resets both
    // flags.
    stop_after_step_ = true;
    if (!loop_reported_) {
        loop_reported_ = true;
        if (loop_found_) {
            loop_found_();
        }
    }
}

double RunEngine::write_output(int i, double v)
{
    Bound& b = bound_[static_cast<size_t>(i)];
    if (!active(b)) {
        return v;
    }
    Slider* s = b.output;
    Attribute* a = output_attribute(b);
    if (a == nullptr) {
        return v;
    }
    // A locked output keeps its value whatever the formulas give, and that value is what readers
    // further on receive.
    if (s->is_locked()) {
        a->set_value(a->value);
        return a->value;
    }
    // Active relations writing the same slider add up: results of 3 and 4 give 7. Marking the
    // others here keeps run_step() from adding them again.
    for (int q : list(b.output_writers)) {
        if (q == i || bound_[static_cast<size_t>(q)].computed || !active(bound_[static_cast<size_t>(q)])) {
            continue;
        }
        const double w = evaluate_relation(q, false);
        mark_computed(q, w);
        v += w;
    }
    if (a->run_reset != 0) {
        // An accumulating output adds this step's sum to its last value: 10 and a result of 2 make
        // 12.
        v += a->value;
    }
    if (!std::isfinite(v)) {
        trace(0, 0, "RESULT OF %s IS NOT A NUMBER: KEPT %s", qUtf8Printable(b.relation->serial_text),
            qUtf8Printable(QString::number(a->value)));
        return a->value;
    }
    const double c = std::clamp(v, a->minimum, std::max(a->minimum, a->maximum));
    // The attribute is given the unclamped result and only the slider is held to its range: with a
    // range of 0 to 100 and a result of 120, the slider stands at 100 while 120 is passed on.
    a->set_value(v);
    move_slider(*s, *a, c);
    return v;
}

// --- Immediate propagation ------------------------------------------------------

bool RunEngine::update_sliders(Slider& moved)
{
    // A slider no relation uses has nothing downstream. Sliders shown while
    // a model is built come between attaches: asking the member index, kept
    // up to date by attach, spares each of them a rebind of every relation.
    if (relations_.relations_with(&moved).empty()) {
        moved.moved = true;
        moved.value_from_file = false;
        if (graph_update_) {
            graph_update_();
        }
        return true;
    }
    bind_if_stale();
    clear_computed();
    moved.moved = true;
    moved.value_from_file = false;
    // bind() fills the index lists in relation order, so both are sorted
    // already: a merge keeps this linear where a sort would not be, and a
    // slider feeding ten thousand relations is a model, not a corner case.
    const std::vector<int>& readers = readers_of(&moved);
    // Taking the vector out of the member reuses its memory, and a nested call would find an empty
    // one instead of changing the list being walked.
    std::vector<int> candidates = std::exchange(candidates_, {});
    candidates.clear();
    if (const auto it = constant_users_.find(&moved); it != constant_users_.end()) {
        std::vector<int> constants;
        for (int i : it->second) {
            const SheetRelation* r = bound_[static_cast<size_t>(i)].relation;
            // A slider in a further variable's role counts only for user functions; one in the
            // constant role counts for relations of each kind.
            if (r->has_slider_in_role(&moved, MemberRole::Constant) || r->kind == RelationKind::UserFunction) {
                constants.push_back(i);
            }
        }
        candidates.reserve(readers.size() + constants.size());
        std::merge(readers.begin(), readers.end(), constants.begin(), constants.end(), std::back_inserter(candidates));
    } else {
        candidates.assign(readers.begin(), readers.end());
    }
    // A relation that uses the slider both as input and as constant is listed twice. std::unique
    // removes only neighbours, so it depends on the sorted merge.
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    for (int i : candidates) {
        if (!bound_[static_cast<size_t>(i)].computing || bound_[static_cast<size_t>(i)].computed) {
            continue;
        }
        propagate_from(i);
        // The queue is emptied before the next candidate, so a candidate already reached
        // downstream is computed by then and skipped.
        drain_propagation();
    }
    candidates_ = std::move(candidates);
    if (graph_update_) {
        graph_update_();
    }
    return true;
}

void RunEngine::propagate_from(int i)
{
    // A multiplier changes the relation it points at (and so on).
    if (bound_[static_cast<size_t>(i)].linked) {
        begin_walk();
    }
    // If multiplier M points at relation R, the move ends up at R, whose evaluation pulls M in as
    // a factor. visit() ends the chase when the links form a ring, and a target outside the table
    // ends it with nothing computed.
    while (bound_[static_cast<size_t>(i)].linked && visit(i)) {
        const int t = index_of(bound_[static_cast<size_t>(i)].target);
        if (t < 0) {
            return;
        }
        i = t;
    }
    if (bound_[static_cast<size_t>(i)].computed) {
        return;
    }
    const double v = evaluate_relation(i, true);
    mark_computed(i, v);
    write_output_for_drag(i, v);
}

void RunEngine::drain_propagation()
{
    // Downstream relations wait in a queue rather than in nested calls, so
    // that a long chain cannot exhaust the stack.
    while (!pending_.empty()) {
        const int i = pending_.front();
        pending_.pop_front();
        propagate_from(i);
    }
}

double RunEngine::write_output_for_drag(int i, double v)
{
    Bound& b = bound_[static_cast<size_t>(i)];
    SheetRelation* r = b.relation;
    const Attribute* in = b.has_activation || b.has_deactivation ? input_attribute(b) : nullptr;
    if (in != nullptr) {
        // An inactive relation returns before its output is touched, so nothing downstream is
        // queued through it.
        if (b.has_activation && !r->condition_holds(in->value, 1)) {
            if (detail_tracing()) {
                trace(0, 0, "1 CONDIITON FALSE");
            }
            return v;
        }
        if (b.has_deactivation && !r->condition_holds(in->value, 2)) {
            return v;
        }
    }
    Slider* s = b.output;
    Attribute* a = output_attribute(b);
    if (a == nullptr) {
        return v;
    }
    // Shared outputs add up as in write_output(), but an accumulating attribute does not add its
    // old value here: a hand move is no step of a run.
    for (int q : list(b.output_writers)) {
        if (q == i || bound_[static_cast<size_t>(q)].computed || !active(bound_[static_cast<size_t>(q)])) {
            continue;
        }
        const double w = evaluate_relation(q, true);
        mark_computed(q, w);
        v += w;
    }
    if (!std::isfinite(v)) {
        trace(0, 0, "RESULT OF %s IS NOT A NUMBER: KEPT %s", qUtf8Printable(r->serial_text),
            qUtf8Printable(QString::number(a->value)));
        return a->value;
    }
    const double c = std::clamp(v, a->minimum, std::max(a->minimum, a->maximum));
    // A locked output is not changed, yet its readers are still queued below and work with the
    // value it holds.
    if (!s->is_locked()) {
        a->set_value(v);
        move_slider(*s, *a, c);
    }
    for (int reader : list(b.output_readers)) {
        Bound& rb = bound_[static_cast<size_t>(reader)];
        // The queued mark keeps a relation from waiting twice when several outputs feed it. It
        // stays set until the next pass, and so does the computed mark, which is why propagation
        // round a ring comes to an end.
        if (!rb.computed && !rb.queued && rb.computing) {
            rb.queued = true;
            pending_.push_back(reader);
        }
    }
    return v;
}

} // namespace tessary
