/*
 * Drives the model's run engine with a Qt timer and repaints the sheet as the run moves on. The
 * controller registers itself as the engine's timer, so the engine has its ticks switched through
 * start() and stop(), while play(), pause() and stop_run() are the commands that go to the engine.
 * Each timeout comes back through tick().
 */
#include "app/run_controller.h"

#include "platform/language.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "sheet/sheet_scene.h"

namespace tessary {

RunController::RunController(SheetModel& model, SheetScene& scene, QObject* parent)
    : QObject(parent)
    , model_(&model)
    , scene_(&scene)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &RunController::tick);
    model.engine().set_timer(this);
}

RunController::~RunController()
{
    // The engine is reached through the model, so the model must still exist here; without this
    // call the engine would keep a pointer to a destroyed timer.
    model_->engine().set_timer(nullptr);
}

RunEngine& RunController::engine() const
{
    return model_->engine();
}

bool RunController::start(int period_ms)
{
    timer_.start(period_ms);
    return timer_.isActive();
}

void RunController::stop()
{
    timer_.stop();
}

void RunController::set_notifier(Notifier* notifier)
{
    notifier_ = notifier;
    engine().set_loop_found([this] {
        // notifier_ is looked up when a loop is found, so a later null silences the message.
        if (notifier_)
            notifier_->show(text(QStringLiteral("Msg97")), text(QStringLiteral("Advice")), Notifier::Buttons::Ok,
                Notifier::Icon::Warning);
    });
}

void RunController::play()
{
    const RunEngine::PlayOutcome outcome = engine().play();
    scene_->refresh();
    if (!notifier_)
        return;
    if (outcome == RunEngine::PlayOutcome::NoComputingRelation)
        notifier_->show(text(QStringLiteral("A semi-quantitative relation is required")),
            text(QStringLiteral("Warning")), Notifier::Buttons::Ok, Notifier::Icon::Warning);
    else if (outcome == RunEngine::PlayOutcome::TimerRefused)
        notifier_->show(text(QStringLiteral("Failed to create animation timer")), text(QStringLiteral("System Error")),
            Notifier::Buttons::Ok, Notifier::Icon::Error);
}

void RunController::pause()
{
    engine().pause();
}

void RunController::stop_run()
{
    engine().stop();
    scene_->refresh();
    emit run_ended();
}

void RunController::step()
{
    engine().Step();
    scene_->refresh();
    emit ticked();
}

void RunController::set_repeat(bool on)
{
    if (on)
        engine().loop_on();
    else
        engine().loop_off();
}

void RunController::tick()
{
    engine().tick();
    // One repaint per tick, whatever the number of sliders that moved.
    scene_->refresh();
    emit ticked();
    // A tick can end the run by itself, which shows in the stopped timer. ticked() goes out first,
    // so listeners get the last step before run_ended().
    if (!engine().timer_running())
        emit run_ended();
}

} // namespace tessary
