#pragma once
// All graph windows of the graph program and what the main program's
// messages do to them. Display-free: the windows follow its signals.

#include "grapher/core/graph_document.h"
#include "wire/wire.h"

#include <QObject>

#include <map>
#include <memory>
#include <vector>

namespace grapher {

class GraphSession : public QObject {
    Q_OBJECT
public:
    // Rows all windows together hold at most, so that a flood of values
    // cannot take all memory.
    static constexpr std::size_t max_total_rows = 1000000;

    explicit GraphSession(QObject* parent = nullptr);
    ~GraphSession() override;

    void apply(const wire::Message& message);

    GraphDocument* document(int id);
    std::vector<int> ids() const;
    bool drag_mode() const { return drag_mode_; }

    // Opens an empty window (the developer's "New"); returns its id or -1.
    int open_empty(int kind);
    // The user closed window `id`: its document leaves the session (the
    // window keeps it until it is gone) and the id is free again.
    std::unique_ptr<GraphDocument> take(int id);

signals:
    void window_opened(int id);
    void series_changed(int id);
    void data_changed(int id);
    void markers_moved(int id);
    void quit_requested();
    void language_requested(int code);
    void windows_requested(int control);

private:
    void open(const wire::OpenMessage& message);
    void values(const wire::ValuesMessage& message);
    void control(std::uint8_t code);
    std::size_t total_rows() const;

    std::map<int, std::unique_ptr<GraphDocument>> documents_;
    bool drag_mode_ = false;
};

} // namespace grapher
