/*
 * Records user actions in two forms side by side, a tab-separated text and an XML document, and
 * saves and reloads both next to a model. record() and add_line() build each event through
 * begin_event(), add_elapsed() and add_text(), which append to text_ and xml_ together. The XML is
 * held without its closing tags: event_open_ and items_ tell closing_of_open_event() what is still
 * open, so they must change in step with xml_. Saving completes a copy of the XML, and loading
 * takes the end tag off again so that new events can follow.
 */
#include "documents/history_writer.h"

#include "documents/his_file.h"
#include "platform/atomic_file.h"
#include "platform/language.h"
#include "platform/log.h"
#include "platform/text_codec.h"

#include <QFileInfo>
#include <QXmlStreamReader>

namespace tessary {

namespace {

const QString crlf = QStringLiteral("\r\n");

QString xml_header()
{
    // The java element stays open and the text ends without a line break; whatever is appended
    // next brings its own.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                          "<java version=\"1.4.0\" class=\"java.beans.XMLDecoder\">\r\n"
                          "<string>Vantile History</string>\r\n"
                          "<string>v0.8</string>");
}

const QString end_of_document = QStringLiteral("</java>");

// The closing of an event with two or more items as the companion file has
// always ended: files whose last event had items stay byte for byte the same.
const QString closing_at_end_with_vector = QStringLiteral("</object></void></object>\r\n");

QString string_element(const QString& content)
{
    return QStringLiteral("<string>") + escape_history_xml(content) + QStringLiteral("</string>");
}

QString void_property(const QString& property, const QString& content)
{
    return QStringLiteral("<void property=\"") + property + QStringLiteral("\">\r\n") + string_element(content)
        + QStringLiteral("\r\n</void>\r\n");
}

// A model named "MA" would have a text companion "MA.txt": the reference rule
// file of its subject folder, which must not be overwritten by a history.
bool is_reference_rule_base(const QString& base)
{
    // The last part of the path decides: "folder/MA" matches, "folder/MA2" does not.
    return QFileInfo(base).fileName() == QLatin1String("MA");
}

// XML 1.0 has no place for the other characters, not even as numeric references.
// escape_history_xml() drops them, since a single one would make the whole document ill-formed.
bool is_xml_character(char32_t c)
{
    if (c < 0x20)
        return c == u'\t' || c == u'\r' || c == u'\n';
    if (c >= 0xd800 && c <= 0xdfff)
        return false;
    return c != 0xfffe && c != 0xffff && c <= 0x10ffff;
}

// Only the vocabulary the writer itself produces: a history document is never
// a general java.beans archive, whatever a model folder holds.
bool allowed_element(const QXmlStreamReader& reader)
{
    const QXmlStreamAttributes attributes = reader.attributes();
    const auto name = reader.name();
    if (name == u"java")
        return true;
    if (name == u"string")
        return attributes.isEmpty();
    if (name == u"object") {
        const auto cls = attributes.value(QLatin1String("class"));
        return attributes.size() == 1 && (cls == u"HistoryEvent" || cls == u"java.util.Vector");
    }
    if (name == u"void") {
        // The single attribute is either `property` with one of the four names or `method` with
        // the value "add". An absent attribute reads as empty and matches none of them.
        if (attributes.size() != 1)
            return false;
        const auto property = attributes.value(QLatin1String("property"));
        return property == u"time1" || property == u"time2" || property == u"id" || property == u"attributes"
            || attributes.value(QLatin1String("method")) == u"add";
    }
    return false;
}

// True when `document` is well-formed, has the root `java` and uses only
// the history's own elements.
bool is_history_document(const QString& document)
{
    QXmlStreamReader reader(document);
    bool seen_root = false;
    // A syntax error also makes atEnd() true, so the loop stops there and hasError() at the end
    // tells the two cases apart.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (!seen_root && reader.name() != u"java")
                return false;
            seen_root = true;
            if (!allowed_element(reader))
                return false;
            break;
        case QXmlStreamReader::DTD:
        // The escapes &amp;, &lt; and &gt; arrive as character data, not as this token, so escaped
        // names pass.
        case QXmlStreamReader::EntityReference:
        case QXmlStreamReader::ProcessingInstruction:
            return false;
        default:
            break;
        }
    }
    return seen_root && !reader.hasError();
}

} // namespace

