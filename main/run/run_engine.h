#pragma once
// RunEngine: gives a model its behaviour, without any window. A host (the
// sheet window, or a test) owns the 100 ms timer and calls tick(); the
// engine works on the sheet's object and relation lists.
//
// A timed run sweeps every free input of a computing relation along its
// range, one step per tick, evaluates every computing relation and moves
// the output sliders. update_sliders propagates a slider moved by hand at
// once, relation after relation downstream.
//
// The formulas are compiled and bound to their members once (when a run
// starts, or when the relations changed since), and the engine indexes
// which relations write, read or take as constant each slider, so that a
// step costs time in proportion to the number of relations. What a step
// reads of each relation lies in the engine's own arrays, in relation
// order (the bound relations, their bindings, their index lists, the
// values gathered for their formulas), and relations with the same formula
// share one compiled program: a step walks these front to back and visits
// the model only for the sliders and attributes it reads and moves.

#include "formula/compiled_expression.h"
#include "model/sheet_object.h"
#include "model/sheet_relation.h"

#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace tessary {

class HistorySink;

// The run timer of the host: a QTimer in the program.
class RunTimer {
public:
    virtual ~RunTimer() = default;
    // Starts (or restarts) the periodic timer; false when it cannot.
    virtual bool start(int period_ms) = 0;
    virtual void stop() = 0;
};

// The sweep of the engine, exposed for tests. Values and slider positions
// convert by the one mapping of model/slider_mapping.h.
namespace engine_math {
// The value of a free input at step k of a run of `resolution` steps.
double sweep_value(int k, double minimum, double maximum, double start, int resolution);
} // namespace engine_math

class RunEngine {
public:
    static constexpr int timer_period_ms = 100;

    RunEngine(SheetObjectList& objects, SheetRelationList& relations, HistorySink* history = nullptr,
        RunTimer* timer = nullptr);
    ~RunEngine();
    RunEngine(const RunEngine&) = delete;
    RunEngine& operator=(const RunEngine&) = delete;

    // --- Commands ---------------------------------------------------------
    // What play came to; the window tells the user when it was refused.
    enum class PlayOutcome {
        Started,
        Tested, // logical modelling: handed to the logic test
        NoComputingRelation, // nothing to run: "A semi-quantitative relation is required"
        TimerRefused, // the run timer did not start: "Failed to create animation timer"
    };
    PlayOutcome play();
    void stop();
    void Step();
    void pause();
    void loop_on();
    void loop_off() { repeat_ = false; }
    // One tick of the run timer.
    void tick();

    // Immediate propagation after `moved` changed by the user. Always
    // accepts the change.
    bool update_sliders(Slider& moved);

    // --- State --------------------------------------------------------------
    int current_step() const { return current_step_; }
    bool paused() const { return paused_; }
    bool repeat() const { return repeat_; }
    bool timer_running() const { return timer_running_; }
    int resolution() const { return resolution_; }
    // Accepts 2..10000 only; returns whether it was taken.
    bool set_resolution(int r);
    void set_equation_view(bool on) { equation_view_ = on; }
    void set_logic_mode(bool on) { logic_mode_ = on; }
    void set_history(HistorySink* history) { history_ = history; }
    void set_timer(RunTimer* timer) { timer_ = timer; }
    // Called after each step and each propagation (graph windows).
    void set_graph_update(std::function<void()> update) { graph_update_ = std::move(update); }
    const std::function<void()>& graph_update() const { return graph_update_; }
    // Called when a run starts (the graph program's run-start message).
    void set_run_start(std::function<void()> start) { run_start_ = std::move(start); }
    // play in logical modelling mode runs this instead of a timed run.
    void set_logic_test(std::function<void()> test) { logic_test_ = std::move(test); }
    // Called once per run when a step finds relations that feed each other
    // in a loop and the run stops ("Msg97").
    void set_loop_found(std::function<void()> found) { loop_found_ = std::move(found); }
    // The last step stopped the run on such a loop.
    bool loop_found() const { return loop_reported_; }
    // Forget the compiled formulas and what was read from the prototypes
    // (a formula or a condition was changed on a prototype directly).
    void invalidate() { bound_generation_ = ~0u; }

