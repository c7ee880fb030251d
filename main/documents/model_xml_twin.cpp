/*
 * Writes a model's objects and relations as XML in the form of Java's XMLDecoder and replaces the
 * twin file as a whole. compose() drives a ModelXmlTwin, which appends to one buffer, and
 * save_twin() handles the file around it. The text is either returned whole, streamed to the file
 * in pieces, or streamed on a thread by BackgroundXmlTwin, which waits for finish() to say whether
 * the file may be replaced. begin() must come before any block, and each block needs
 * block_start(), id(), list_start(), its items, list_end() and block_end() in that order, as
 * nothing checks it.
 */
#include "documents/model_xml_twin.h"

#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/number_format.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>

namespace tessary {

namespace {

constexpr char crlf[] = "\r\n";

// Probabilities are stored with fewer digits than other real values.
constexpr int value_digits = 10;
constexpr int probability_digits = 5;

// XML 1.0 forbids the other control characters even in escaped form. Surrogates are not judged
// here; the caller deals with them first.
bool allowed_in_xml(char16_t c)
{
    if (c < 0x20) {
        return c == u'\t' || c == u'\n' || c == u'\r';
    }
    return c != 0xFFFE && c != 0xFFFF;
}

// "1" and the text, or "0": a text stored behind a flag.
void add_flagged(ModelXmlTwin& xml, const FlaggedText& text)
{
    xml.add(text.has_value() ? 1 : 0);
    if (text) {
        xml.add(*text);
    }
}

// Opens a block with its id and its list of items; close_block() ends it.
void open_block(ModelXmlTwin& xml, const QString& block_id)
{
    xml.block_start();
    xml.id(block_id);
    xml.list_start();
}

void close_block(ModelXmlTwin& xml)
{
    xml.list_end();
    xml.block_end();
}

void add_members(ModelXmlTwin& xml, const RelationRecord& relation)
{
    // The count covers the members only, not the label that may follow it: a labelled link of
    // members 4 and 7 gives 2, the label, 4, 7.
    xml.add(static_cast<int>(relation.members.size()));
    if (relation.label) {
        xml.add(*relation.label);
    }
    for (int reference : relation.members) {
        xml.add(reference);
    }
}

void add_object(ModelXmlTwin& xml, const ObjectRecord& object)
{
    open_block(xml, QStringLiteral("OBJECT"));
    xml.add(object.id);
    // A built-in object gets this fixed text in place of its prototype name.
    xml.add(object.library ? object.source : QStringLiteral("NOT MOF"));
    xml.add(object.x);
    xml.add(object.y);
    close_block(xml);
    open_block(xml, QStringLiteral("AttrList"));
    // The count includes the empty slider, so it can be one higher than the number of slider
    // records.
    xml.add(object.slider_count);
    close_block(xml);
    // The kind decides what follows: one block for a text or a plain picture, one block per slider
    // for numeric and discrete objects, and nothing for any other kind.
    switch (object.kind) {
    case 5:
        open_block(xml, QStringLiteral("AttrType"));
        xml.add(QStringLiteral("TEXT"));
        xml.add(object.text);
        close_block(xml);
        return;
    case 3:
        xml.block(QStringLiteral("AttrType"), {QStringLiteral("OBJECT")});
        return;
    case 1:
        for (const SliderRecord& s : object.sliders) {
            open_block(xml, QStringLiteral("AttrType"));
            xml.add(QStringLiteral("INTEGER"));
            xml.add(s.save_id);
            xml.add(s.attribute_index);
            xml.add(s.position);
            xml.add(s.locked);
            xml.add(s.member_role);
            xml.add(s.show_values != 0 ? 1 : 0);
            xml.add_number(s.start, value_digits);
            xml.add_number(s.minimum, value_digits);
            xml.add_number(s.maximum, value_digits);
            xml.add_number(s.value, value_digits);
            close_block(xml);
        }
        // The empty slider is the last one and has no record of its own.
        if (object.slider_count > static_cast<int>(object.sliders.size())) {
            // Three sliders with two records give one such block; a larger gap would still give
            // just one.
            xml.block(QStringLiteral("AttrType"), {QStringLiteral("INTEGER"), QStringLiteral("New Attribute")});
        }
        return;
    case 2:
        for (const SliderRecord& s : object.sliders) {
            open_block(xml, QStringLiteral("AttrType"));
            // Discrete sliders name their type after the five integers instead of before them, and
            // carry neither the show_values flag nor the four real values.
            xml.add(s.save_id);
            xml.add(s.attribute_index);
            xml.add(s.position);
            xml.add(s.locked);
            xml.add(s.member_role);
            if (s.eventual) {
                xml.add(QStringLiteral("EVENTUAL"));
                // No count is written ahead of the probabilities; the end of the block is what
                // ends them.
                for (double p : s.probabilities) {
                    xml.add_number(p, probability_digits);
                }
            } else {
                xml.add(QStringLiteral("DISCRETE"));
            }
            close_block(xml);
        }
        return;
    default:
        return;
    }
}

void add_relation_items(ModelXmlTwin& xml, const RelationRecord& relation)
{
    switch (relation.kind) {
    case record_kind_semi_quantitative: {
        // A record without its block is written with default values, so the items keep their
        // number and the members stay in their place. The other kinds with a block do the same.
        const SemiQuantitativeBlock block = relation.semi_quantitative.value_or(SemiQuantitativeBlock{});
        xml.add(QStringLiteral("INTEGER"));
        xml.add(block.inverted);
        xml.add(block.has_constant_slider != 0 ? 1 : 0);
        xml.add(block.constant);
        for (double scale : block.scale) {
            xml.add_number(scale, value_digits);
        }
        add_flagged(xml, block.activation);
        add_flagged(xml, block.deactivation);
        xml.add(block.result_linked);
        break;
    }
    case record_kind_link:
        xml.add(QStringLiteral("OBJECT"));
        break;
    case record_kind_user_function: {
        const UserFunctionBlock block = relation.user_function.value_or(UserFunctionBlock{});
        xml.add(QStringLiteral("FxFUNCTION"));
        xml.add(block.inverted);
        add_flagged(xml, block.formula);
        xml.add(block.member0_name);
        xml.add(block.member1_name);
        add_flagged(xml, block.activation);
        add_flagged(xml, block.deactivation);
        // The names vary in number, so their count goes first.
        xml.add(static_cast<int>(block.further_names.size()));
        for (const QString& name : block.further_names) {
            xml.add(name);
        }
        break;
    }
    case record_kind_logical:
    case record_kind_logical_result: {
        const LogicalBlock block = relation.logical.value_or(LogicalBlock{});
        xml.add(QStringLiteral("DISCRETE"));
        // The member flags appear only for a linked result: flags 1 and 0 give the items 1, 2, 1,
        // 0, while an unlinked relation gives a single 0.
        if (block.result_linked != 0) {
            xml.add(1);
            xml.add(static_cast<int>(block.member_is_result.size()));
            for (int is_result : block.member_is_result) {
                xml.add(is_result != 0 ? 1 : 0);
            }
        } else {
            xml.add(0);
        }
        break;
    }
    case record_kind_functional: {
        const FunctionalBlock block = relation.functional.value_or(FunctionalBlock{});
        // The misspelling is the twin's own and kept for its readers.
        xml.add(QStringLiteral("QUANTATITVE"));
        xml.add(block.inverted);
        xml.add(block.coefficient_count);
        // All four coefficients are written whatever the count above says, so the block keeps a
        // fixed length.
        for (int coefficient : block.coefficients) {
            xml.add(coefficient);
        }
        add_flagged(xml, block.activation);
        break;
    }
    default:
        // Relations without a kind block still list their members.
        break;
    }
    add_members(xml, relation);
}

} // namespace

QByteArray xml_twin_escape(const QString& text)
{
    // Most texts need no change and skip the character loop. Tabs and line ends fail this test but
    // are kept by the loop below.
    const bool plain = std::all_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && u != u'&' && u != u'<' && u != u'>' && (u < 0xD800 || (u > 0xDFFF && u < 0xFFFE));
    });
    if (plain) {
        return text.toUtf8();
    }
    QString kept;
    kept.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is one character and is copied whole; half a pair has no UTF-8 form and
        // is dropped.
        if (c.isHighSurrogate()) {
            if (i + 1 < n && text.at(i + 1).isLowSurrogate()) {
                kept.append(c);
                kept.append(text.at(i + 1));
                ++i;
            }
            continue;
        }
        if (c.isLowSurrogate() || !allowed_in_xml(c.unicode())) {
            continue;
        }
        // Quotes stay as they are, since the class puts these texts between tags and not into
        // attributes.
        switch (c.unicode()) {
        case u'&':
            kept.append(QLatin1String("&amp;"));
            break;
        case u'<':
            kept.append(QLatin1String("&lt;"));
            break;
        case u'>':
            kept.append(QLatin1String("&gt;"));
            break;
        default:
            kept.append(c);
        }
    }
    return kept.toUtf8();
}

