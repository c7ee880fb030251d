/*
 * Applies the main program's decoded messages to a map of graph documents, one per window id, and
 * reports the results through signals, so no window is touched here. apply() picks the handler by
 * message type: opening creates or extends a document, values fill rows, and control codes change
 * modes or are passed on. The shared drag_mode_ flag decides whether incoming values move markers
 * or become committed rows. The map owns each document until take() hands it over.
 */
#include "grapher/core/graph_session.h"

#include "platform/log.h"
#include "platform/text_codec.h"

#include <set>

namespace grapher {

GraphSession::GraphSession(QObject* parent)
    : QObject(parent)
{
}

GraphSession::~GraphSession() = default;

GraphDocument* GraphSession::document(int id)
{
    auto it = documents_.find(id);
    return it == documents_.end() ? nullptr : it->second.get();
}

std::vector<int> GraphSession::ids() const
{
    std::vector<int> result;
    for (const auto& [id, document] : documents_)
        result.push_back(id);
    return result;
}

std::size_t GraphSession::total_rows() const
{
    std::size_t total = 0;
    for (const auto& [id, document] : documents_)
        total += document->row_count();
    return total;
}

void GraphSession::apply(const wire::Message& message)
{
    if (const auto* open_message = std::get_if<wire::OpenMessage>(&message))
        open(*open_message);
    else if (const auto* values_message = std::get_if<wire::ValuesMessage>(&message))
        values(*values_message);
    else if (std::holds_alternative<wire::QuitMessage>(message))
        emit quit_requested();
    else if (const auto* control_message = std::get_if<wire::ControlMessage>(&message))
        control(control_message->code);
    else if (const auto* language = std::get_if<wire::LanguageMessage>(&message))
        emit language_requested(language->code);
}

void GraphSession::open(const wire::OpenMessage& message)
{
    // A kind outside 1 to 3 falls back to 3, so both 0 and 7 give 3.
    int kind = message.kind >= 1 && message.kind <= 3 ? message.kind : 3;
    GraphDocument* document = this->document(message.id);
    bool is_new = document == nullptr;
    if (is_new) {
        auto created = std::make_unique<GraphDocument>(message.id, kind);
        // The raw pointer is taken before the move; it stays good because the map entry then owns
        // the same object.
        document = created.get();
        documents_.emplace(message.id, std::move(created));
    }
    // For an id already open, the series are added to the existing document and the message's kind
    // is not used.
    for (const auto& series : message.series)
        document->add_series(tessary::decode_stored_text(series.name), static_cast<float>(series.minimum),
            static_cast<float>(series.maximum));
    if (document->x_index() < 0 || !is_new)
        document->fill_axes();
    if (is_new)
        emit window_opened(message.id);
    else
        emit series_changed(message.id);
}

void GraphSession::values(const wire::ValuesMessage& message)
{
    // A set, so an id that occurs in several records gets one data_changed, sent after all records
    // are in.
    std::set<int> changed;
    // The count walks every document, so it is taken once per message, not once per value.
    bool room = total_rows() < max_total_rows;
    for (const auto& record : message.records) {
        GraphDocument* document = this->document(record.id);
        if (!document)
            continue; // a window that is not (or no longer) open
        for (const auto& entry : record.entries) {
            // Positions are 1-based; 0 and positions past the series are skipped.
            if (!entry.value || entry.position == 0)
                continue;
            if (!drag_mode_ && !room)
                continue;
            // Position 1 on the wire is index 0 in the document.
            document->set_value(entry.position - 1, *entry.value, drag_mode_);
        }
        if (drag_mode_) {
            document->set_markers(true);
            emit markers_moved(record.id);
        } else if (document->commit_row() == GraphDocument::Commit::row_added) {
            changed.insert(record.id);
        }
    }
    for (int id : changed)
        emit data_changed(id);
}

void GraphSession::control(std::uint8_t code)
{
    switch (static_cast<wire::Control>(code)) {
    case wire::Control::drag_on:
        drag_mode_ = true;
        break;
    case wire::Control::drag_off:
        drag_mode_ = false;
        for (auto& [id, document] : documents_) {
            document->set_markers(false);
            emit markers_moved(id);
        }
        break;
    case wire::Control::keep:
        for (auto& [id, document] : documents_) {
            // keep() must run before delete_values(), which removes the values it works from.
            document->keep(false);
            document->delete_values();
            emit data_changed(id);
        }
        break;
    case wire::Control::minimise:
    case wire::Control::restore:
    case wire::Control::raise:
    case wire::Control::close:
        // Window commands only travel on as a signal; even close leaves the document in the map
        // until take() is called.
        emit windows_requested(code);
        break;
    default:
        tessary::trace(2, 0, "grapher: unknown control %d ignored", code);
        break;
    }
}

int GraphSession::open_empty(int kind)
{
    // The range matches the one-byte id of an open message. The lowest free id wins: with 0 and 1
    // in use the result is 2, and with all 256 in use it is -1.
    for (int id = 0; id <= 255; ++id) {
        if (!document(id)) {
            apply(wire::OpenMessage{static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(kind), {}});
            return id;
        }
    }
    return -1;
}

std::unique_ptr<GraphDocument> GraphSession::take(int id)
{
    auto it = documents_.find(id);
    if (it == documents_.end())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the document. Values that still
    // arrive for this id are then skipped by values().
    auto document = std::move(it->second);
    documents_.erase(it);
    return document;
}

} // namespace grapher