    // --- Engine operations (public for the sheet and tests) ----------------
    void run_step();
    void reset_to_start_values();
    void stop_run();
    bool relation_is_active(const SheetRelation& r) const;

private:
    struct Binding {
        int slot = 0;
        int member = 0;
        MemberRole role = MemberRole::None;
        Slider* slider = nullptr; // the member's slider when bound; null when none
        // The slider's attribute and the index it was read at, as for the
        // input and output below: a step need not walk slider, object and
        // prototype to reach it.
        mutable Attribute* attribute = nullptr;
        mutable int attribute_index = -2;
    };
    // A stretch of lists_.
    struct IndexList {
        int begin = 0;
        int count = 0;
    };
    // Laid out without holes: a step walks the whole vector.
    struct Bound {
        SheetRelation* relation = nullptr;
        // Shared by every relation with the same formula text (null: no
        // formula, 1.0). The values of its variables are gathered in the
        // relation's own stretch of slots_ and copied in just before it is
        // evaluated, so a relation evaluated while another one gathers its
        // inputs cannot disturb them.
        CompiledExpression* formula = nullptr;
        Slider* input = nullptr;
        Slider* output = nullptr;
        SheetRelation* target = nullptr; // the relation a multiplier points at
        ConstantControl* constant = nullptr; // the relation's own, for its lifetime
        // The attributes of the input and output sliders, and the index
        // they had, so that a slider switched to another attribute is seen.
        mutable Attribute* input_attribute = nullptr;
        mutable Attribute* output_attribute = nullptr;
        double computed_value = 0;
        mutable int input_index = -1;
        mutable int output_index = -1;
        int slot_base = 0;
        int binding_begin = 0; // in bindings_
        int binding_count = 0;
        // The writers of the input slider, the writers and the readers of the output slider.
        IndexList input_writers;
        IndexList output_writers;
        IndexList output_readers;
        // Its mark in the current step or propagation (with its value, up
        // among the pointers): kept here, beside the rest, rather than in
        // the relation, so a step writes no relation object.
        bool computed = false;
        bool evaluating = false;
        bool queued = false;
        // Read when binding. The kind of a relation is fixed; its conditions
        // and inversion change through SheetRelation, which marks the
        // relations changed; whether it multiplies another relation and
        // whether others multiply it change only with the members.
        bool computing = false;
        bool has_activation = false;
        bool has_deactivation = false;
        bool inverted = false;
        bool linked = false;
        bool has_outer = false;
    };

    void bind();
    void bind_if_stale();
    int index_of(const SheetRelation* r) const;
    const std::vector<int>& writers_of(const Slider* s) const;
    const std::vector<int>& readers_of(const Slider* s) const;

    void advance(bool from_step_command);
    void record(const char* key);
    void clear_computed();
    // The attributes of library entities that accumulate during a run
    // (their run value starts at 0 in every step).
    const std::vector<Attribute*>& accumulating_attributes();

    double evaluate_relation(int i, bool drag);
    double input_value(int i, Slider& s, Attribute* a, bool drag, bool& stop_setting);
    double constant_value(int i, const Binding& b);
    double write_output(int i, double v);
    double write_output_for_drag(int i, double v);
    void mark_computed(int i, double v);
    void propagate_from(int i);
    void drain_propagation();
    bool loop_found(int r, int c) const;
    bool multiplier_loop(int r, int c) const;
    int first_uncomputed_writer(const Slider* s, int except) const;
    int first_uncomputed_writer(std::span<const int> writers, int except) const;
    std::span<const int> list(IndexList l) const;
    bool active(const Bound& b) const;
    static Attribute* input_attribute(const Bound& b);
    static Attribute* output_attribute(const Bound& b);
    static Attribute* binding_attribute(const Binding& binding);
    // Marks for walks along relations: a relation is visited in the current
    // walk when its mark equals the walk's epoch.
    unsigned begin_walk() const;
    bool visit(int i) const;
    void report_loop();
    double give(const Attribute* a, double v) const;

    SheetObjectList& objects_;
    SheetRelationList& relations_;
    HistorySink* history_;
    RunTimer* timer_;

    int resolution_;
    int current_step_ = -1;
    bool paused_ = false;
    bool repeat_ = false;
    bool timer_running_ = false;
    bool equation_view_ = false;
    bool logic_mode_ = false;
    bool stop_after_step_ = false;
    bool loop_reported_ = false;
    int depth_ = 0;

    unsigned bound_generation_ = ~0u;
    std::vector<Bound> bound_;
    std::vector<Binding> bindings_; // the bound relations' bindings, one after the other
    std::vector<int> lists_; // the bound relations' index lists, one after the other
    std::vector<std::unique_ptr<CompiledExpression>> formulas_; // one per formula text
    std::vector<double> slots_;
    std::unordered_map<const SheetRelation*, int> index_;
    std::unordered_map<const Slider*, std::vector<int>> writers_;
    std::unordered_map<const Slider*, std::vector<int>> readers_;
    std::unordered_map<const Slider*, std::vector<int>> constant_users_;
    std::deque<int> pending_;
    std::vector<int> candidates_; // kept between propagations: no allocation per drag
    std::vector<Attribute*> accumulating_;
    unsigned accumulating_generation_ = ~0u;
    mutable std::vector<unsigned> visit_marks_;
    mutable unsigned walk_epoch_ = 0;

    std::function<void()> graph_update_;
    std::function<void()> run_start_;
    std::function<void()> logic_test_;
    std::function<void()> loop_found_;
};

} // namespace tessary
