#pragma once
// RecoveryCopy: the copy of the open model kept while it has unsaved
// changes, so that a crash or a power cut loses little. A change restarts
// the delay after which the copy is written; a save or "don't save" drops
// it; the next start finds it and offers to restore it.

#include <QObject>
#include <QString>

class QTimer;

namespace tessary {

class SheetModel;
struct ModelDocument;

class RecoveryCopy final : public QObject {
    Q_OBJECT
public:
    // `folder` empty: no copy is kept. `folder` is "<root>/recovery/<user>":
    // no link below <root> is followed, and what is written is the owner's
    // only. The model and document outlive this.
    RecoveryCopy(
        SheetModel& model, const ModelDocument& document, QString folder, int delay_ms, QObject* parent = nullptr);

    // Where the copy is kept; empty when none is.
    QString path() const;
    bool exists() const;
    // The title of the model the copy was taken of; empty when unknown.
    QString title() const;
    // The model changed: the copy is written once the delay has passed.
    void schedule();
    // Writes the copy now when changes wait for it.
    void write();
    // The model was saved or its changes given up: no copy any more.
    void drop();
    // A restored copy is itself a change not saved yet.
    void mark_changed() { changes_waiting_ = true; }
    bool changes_waiting() const { return changes_waiting_; }

signals:
    // The copy could not be written (a full disk); the next change tries
    // again.
    void write_failed();

private:
    static constexpr qint64 max_title_bytes = 4096;
    QString title_path() const;

    SheetModel* model_;
    const ModelDocument* document_;
    QString folder_;
    QString root_;
    int delay_ms_;
    QTimer* timer_;
    bool changes_waiting_ = false;
};

} // namespace tessary
