#include "documents/model_xml_twin.h"

#include "platform/atomic_file.h"
#include "platform/log.h"
#include "platform/number_format.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace tessary {

namespace {

constexpr char crlf[] = "\r\n";

// Probabilities are stored with fewer digits than other real values.
constexpr int value_digits = 10;
constexpr int probability_digits = 5;

bool allowed_in_xml(char16_t c)
{
    if (c < 0x20) {
        return c == u'\t' || c == u'\n' || c == u'\r';
    }
    return c != 0xFFFE && c != 0xFFFF;
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString number(double value, int digits = value_digits)
{
    return QString::fromStdString(gcvt_number_text(value, digits));
}

// "1" and the text, or "0": a text stored behind a flag.
void add_flagged(QStringList& items, const FlaggedText& text)
{
    items << flag(text.has_value());
    if (text) {
        items << *text;
    }
}

void add_members(QStringList& items, const RelationRecord& relation)
{
    items << QString::number(relation.members.size());
    if (relation.label) {
        items << *relation.label;
    }
    for (int reference : relation.members) {
        items << QString::number(reference);
    }
}

void add_object(ModelXmlTwin& xml, const ObjectRecord& object)
{
    xml.block(QStringLiteral("OBJECT"),
        {QString::number(object.id), object.library ? object.source : QStringLiteral("NOT MOF"),
            QString::number(object.x), QString::number(object.y)});
    xml.block(QStringLiteral("AttrList"), {QString::number(object.slider_count)});
    switch (object.kind) {
    case 5:
        xml.block(QStringLiteral("AttrType"), {QStringLiteral("TEXT"), object.text});
        return;
    case 3:
        xml.block(QStringLiteral("AttrType"), {QStringLiteral("OBJECT")});
        return;
    case 1:
        for (const SliderRecord& s : object.sliders) {
            xml.block(QStringLiteral("AttrType"),
                {QStringLiteral("INTEGER"), QString::number(s.save_id), QString::number(s.attribute_index),
                    QString::number(s.position), QString::number(s.locked), QString::number(s.member_role),
                    flag(s.show_values != 0), number(s.start), number(s.minimum), number(s.maximum), number(s.value)});
        }
        // The empty slider is the last one and has no record of its own.
        if (object.slider_count > static_cast<int>(object.sliders.size())) {
            xml.block(QStringLiteral("AttrType"), {QStringLiteral("INTEGER"), QStringLiteral("New Attribute")});
        }
        return;
    case 2:
        for (const SliderRecord& s : object.sliders) {
            QStringList items{QString::number(s.save_id), QString::number(s.attribute_index),
                QString::number(s.position), QString::number(s.locked), QString::number(s.member_role)};
            if (s.eventual) {
                items << QStringLiteral("EVENTUAL");
                for (double p : s.probabilities) {
                    items << number(p, probability_digits);
                }
            } else {
                items << QStringLiteral("DISCRETE");
            }
            xml.block(QStringLiteral("AttrType"), items);
        }
        return;
    default:
        return;
    }
}

QStringList relation_items(const RelationRecord& relation)
{
    QStringList items;
    switch (relation.kind) {
    case record_kind_semi_quantitative: {
        const SemiQuantitativeBlock block = relation.semi_quantitative.value_or(SemiQuantitativeBlock{});
        items << QStringLiteral("INTEGER") << QString::number(block.inverted) << flag(block.has_constant_slider != 0)
              << QString::number(block.constant);
        for (double scale : block.scale) {
            items << number(scale);
        }
        add_flagged(items, block.activation);
        add_flagged(items, block.deactivation);
        items << QString::number(block.result_linked);
        break;
    }
    case record_kind_link:
        items << QStringLiteral("OBJECT");
        break;
    case record_kind_user_function: {
        const UserFunctionBlock block = relation.user_function.value_or(UserFunctionBlock{});
        items << QStringLiteral("FxFUNCTION") << QString::number(block.inverted);
        add_flagged(items, block.formula);
        items << block.member0_name << block.member1_name;
        add_flagged(items, block.activation);
        add_flagged(items, block.deactivation);
        items << QString::number(block.further_names.size()) << block.further_names;
        break;
    }
    case record_kind_logical:
    case record_kind_logical_result: {
        const LogicalBlock block = relation.logical.value_or(LogicalBlock{});
        items << QStringLiteral("DISCRETE");
        if (block.result_linked != 0) {
            items << QStringLiteral("1") << QString::number(block.member_is_result.size());
            for (int is_result : block.member_is_result) {
                items << flag(is_result != 0);
            }
        } else {
            items << QStringLiteral("0");
        }
        break;
    }
    case record_kind_functional: {
        const FunctionalBlock block = relation.functional.value_or(FunctionalBlock{});
        // The misspelling is the twin's own and kept for its readers.
        items << QStringLiteral("QUANTATITVE") << QString::number(block.inverted)
              << QString::number(block.coefficient_count);
        for (int coefficient : block.coefficients) {
            items << QString::number(coefficient);
        }
        add_flagged(items, block.activation);
        break;
    }
    default:
        // Relations without a kind block still list their members.
        break;
    }
    add_members(items, relation);
    return items;
}

} // namespace

QByteArray xml_twin_escape(const QString& text)
{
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

ModelXmlTwin::ModelXmlTwin()
{
    trace(0, 0, "Constructor C_SaveModelxml");
}

ModelXmlTwin::~ModelXmlTwin()
{
    trace(0, 0, "Destructor C_SaveModelxml");
}

void ModelXmlTwin::begin()
{
    buffer_.clear();
    buffer_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    buffer_ += crlf;
    buffer_ += "<java version=\"1.4.0\" class=\"java.beans.XMLDecoder\">";
    buffer_ += crlf;
    buffer_ += "<string>Vantile Model</string>";
    buffer_ += crlf;
    buffer_ += "<string>v0.8</string>";
}

void ModelXmlTwin::block_start()
{
    buffer_ += crlf;
    buffer_ += "<object class=\"WModelXml\">";
    buffer_ += crlf;
}

void ModelXmlTwin::id(const QString& text)
{
    buffer_ += "<void property=\"id\"><string>";
    buffer_ += xml_twin_escape(text);
    buffer_ += "</string></void>";
    buffer_ += crlf;
}

void ModelXmlTwin::list_start()
{
    buffer_ += "<void property=\"attributes\"><object class=\"java.util.Vector\">";
    buffer_ += crlf;
}

void ModelXmlTwin::item(const QString& text, bool line_end)
{
    buffer_ += crlf;
    buffer_ += "<void method=\"add\"><string>";
    buffer_ += xml_twin_escape(text);
    buffer_ += "</string></void>";
    if (line_end) {
        buffer_ += crlf;
    }
}

void ModelXmlTwin::add(const QString& text)
{
    item(text, true);
}

void ModelXmlTwin::add(int value)
{
    item(QString::number(value), true);
}

void ModelXmlTwin::add_number(double value, int digits)
{
    item(number(value, digits), true);
}

void ModelXmlTwin::add_date(const QDate& date)
{
    item(QStringLiteral("%1 - %2 - %3").arg(date.day()).arg(date.month()).arg(date.year()), false);
}

void ModelXmlTwin::list_end()
{
    buffer_ += "</object></void>";
    buffer_ += crlf;
}

void ModelXmlTwin::block_end()
{
    buffer_ += "</object>";
    buffer_ += crlf;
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

const QByteArray& ModelXmlTwin::pending() const
{
    return buffer_;
}

qsizetype ModelXmlTwin::pending_bytes() const
{
    return buffer_.size();
}

void ModelXmlTwin::drop_pending()
{
    buffer_.resize(0);
}

void ModelXmlTwin::reserve(qsizetype bytes)
{
    buffer_.reserve(buffer_.size() + bytes);
}

QByteArray ModelXmlTwin::take_text()
{
    buffer_ += crlf;
    buffer_ += "</java>";
    return std::exchange(buffer_, QByteArray());
}

QByteArray ModelXmlTwin::text() const
{
    QByteArray whole = buffer_;
    whole += crlf;
    whole += "</java>";
    return whole;
}

bool ModelXmlTwin::write(const QString& path)
{
    const bool written = write_model_xml_twin(path, text());
    buffer_.clear();
    return written;
}

namespace {

// Writes every block of one save into `xml`, calling `after_record` after
// each object and relation so that a streaming caller can pass the text on.
void compose(ModelXmlTwin& xml, const ModelRecords& records, const QDate& date, const QString& user_name,
    const QString& model_title, const std::function<void()>& after_record)
{
    xml.block_start();
    xml.id(QStringLiteral("Save Model"));
    xml.list_start();
    xml.add_date(date);
    xml.add(user_name);
    xml.add(model_title);
    xml.list_end();
    xml.block_end();

    xml.block(QStringLiteral("OBJLIST"), {QString::number(records.objects.size())});
    for (const ObjectRecord& object : records.objects) {
        add_object(xml, object);
        after_record();
    }

    xml.block(QStringLiteral("RELATIONLIST"), {QString::number(records.relations.size())});
    for (const RelationRecord& relation : records.relations) {
        xml.block(QStringLiteral("RELATION"),
            {QString::number(relation.file_id), relation.name, QString::number(relation.x),
                QString::number(relation.y)});
        xml.block(QStringLiteral("AttrType"), relation_items(relation));
        after_record();
    }
}

// A large twin is passed to the file in pieces of about this size: a text
// of tens of megabytes would otherwise be fresh memory on every save.
constexpr qsizetype stream_chunk_bytes = 1 << 20;

// The twin is replaced only after every byte was written, so a failure leaves
// no half twin.
bool save_twin(const QString& path, const std::function<Status(AtomicFileWriter&)>& write_text)
{
    AtomicFileWriter file;
    if (const Status opened = file.open(path); !opened) {
        trace(1, 0, "Failed to create XML twin %s: %s", qUtf8Printable(path), qUtf8Printable(opened.message()));
        return false;
    }
    Status written = write_text(file);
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
        estimate += 800 + 700 * static_cast<qsizetype>(object.sliders.size()) + 2 * object.text.size();
    }
    estimate += 1000 * static_cast<qsizetype>(records.relations.size());
    xml.reserve(estimate);
    compose(xml, records, date, user_name, model_title, [] {});
    return xml.take_text();
}

bool write_model_xml_twin(const QString& path, const ModelRecords& records, const QDate& date, const QString& user_name,
    const QString& model_title)
{
    return save_twin(path, [&](AtomicFileWriter& file) {
        ModelXmlTwin xml;
        xml.begin();
        xml.reserve(stream_chunk_bytes + stream_chunk_bytes / 2);
        Status written;
        compose(xml, records, date, user_name, model_title, [&] {
            if (written && xml.pending_bytes() >= stream_chunk_bytes) {
                written = file.write(xml.pending());
                xml.drop_pending();
            }
        });
        return written ? file.write(xml.take_text()) : written;
    });
}

bool write_model_xml_twin(const QString& path, const QByteArray& text)
{
    return save_twin(path, [&](AtomicFileWriter& file) { return file.write(text); });
}

} // namespace tessary
