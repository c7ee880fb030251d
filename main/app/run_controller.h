#pragma once
// RunController: drives a sheet model's run engine from a QTimer on the
// user-interface thread and repaints the sheet once per tick, after the
// engine moved every slider of that step.

#include "run/run_engine.h"

#include <QObject>
#include <QTimer>

namespace tessary {

class Notifier;
class SheetModel;
class SheetScene;

class RunController final : public QObject, public RunTimer {
    Q_OBJECT
public:
    RunController(SheetModel& model, SheetScene& scene, QObject* parent = nullptr);
    ~RunController() override;

    RunEngine& engine() const;
    // Who tells the user why a run did not start or stopped on a loop;
    // null: nobody.
    void set_notifier(Notifier* notifier);
    bool running() const { return timer_.isActive(); }

    void play();
    void pause();
    // Back to the start values; the run ends.
    void stop_run();
    void step();
    void set_repeat(bool on);
    // One tick as the timer gives it (tests call it instead of waiting).
    void tick();

    // RunTimer
    bool start(int period_ms) override;
    void stop() override;

signals:
    // The run ended by itself or was stopped: the Play latch goes up.
    void run_ended();
    // After every computed step, by the timer or the step button.
    void ticked();

private:
    SheetModel* model_;
    SheetScene* scene_;
    Notifier* notifier_ = nullptr;
    QTimer timer_;
};

} // namespace tessary
