/*
 * Starts the companion server, the graph program's session and the editor link when they are first
 * asked for, and keeps them until destruction. Both links need the server, so each ensure function
 * brings it up first and gives up if that fails. Two 100 ms timers do the polling: one looks for a
 * stranger on the graph program's port after a graph opens, the other runs the trial watch between
 * the editor's start and end reports.
 */
#include "app/model_companions.h"

#include "companions/companion_server.h"
#include "companions/editor_link.h"
#include "companions/grapher_session.h"
#include "companions/model_graph.h"
#include "companions/trial_watch.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"

#include <QTimer>

namespace tessary {

// Nothing is started here. The model and the notifier are kept as pointers and must outlive this
// object.
ModelCompanions::ModelCompanions(SheetModel& model, Notifier& notifier, Options options, QObject* parent)
    : QObject(parent)
    , model_(&model)
    , notifier_(&notifier)
    , options_(std::move(options))
{
}

ModelCompanions::~ModelCompanions()
{
    // The graphs' series are in the session's records; the links report to
    // the server.
    graphs_.clear();
    session_.reset();
    // The watch's callback sends through editor_link_, so the watch goes before the link.
    trial_watch_.reset();
    editor_link_.reset();
    server_.reset();
}

bool ModelCompanions::ensure_server()
{
    if (server_)
        return true;
    CompanionServer::Options server_options;
    server_options.port = port_from_environment("TESSARY_PORT_SERVER", 5100);
    server_options.token = make_companion_token();
    server_ = std::make_unique<CompanionServer>(server_options, nullptr, nullptr);
    if (!server_->start()) {
        // A server that failed to start is dropped, so a non-null server_ means a started one and
        // the next call tries again.
        server_.reset();
        return false;
    }
    return true;
}

bool ModelCompanions::ensure_grapher()
{
    if (session_)
        return true;
    if (options_.grapher_program.isEmpty() || !ensure_server())
        return false;
    const QByteArray token = server_->token();
    GrapherSession::Options session_options;
    session_options.program = options_.grapher_program;
    session_options.language_index = options_.language_index;
    session_ = std::make_unique<GrapherSession>(session_options, *server_, token);
    // The session is kept even if the program did not start, so the message comes once and later
    // calls return true at the top.
    if (!session_->program_started())
        notifier_->show(
            text(QStringLiteral("Msg7")), text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Error);
    return true;
}

void ModelCompanions::watch_link()
{
    // A just-started graph program may take a while to listen.
    constexpr int watch_ticks = 150;
    // Ticks 1 to 150 look at the link and tick 151 stops the timer: at 100 ms each, about 15
    // seconds after the last graph opened.
    if (!session_ || ++link_watch_ticks_ > watch_ticks) {
        link_watch_->stop();
        return;
    }
    if (session_->link().counters().unproven_peers == 0)
        return;
    // The timer stops before the message is shown, since a modal box runs its own event loop in
    // which further ticks would arrive.
    link_watch_->stop();
    if (unreachable_told_)
        return;
    unreachable_told_ = true;
    notifier_->show(text(QStringLiteral("ModelWindow"), QStringLiteral("Graph program unreachable")),
        text(QStringLiteral("Error")), Notifier::Buttons::Ok, Notifier::Icon::Error);
}

GraphRegistry* ModelCompanions::registry() const
{
    return session_ ? &session_->registry() : nullptr;
}

ModelCompanions::GraphOutcome ModelCompanions::open_graph(
    int type, const std::vector<RunColumn>& columns, bool sheet_has_computing_relation)
{
    if (!session_)
        return GraphOutcome::NoGrapher;
    auto graph = std::make_unique<ModelGraph>(session_->registry());
    const ModelGraph::Outcome outcome = graph->open(type, columns, sheet_has_computing_relation);
    if (outcome == ModelGraph::Outcome::Opened) {
        // Only an opened graph is kept; for the other outcomes the object is destroyed on return.
        graphs_.push_back(std::move(graph));
        if (!link_watch_) {
            link_watch_ = new QTimer(this);
            link_watch_->setInterval(100);
            connect(link_watch_, &QTimer::timeout, this, &ModelCompanions::watch_link);
        }
        // Each opened graph gives the watch its full time again, even if it was still running.
        link_watch_ticks_ = 0;
        link_watch_->start();
        return GraphOutcome::Opened;
    }
    return outcome == ModelGraph::Outcome::TooFewSeries ? GraphOutcome::TooFewSeries : GraphOutcome::NoGrapher;
}

void ModelCompanions::forget_graphs()
{
    // The graphs go before the records are cleared, because their series are in those records.
    graphs_.clear();
    if (session_)
        session_->registry().clear_all();
}

void ModelCompanions::drop_graphs_of_gone_sliders()
{
    // The qualified name picks the free function; unqualified, the call would find this member.
    tessary::drop_graphs_of_gone_sliders(graphs_, *model_);
}

void ModelCompanions::quit_grapher(int wait_ms)
{
    if (session_)
        session_->quit(wait_ms);
}

EditorLink* ModelCompanions::ensure_editor_link()
{
    if (editor_link_)
        return editor_link_.get();
    // Null means the server could not be started; a later call tries again.
    if (!ensure_server())
        return nullptr;
    EditorLink::Options link_options;
    link_options.program = options_.editor_program;
    editor_link_ = std::make_unique<EditorLink>(link_options, *server_);
    trial_watch_ = std::make_unique<TrialWatch>(
        *model_, [this](const TrialWatch::Pairs& pairs) { editor_link_->send_combination(pairs); });
    trial_timer_ = new QTimer(this);
    trial_timer_->setInterval(100);
    // Polling runs only during a trial, because the two reports below start and stop this timer.
    connect(trial_timer_, &QTimer::timeout, this, [this] { trial_watch_->look(); });
    connect(editor_link_.get(), &EditorLink::trial_started, this, [this](const QString& guid) {
        // The entity is set before the timer starts, so the first look already concerns the new
        // trial.
        trial_watch_->watch(guid);
        trial_timer_->start();
    });
    connect(editor_link_.get(), &EditorLink::trial_ended, this, [this] {
        trial_timer_->stop();
        trial_watch_->watch(QString());
    });
    return editor_link_.get();
}

bool ModelCompanions::trial_running() const
{
    return editor_link_ && editor_link_->trial_running();
}

} // namespace tessary