namespace {

// An item opens and closes with a line end, so one left without its closing line end still starts
// the next item on a new line.
constexpr char item_open[] = "\r\n<void method=\"add\"><string>";
constexpr char item_close[] = "</string></void>\r\n";
// sizeof counts the terminating zero, hence - 1; the - 3 below takes off the two line end bytes as
// well, and "+ 2" at the uses puts them back.
constexpr qsizetype item_open_size = sizeof(item_open) - 1;
// Without the line end: add_date() leaves it out.
constexpr qsizetype item_close_size = sizeof(item_close) - 3;

// Characters that pass into the twin as they are, one byte each.
bool plain_ascii(char16_t c)
{
    return c >= 0x20 && c < 0x80 && c != u'&' && c != u'<' && c != u'>';
}

} // namespace

ModelXmlTwin::ModelXmlTwin()
{
    trace(0, 0, "Constructor C_SaveModelxml");
}

ModelXmlTwin::~ModelXmlTwin()
{
    trace(0, 0, "Destructor C_SaveModelxml");
}

void ModelXmlTwin::grow(qsizetype more)
{
    // At least doubling keeps the number of reallocations low: with 4096 bytes, 4000 of them used
    // and 200 more wanted, the buffer becomes 8192. The data may move, so pointers into it must be
    // fetched after this call.
    buffer_.resize(std::max(used_ + more, std::max<qsizetype>(4096, 2 * buffer_.size())));
}