QString history_time_text(qint64 hours, int minutes, int seconds)
{
    // Hours other than 0 are not padded: 9, 5, 3 gives "9 : 05 : 03", while 0, 0, 7 gives "00 : 00
    // : 07".
    const QString hour_text = hours == 0 ? QStringLiteral("00") : QString::number(hours);
    return hour_text + QStringLiteral(" : ") + QStringLiteral("%1").arg(minutes, 2, 10, QChar(u'0'))
        + QStringLiteral(" : ") + QStringLiteral("%1").arg(seconds, 2, 10, QChar(u'0'));
}

// Tells the texts that become XML items from mere layout. Tabs and texts led by three spaces are
// layout, and a text of one or two characters is judged by its first, so CR LF is out and "A" is
// in.
bool is_history_item(const QString& s)
{
    const qsizetype n = s.size();
    if (n == 0 || s.at(0) == u'\t' || s.startsWith(QStringLiteral("   ")))
        return false;
    if (n <= 2) {
        const QChar first = s.at(0);
        return first != u' ' && first != u'\t' && first != u'\r' && first != u'\n';
    }
    return true;
}

QString escape_history_xml(const QString& s)
{
    QString out;
    out.reserve(s.size());
    // Going by code point keeps a character that takes two UTF-16 units whole; unit by unit, its
    // halves would be dropped as surrogates.
    for (const char32_t c : s.toUcs4()) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else if (is_xml_character(c))
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

QString HistoryWriter::language_text(const QString& section, const QString& key)
{
    return tessary::text(section, key);
}

std::optional<QString> history_xml_to_continue(const QString& loaded)
{
    // The file ends with the end tag of the document; new events must go
    // before it, so it is taken off and written again at the next save.
    QString body = loaded;
    // This clears the whitespace after the end tag. The line break before the tag must stay,
    // because closing_at_end_with_vector ends with one and is matched below.
    while (!body.isEmpty() && body.back().isSpace())
        body.chop(1);
    if (body.endsWith(end_of_document))
        body.chop(end_of_document.size());

    // Older files closed their last event as if it had two items or more,
    // which is ill-formed after an event with fewer; try the closings an event
    // with one item and a header without events need instead.
    QStringList candidates{body};
    if (body.endsWith(closing_at_end_with_vector)) {
        const QString stem = body.chopped(closing_at_end_with_vector.size());
        candidates << stem + QStringLiteral("</object>\r\n") << stem;
    }
    // The body as it stands comes first, so a well-formed file is continued unchanged. Each
    // candidate is tested with the end tag put back.
    for (const QString& candidate : candidates) {
        if (is_history_document(candidate + end_of_document))
            return candidate;
    }
    return std::nullopt;
}

HistoryWriter::HistoryWriter(const Clock& clock, TextLookup lookup)
    : clock_(clock)
    , lookup_(std::move(lookup))
{
}

const QDateTime& HistoryWriter::read_clock()
{
    // The reading stays in now_, so that add_elapsed() measures up to the same moment that
    // begin_event() wrote. The first reading after reset_clock() becomes the start, which gives
    // that event "00 : 00 : 00".
    now_ = clock_.now();
    if (++readings_ == 1)
        start_ = now_;
    return now_;
}

QString HistoryWriter::closing_of_open_event(bool at_end) const
{
    if (!event_open_)
        return {};
    // From the second item on, the Vector and its `attributes` property are open besides the event
    // itself; with fewer items there is just the event to close. The two longer forms differ in a
    // line break alone.
    if (items_ > 1)
        return at_end ? closing_at_end_with_vector : QStringLiteral("</object></void>\r\n</object>\r\n");
    return QStringLiteral("</object>\r\n");
}

void HistoryWriter::begin_event()
{
    if (!recording_)
        return;
    const QDateTime& now = read_clock();
    const QTime time = now.time();
    const QString clock_text = history_time_text(time.hour(), time.minute(), time.second());
    text_ += clock_text;
    if (xml_.isEmpty())
        xml_ = xml_header(); // events before any date header still need a document
    // items_ still counts the previous event here and decides its closing. Resetting it earlier
    // would leave that event's Vector open.
    xml_ += closing_of_open_event(false);
    items_ = 0;
    xml_ += QStringLiteral("\r\n\r\n\r\n<object class=\"HistoryEvent\">\r\n")
        + void_property(QStringLiteral("time1"), clock_text);
    event_open_ = true;
}

void HistoryWriter::add_elapsed()
{
    if (!recording_)
        return;
    // Whole date and time, so that a session running past midnight (or for
    // days) keeps counting up; a clock set back counts as no time.
    const qint64 seconds = readings_ == 0 ? 0 : std::max<qint64>(0, start_.secsTo(now_));
    // 5025 seconds give 1 hour, 1425 / 60 = 23 minutes and 5025 % 60 = 45 seconds: "1 : 23 : 45".
    elapsed_ = history_time_text(seconds / 3600, static_cast<int>(seconds % 3600 / 60), static_cast<int>(seconds % 60));
    // Appended directly, because add_text() would count the time as an item and make it the
    // event's `id`.
    text_ += elapsed_;
    if (event_open_)
        xml_ += void_property(QStringLiteral("time2"), elapsed_);
}

void HistoryWriter::add_text(const QString& s)
{
    if (!recording_ || s.isEmpty())
        return;
    text_ += s;
    // The text history has the string by now; the XML takes it just when it is an item of an open
    // event.
    if (!is_history_item(s) || !event_open_)
        return;
    // The first item becomes the `id`, the second opens the Vector, and it and later ones are
    // added there. An action with the parts "A" and "B" ends with items_ at 3 and two Vector
    // entries.
    ++items_;
    if (items_ == 1) {
        xml_ += void_property(QStringLiteral("id"), s);
        return;
    }
    if (items_ == 2)
        xml_ += QStringLiteral("<void property=\"attributes\">\r\n<object class=\"java.util.Vector\">\r\n");
    xml_ += QStringLiteral("<void method=\"add\">") + string_element(s) + QStringLiteral("\r\n</void>\r\n");
}

void HistoryWriter::start_new_model(const QString& user_name)
{
    // The old history goes even while recording is off; write_header() alone is skipped then.
    clear();
    reset_clock();
    write_header(user_name);
}

void HistoryWriter::write_header(const QString& user_name)
{
    if (!recording_)
        return;
    // Taken from the clock directly, since read_clock() would start the elapsed time at the header
    // instead of at the first event.
    const QDate date = clock_.now().date();
    const QString date_text = QString::number(date.day()) + QStringLiteral(" - ") + QString::number(date.month())
        + QStringLiteral(" - ") + QString::number(date.year());
    const QString date_key = lookup_(QStringLiteral("Tessary"), QStringLiteral("Date"));
    const QString user_key = lookup_(QStringLiteral("Tessary"), QStringLiteral("User Actions"));
    // The line breaks and the dash matter to the timeline reader, which looks for each header on a
    // line without tabs and for the user name after "-".
    text_ += crlf + crlf + crlf + date_key + date_text + crlf + user_key + QStringLiteral("-") + user_name + crlf;

    // Date strings sit between events, so the open event is closed first.
    xml_ += closing_of_open_event(false);
    event_open_ = false;
    items_ = 0;
    if (xml_.isEmpty())
        xml_ = xml_header();
    xml_ += crlf + crlf + string_element(date_key + date_text) + crlf + string_element(user_key + user_name) + crlf;
}

// Makes one text line of time, elapsed time, action and parts, split by tabs. Tabs and the line
// end are not items, so the XML gets the action and the parts alone. An empty part leaves two tabs
// in a row in the text and nothing in the XML.
void HistoryWriter::record(const QString& key, const QStringList& parts)
{
    const QString tab = QStringLiteral("\t");
    begin_event();
    add_text(tab);
    add_elapsed();
    add_text(tab);
    add_text(lookup_(QStringLiteral("History"), key));
    for (const QString& part : parts) {
        add_text(tab);
        add_text(part);
    }
    add_text(crlf);
}

// Takes the words as given, without a lookup; the first part that counts as an item becomes the
// event's `id`.
void HistoryWriter::add_line(const QString& line)
{
    if (!recording_) {
        return;
    }
    const QString tab = QStringLiteral("\t");
    begin_event();
    add_text(tab);
    add_elapsed();
    // Tab-separated parts become items of their own, as with record().
    for (const QString& part : line.split(tab)) {
        add_text(tab);
        add_text(part);
    }
    add_text(crlf);
}

// Leaves the clock as it is: elapsed times go on from the earlier start unless reset_clock() is
// called too.
void HistoryWriter::clear()
{
    text_.clear();
    xml_.clear();
    items_ = 0;
    event_open_ = false;
}

void HistoryWriter::reset_clock()
{
    readings_ = 0;
}

QByteArray HistoryWriter::text_bytes() const
{
    return encode_stored_text(text_);
}

QByteArray HistoryWriter::xml_document() const
{
    // An empty history still makes a well-formed file.
    const QString body = xml_.isEmpty() ? xml_header() + crlf : xml_ + closing_of_open_event(true);
    return (body + end_of_document).toUtf8();
}

// Tries each of the three files even when an earlier one fails, and returns the errors one per
// line, empty when there were none. The ".his" and ".txt" files get the same text bytes.
QString HistoryWriter::save_companions(const QString& base) const
{
    QStringList failures;
    const QByteArray text_file = text_bytes();

    const QString his_path = base + QStringLiteral(".his");
    if (const QString error = write_his_file(his_path, text_file); !error.isEmpty()) {
        trace(1, 0, "Failed to open CONTENTS Stream");
        failures << his_path + QStringLiteral(": ") + error;
    }

    trace(0, 0, "Create file Chistorytxt");
    trace(0, 0, "Write Chistorytxt");
    const QString xml_path = base + QStringLiteral("hisxml.xml");
    if (const Status written = write_file_atomically(xml_path, xml_document()); !written) {
        trace(1, 0, "Failed to write %s", qUtf8Printable(xml_path));
        failures << xml_path + QStringLiteral(": ") + written.message();
    }
    const QString txt_path = base + QStringLiteral(".txt");
    // The skipped file counts as a failure, so the caller learns that no text history was written;
    // the other two files are not affected.
    if (is_reference_rule_base(base)) {
        trace(1, 0, "Not written, the name of the reference rule file: %s", qUtf8Printable(txt_path));
        failures << txt_path + QStringLiteral(": the name of the subject's reference rule file");
    } else if (const Status written = write_file_atomically(txt_path, text_file); !written) {
        trace(1, 0, "Failed to write %s", qUtf8Printable(txt_path));
        failures << txt_path + QStringLiteral(": ") + written.message();
    }
    trace(0, 0, "Closed Chistorytxt");
    return failures.join(u'\n');
}

void HistoryWriter::load_companions(const QString& base)
{
    clear();
    const auto load = [](const QString& path) -> QByteArray {
        Expected<QByteArray> read = read_whole_file(path, max_companion_bytes);
        if (read)
            return std::move(read).value();
        // A missing file is passed over without a trace. Every failure returns empty bytes, which
        // the code below treats as no history.
        if (read.status().code() == ErrorCode::TooLarge)
            trace(1, 0, "History file too large, not loaded: %s", qUtf8Printable(path));
        else if (read.status().code() != ErrorCode::NotFound)
            trace(1, 0, "History file not readable: %s", qUtf8Printable(path));
        return {};
    };

    trace(0, 0, "Read ChistorytxtXML");
    const QString xml_path = base + QStringLiteral("hisxml.xml");
    const QByteArray xml_bytes = load(xml_path);
    if (!xml_bytes.isEmpty()) {
        // If this fails, xml_ stays empty from clear() and the next event or header begins a new
        // document, while the text history is still loaded. A body that is taken over has its
        // events closed, which fits event_open_ being false.
        if (std::optional<QString> body = history_xml_to_continue(QString::fromUtf8(xml_bytes)))
            xml_ = std::move(*body);
        else
            trace(1, 0, "History XML not usable, started afresh: %s", qUtf8Printable(xml_path));
    }

    trace(0, 0, "Read Chistorytxt");
    // Mirrors save_companions(): under that name the ".txt" holds rules, which must not be taken
    // for a history and continued.
    if (!is_reference_rule_base(base))
        text_ = decode_stored_text(load(base + QStringLiteral(".txt")));
    trace(0, 0, "Closed Chistorytxt");
}

} // namespace tessary
