/*
 * Joins the run engine to a Qt timer: the engine asks for ticks through start() and stop(), each
 * timeout comes back to it in tick(), and then the scene is refreshed and the listeners are told.
 * The model must outlive the controller, because the destructor still reaches its engine.
 */
#include "app/run_controller.h"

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

void RunController::play()
{
    engine().play();
    scene_->refresh();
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
    // ticked goes out before run_ended, so listeners can take the last step in before the run is
    // closed.
    emit ticked();
    if (!engine().timer_running())
        emit run_ended();
}

} // namespace tessary