void ModelXmlTwin::put(const char* bytes, qsizetype size)
{
    // The buffer's size is the room available and used_ is the part that holds text. `bytes` must
    // not point into the buffer itself, because grow() may move it.
    if (buffer_.size() - used_ < size) {
        grow(size);
    }
    std::memcpy(buffer_.data() + used_, bytes, static_cast<size_t>(size));
    used_ += size;
}

void ModelXmlTwin::begin()
{
    // Starting over keeps the memory already allocated. The closing tag is not written here but by
    // take_text() or text().
    used_ = 0;
    put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    put(crlf);
    put("<java version=\"1.4.0\" class=\"java.beans.XMLDecoder\">");
    put(crlf);
    put("<string>Vantile Model</string>");
    put(crlf);
    // No line end here, because block_start() opens with one.
    put("<string>v0.8</string>");
}

void ModelXmlTwin::block_start()
{
    put("\r\n<object class=\"WModelXml\">\r\n");
}

void ModelXmlTwin::id(const QString& text)
{
    put("<void property=\"id\"><string>");
    put_text(text);
    put("</string></void>\r\n");
}

void ModelXmlTwin::list_start()
{
    put("<void property=\"attributes\"><object class=\"java.util.Vector\">\r\n");
}

void ModelXmlTwin::put_text(const QString& text)
{
    const qsizetype n = text.size();
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    // Plain ASCII is narrowed straight into the buffer without a temporary array; a single other
    // character sends the whole text through the escaping.
    if (!std::all_of(chars, chars + n, plain_ascii)) {
        const QByteArray escaped = xml_twin_escape(text);
        put(escaped.constData(), escaped.size());
        return;
    }
    if (buffer_.size() - used_ < n) {
        grow(n);
    }
    // Taken after grow(), which may have moved the buffer.
    char* out = buffer_.data() + used_;
    for (qsizetype i = 0; i < n; ++i) {
        out[i] = static_cast<char>(chars[i]);
    }
    used_ += n;
}

