#pragma once
// The XML twin of a model: a readable mirror of the records of one save,
// written beside the model file as base + ".xml". Nothing reads it back.
// The text is built in memory from the same records as the model file's
// streams and written in one piece.

#include "documents/model_records.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <future>
#include <thread>

namespace tessary {

// Collects the twin's text in memory: a header, blocks of an id and a list
// of string items, and a trailer added when the text is taken or written.
// Every piece ends with CR LF except the header's last line and the date
// item, as the twin has always been laid out.
class ModelXmlTwin {
public:
    ModelXmlTwin();
    ~ModelXmlTwin();
    ModelXmlTwin(const ModelXmlTwin&) = delete;
    ModelXmlTwin& operator=(const ModelXmlTwin&) = delete;

    // Resets the buffer and writes the header.
    void begin();
    void block_start();
    void id(const QString& text);
    void list_start();
    // One item; the text is escaped and characters XML cannot hold dropped.
    void add(const QString& text);
    void add(int value);
    // A real value as the model file stores it (gcvt form, `digits`
    // significant digits).
    void add_number(double value, int digits = 10);
    // "day - month - year", without the line end after the item.
    void add_date(const QDate& date);
    void list_end();
    void block_end();
    // A whole block: id and items.
    void block(const QString& block_id, const QStringList& items);

    // Room for `bytes` more bytes, so that a large twin is not copied as
    // it grows.
    void reserve(qsizetype bytes);

    // The buffer followed by the trailer.
    QByteArray text() const;
    // The same, leaving the buffer empty (no copy of a large text).
    QByteArray take_text();

    // For writing a large twin in pieces: the text collected so far (no
    // trailer), its size, and dropping it once it was written (the buffer
    // keeps its memory for the next piece).
    QByteArrayView pending() const;
    qsizetype pending_bytes() const;
    void drop_pending();
    // Writes text() atomically to `path`, then resets the buffer; false
    // when the file could not be written (no twin is left then).
    bool write(const QString& path);

private:
    void item(const QString& text, bool line_end);
    // An item whose text is plain ASCII that needs no escaping (numbers).
    void ascii_item(const char* text, qsizetype size);
    // The text, escaped, without the item around it.
    void put_text(const QString& text);
    void put(const char* bytes, qsizetype size);
    template <qsizetype N> void put(const char (&literal)[N]) { put(literal, N - 1); }
    void grow(qsizetype more);

    // The text is written into buffer_ by hand: its size is the room made,
    // used_ how much of it holds text. Appending through QByteArray costs
    // more than everything else in a large twin.
    QByteArray buffer_;
    qsizetype used_ = 0;
};

// `text` with &, < and > replaced by their entities and every character
// that XML 1.0 forbids (C0 controls other than tab, line feed and carriage
// return; U+FFFE, U+FFFF; unpaired surrogates) dropped, as UTF-8.
QByteArray xml_twin_escape(const QString& text);

// The whole twin, header to trailer, for the records of one save.
QByteArray build_model_xml_twin(
    const ModelRecords& records, const QDate& date, const QString& user_name, const QString& model_title);

// Writes the twin atomically; false when the file cannot be written (no
// twin is left then, and the model file is not affected).
bool write_model_xml_twin(const QString& path, const QByteArray& text);

// Builds and writes the twin of `records` in one pass, passing it to the
// file in pieces instead of holding it whole: the same bytes as
// build_model_xml_twin, written as atomically as above.
bool write_model_xml_twin(const QString& path, const ModelRecords& records, const QDate& date, const QString& user_name,
    const QString& model_title);

// The twin of a save written on a thread of its own while the caller writes
// the model file: the same bytes as write_model_xml_twin, built and put on
// the disk at once, but replacing the file at `path` only when finish(true)
// is called. `records` must stay unchanged until finish() has returned.
class BackgroundXmlTwin {
public:
    BackgroundXmlTwin(QString path, const ModelRecords& records, QDate date, QString user_name, QString model_title);
    // Without finish(), nothing is kept.
    ~BackgroundXmlTwin();
    BackgroundXmlTwin(const BackgroundXmlTwin&) = delete;
    BackgroundXmlTwin& operator=(const BackgroundXmlTwin&) = delete;

    // Waits for the twin; keeps it when `keep` is set (the model file was
    // written), drops it otherwise. True when a twin was written and kept.
    bool finish(bool keep);

private:
    bool write(std::future<bool> keep) const;

    QString path_;
    const ModelRecords& records_;
    QDate date_;
    QString user_name_;
    QString model_title_;
    std::promise<bool> keep_;
    std::future<bool> written_;
    std::thread thread_;
    bool finished_ = false;
};

} // namespace tessary
