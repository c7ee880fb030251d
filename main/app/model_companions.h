#pragma once
// ModelCompanions: the model window's links to the companion programs. The
// server both companions report to, the graph program's session with the
// graph windows of the model's sliders, and the entity editor's link with
// the watch that tells the editor the states of an entity under trial. Each
// is made on first use; the window wires their reports to its palettes.

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QTimer;

namespace tessary {

class CompanionServer;
class EditorLink;
class GrapherSession;
class GraphRegistry;
class ModelGraph;
class Notifier;
class SheetModel;
class TrialWatch;
struct RunColumn;

class ModelCompanions final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The graph program; empty: graphs open no windows.
        QString grapher_program;
        int language_index = 2;
        // The entity editor's program.
        QString editor_program;
    };

    ModelCompanions(SheetModel& model, Notifier& notifier, Options options, QObject* parent = nullptr);
    ~ModelCompanions() override;

    // The server the companions report to; null until one is needed.
    CompanionServer* server() const { return server_.get(); }
    bool ensure_server();

    // The graph program, started on first use; false when there is none.
    GrapherSession* grapher() const { return session_.get(); }
    bool ensure_grapher();
    // The graph records; null while the graph program was never started.
    GraphRegistry* registry() const;

    enum class GraphOutcome { Opened, TooFewSeries, NoGrapher };
    // A window of the sheet's graph command `type` showing `columns`.
    GraphOutcome open_graph(int type, const std::vector<RunColumn>& columns, bool sheet_has_computing_relation);
    // The windows show sliders of a model that goes away.
    void forget_graphs();
    // An edit, its undo or redo took sliders off the sheet: their graph
    // windows go with them, before a run or a drag could read them.
    void drop_graphs_of_gone_sliders();
    // The user closes the model window: the graph program ends.
    void quit_grapher(int wait_ms);

    // The link to the editor, made with the server on first use; its trial
    // reports start and stop the watch.
    EditorLink* editor_link() const { return editor_link_.get(); }
    EditorLink* ensure_editor_link();
    bool trial_running() const;

private:
    // After a graph opens, whether the link found a stranger on the graph
    // program's port (one that could not prove the token): told once.
    void watch_link();

    SheetModel* model_;
    Notifier* notifier_;
    QTimer* link_watch_ = nullptr;
    int link_watch_ticks_ = 0;
    bool unreachable_told_ = false;
    Options options_;
    std::unique_ptr<CompanionServer> server_;
    std::unique_ptr<GrapherSession> session_;
    std::vector<std::unique_ptr<ModelGraph>> graphs_;
    std::unique_ptr<EditorLink> editor_link_;
    std::unique_ptr<TrialWatch> trial_watch_;
    QTimer* trial_timer_ = nullptr;
};

} // namespace tessary