void ModelXmlTwin::item(const QString& text, bool line_end)
{
    put(item_open, item_open_size);
    put_text(text);
    put(item_close, line_end ? item_close_size + 2 : item_close_size);
}

void ModelXmlTwin::ascii_item(const char* text, qsizetype size)
{
    // Room for the whole item is checked once, then three copies follow. The text goes in
    // unescaped, so callers may pass only ASCII without markup characters.
    const qsizetype most = item_open_size + size + item_close_size + 2;
    if (buffer_.size() - used_ < most) {
        grow(most);
    }
    char* out = buffer_.data() + used_;
    std::memcpy(out, item_open, item_open_size);
    std::memcpy(out + item_open_size, text, static_cast<size_t>(size));
    std::memcpy(out + item_open_size + size, item_close, item_close_size + 2);
    used_ += most;
}

void ModelXmlTwin::add(const QString& text)
{
    item(text, true);
}

void ModelXmlTwin::add(int value)
{
    // The longest 32-bit value, -2147483648, takes 11 characters.
    char digits[16];
    const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), value);
    ascii_item(digits, error == std::errc() ? end - digits : 0);
}

void ModelXmlTwin::add_number(double value, int digits)
{
    // gcvt's text is digits, sign, point and exponent: nothing to escape.
    const std::string text = gcvt_number_text(value, digits);
    ascii_item(text.data(), static_cast<qsizetype>(text.size()));
}

void ModelXmlTwin::add_date(const QDate& date)
{
    // Day and month have no leading zeros: day 5 of month 3 starts "5 - 3 - ". This is the one
    // item written without its closing line end.
    item(QStringLiteral("%1 - %2 - %3").arg(date.day()).arg(date.month()).arg(date.year()), false);
}

void ModelXmlTwin::list_end()
{
    put("</object></void>\r\n");
}

void ModelXmlTwin::block_end()
{
    put("</object>\r\n");
}

void ModelXmlTwin::block(const QString& block_id, const QStringList& items)
{
    block_start();
    id(block_id);
    list_start();
    for (const QString& text : items) {
        add(text);
    }
    list_end();
    block_end();
}

QByteArrayView ModelXmlTwin::pending() const
{
    // A view, not a copy: it holds only until the buffer is next written to, grown or taken.
    return QByteArrayView(buffer_.constData(), used_);
}

qsizetype ModelXmlTwin::pending_bytes() const
{
    return used_;
}

void ModelXmlTwin::drop_pending()
{
    // Forgets the text but keeps the memory, so the next piece reuses it. Call it once the pending
    // bytes have been passed on.
    used_ = 0;
}

void ModelXmlTwin::reserve(qsizetype bytes)
{
    // Grows to exactly the room asked for, without the doubling of grow(), and never shrinks.
    if (buffer_.size() - used_ < bytes) {
        buffer_.resize(used_ + bytes);
    }
}

QByteArray ModelXmlTwin::take_text()
{
    // Closes the document and gives away the buffer without copying it. After drop_pending() this
    // is only the last piece, not the whole text. The object is left empty and needs begin()
    // before it is used again.
    put(crlf);
    put("</java>");
    buffer_.resize(used_);
    used_ = 0;
    return std::exchange(buffer_, QByteArray());
}

QByteArray ModelXmlTwin::text() const
{
    // Works on a copy, so the pending text stays open and more blocks can follow, unlike with
    // take_text().
    QByteArray whole(buffer_.constData(), used_);
    whole += crlf;
    whole += "</java>";
    return whole;
}

bool ModelXmlTwin::write(const QString& path)
{
    const bool written = write_model_xml_twin(path, text());
    // The text is dropped even when writing failed, so another try must compose it again.
    used_ = 0;
    return written;
}

namespace {

// Writes every block of one save into `xml`, calling `after_record` after
// each object and relation so that a streaming caller can pass the text on.
void compose(ModelXmlTwin& xml, const ModelRecords& records, const QDate& date, const QString& user_name,
    const QString& model_title, const std::function<void()>& after_record)
{
    // Of the records, only the objects and relations are written; the sheet record and the notepad
    // texts have no block here.
    xml.block_start();
    xml.id(QStringLiteral("Save Model"));
    xml.list_start();
    xml.add_date(date);
    xml.add(user_name);
    xml.add(model_title);
    xml.list_end();
    xml.block_end();

    // The count stands in a block of its own, ahead of the objects it counts.
    xml.block(QStringLiteral("OBJLIST"), {QString::number(records.objects.size())});
    for (const ObjectRecord& object : records.objects) {
        add_object(xml, object);
        // Called between complete records, so a piece passed on here ends with a closed block.
        // What follows the last call is left for the caller to send.
        after_record();
    }

    xml.block(QStringLiteral("RELATIONLIST"), {QString::number(records.relations.size())});
    for (const RelationRecord& relation : records.relations) {
        open_block(xml, QStringLiteral("RELATION"));
        xml.add(relation.file_id);
        xml.add(relation.name);
        xml.add(relation.x);
        xml.add(relation.y);
        close_block(xml);
        // A relation takes two blocks: its identity and place above, then the items of its kind
        // with its members.
        open_block(xml, QStringLiteral("AttrType"));
        add_relation_items(xml, relation);
        close_block(xml);
        after_record();
    }
}

// A large twin is passed to the file in pieces of about this size: a text
// of tens of megabytes would otherwise be fresh memory on every save.
constexpr qsizetype stream_chunk_bytes = 1 << 20;

// The twin is replaced only after every byte was written, so a failure leaves
// no half twin. `keep` is asked once the text is written: when it says no,
// the temporary file goes with the writer and the old twin stays.
bool save_twin(
    const QString& path, const std::function<Status(AtomicFileWriter&)>& write_text,
    const std::function<bool()>& keep = [] { return true; })
{
    AtomicFileWriter file;
    if (const Status opened = file.open(path); !opened) {
        trace(1, 0, "Failed to create XML twin %s: %s", qUtf8Printable(path), qUtf8Printable(opened.message()));
        // `keep` is not asked when the file could not even be opened.
        return false;
    }
    Status written = write_text(file);
    // Asked after a failed write too, so that a failure is logged only for a twin that was wanted.
    if (!keep()) {
        return false;
    }
    if (written)
        written = file.commit();
    if (!written) {
        trace(1, 0, "Failed to write XML twin %s: %s", qUtf8Printable(path), qUtf8Printable(written.message()));
        return false;
    }
    trace(0, 0, "Closed C_SaveModelxml");
    return true;
}

} // namespace

QByteArray build_model_xml_twin(
    const ModelRecords& records, const QDate& date, const QString& user_name, const QString& model_title)
{
    ModelXmlTwin xml;
    xml.begin();
    // Roughly what each record turns into, so that the buffer grows once.
    qsizetype estimate = 1024;
    for (const ObjectRecord& object : records.objects) {
        // An object with two sliders and no text counts 800 + 1400 = 2200 bytes. Too low a guess
        // does no harm, as the buffer still grows on demand.
        estimate += 800 + 700 * static_cast<qsizetype>(object.sliders.size()) + 2 * object.text.size();
    }
    estimate += 1000 * static_cast<qsizetype>(records.relations.size());
    xml.reserve(estimate);
    compose(xml, records, date, user_name, model_title, [] {});
    return xml.take_text();
}

namespace {

// The whole twin passed to `file` in pieces.
Status write_pieces(AtomicFileWriter& file, const ModelRecords& records, const QDate& date, const QString& user_name,
    const QString& model_title)
{
    ModelXmlTwin xml;
    xml.begin();
    // A piece is sent only after the record that takes it past the limit, so the extra half leaves
    // room for that record; a larger one makes the buffer grow.
    xml.reserve(stream_chunk_bytes + stream_chunk_bytes / 2);
    Status written;
    compose(xml, records, date, user_name, model_title, [&] {
        // After a failed write nothing more is sent, and the first error is kept for the return
        // value.
        if (written && xml.pending_bytes() >= stream_chunk_bytes) {
            written = file.write(xml.pending());
            xml.drop_pending();
        }
    });
    // Sends the rest with the closing tag; a twin smaller than one piece is written here in a
    // single call.
    return written ? file.write(xml.take_text()) : written;
}

} // namespace

bool write_model_xml_twin(const QString& path, const ModelRecords& records, const QDate& date, const QString& user_name,
    const QString& model_title)
{
    return save_twin(
        path, [&](AtomicFileWriter& file) { return write_pieces(file, records, date, user_name, model_title); });
}

BackgroundXmlTwin::BackgroundXmlTwin(
    QString path, const ModelRecords& records, QDate date, QString user_name, QString model_title)
    : path_(std::move(path))
    , records_(records)
    , date_(date)
    , user_name_(std::move(user_name))
    , model_title_(std::move(model_title))
{
    // The task holds `this`, so the object must stay where it is until the thread is joined.
    // Whatever write() returns or throws travels through written_ to finish().
    std::packaged_task<bool(std::future<bool>)> task([this](std::future<bool> keep) { return write(std::move(keep)); });
    written_ = task.get_future();
    try {
        // Started last, once the fields that write() reads are set.
        thread_ = std::thread(std::move(task), keep_.get_future());
    } catch (const std::system_error&) {
        // No thread to be had: finish() writes the twin itself.
        written_ = {};
    }
}

BackgroundXmlTwin::~BackgroundXmlTwin()
{
    // A twin that failed on its thread (out of memory) is dropped all the
    // same: a destructor must not pass its failure on.
    try {
        // Does nothing after an earlier finish(). Otherwise it releases the waiting thread and
        // joins it, because destroying a std::thread that is still joinable ends the program.
        finish(false);
    } catch (...) {
        trace(1, 0, "XML twin %s dropped after a failure", qUtf8Printable(path_));
    }
}

bool BackgroundXmlTwin::finish(bool keep)
{
    // The answer can be given once; a later call returns false whatever the first one returned.
    if (finished_) {
        return false;
    }
    // Set before the work, so that if an exception leaves this method the destructor's call
    // returns at once.
    finished_ = true;
    if (!thread_.joinable()) {
        return keep && write_model_xml_twin(path_, records_, date_, user_name_, model_title_);
    }
    // The answer must come before join(): the thread blocks on it in save_twin(), and joining
    // first would wait forever.
    keep_.set_value(keep);
    thread_.join();
    // Rethrows on the caller's thread an exception that ended the task.
    return written_.get();
}

bool BackgroundXmlTwin::write(std::future<bool> keep) const
{
    // Runs on the background thread, where keep.get() blocks until finish() has answered; until
    // then the old twin is untouched.
    return save_twin(
        path_,
        [this](AtomicFileWriter& file) {
            // Flushed to disk while the model file is still being written.
            Status written = write_pieces(file, records_, date_, user_name_, model_title_);
            return written ? file.sync() : written;
        },
        // Dropped with the writer unless the model file was written.
        [&keep] { return keep.get(); });
}

bool write_model_xml_twin(const QString& path, const QByteArray& text)
{
    // For text that is already complete; without a `keep` function it replaces the twin as soon as
    // the write succeeds.
    return save_twin(path, [&](AtomicFileWriter& file) { return file.write(text); });
}

} // namespace tessary
