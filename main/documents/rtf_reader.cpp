/*
 * Parses RTF bytes into the neutral rich-text document in one pass. The main loop splits the input
 * into groups, control words, escapes and plain bytes. Control words change the current state,
 * which an opening brace saves and a closing one restores; text is routed by the state's
 * destination into a run, a font name or a colour entry. Bytes outside ASCII wait until they can
 * be decoded together, and have to be flushed before the state changes, because text takes the
 * formatting in force when it is appended.
 */
#include "documents/rtf_reader.h"

#include <QStringDecoder>

#include <algorithm>
#include <cctype>

#include <map>

namespace tessary {

namespace {

// Where the text of the current group goes: into the document, nowhere, or into the font or colour
// table.
enum class Destination { Text, Skip, FontTable, FontAltName, ColourTable };

struct GroupState {
    Destination destination = Destination::Text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int half_points = 24;
    int font = 0;
    int colour = 0;
    int unicode_skip = 1;
};

struct Font {
    // Stays -1 until \fcharset is read; that matches no code page, so the document's own page
    // applies.
    int charset = -1;
    QString name;
    QString alt_name;
};

// An empty result means that the charset decides nothing and the caller uses the document's code
// page.
QByteArray code_page_for_charset(int charset)
{
    switch (charset) {
    case 0:
        return "windows-1252";
    case 161:
        return "windows-1253";
    case 162:
        return "windows-1254";
    case 186:
        return "windows-1257";
    case 204:
        return "windows-1251";
    case 238:
        return "windows-1250";
    default:
        return {};
    }
}

// Display names of rich-edit font tables carry the script ("Arial Greek").
QString without_script_suffix(QString name)
{
    static const char* const suffixes[] = {" Greek", " CE", " Cyr", " Baltic", " Tur"};
    // Repeats until a pass strips nothing, since suffixes can follow each other in any order:
    // "Arial Greek CE" loses " CE" in the first pass and " Greek" in the second.
    for (bool stripped = true; stripped;) {
        stripped = false;
        name = name.trimmed();
        for (const char* suffix : suffixes) {
            if (name.endsWith(QLatin1String(suffix))) {
                name.chop(static_cast<qsizetype>(qstrlen(suffix)));
                stripped = true;
            }
        }
    }
    return name;
}

// Groups whose content must not show up as document text. A field's instruction is listed but not
// its result, so the visible text of a field is kept.
bool is_skipped_destination(const QByteArray& word)
{
    static const char* const words[]
        = {"stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr", "footerf",
            "pict", "listtable", "fldinst", "objdata", "themedata", "latentstyles", "datastore", "xmlnstbl", "rsidtbl",
            "generator", "listoverridetable", "colorschememapping", "footnote", "bkmkstart", "bkmkend"};
    for (const char* w : words) {
        if (word == w)
            return true;
    }
    return false;
}

// Good for one read: it refers to the caller's bytes, which must outlive it, and read() moves the
// document out.
class Reader {
public:
    explicit Reader(const QByteArray& rtf)
        : rtf_(rtf)
    {
    }

    std::optional<RichDoc> read();

private:
    void control_word(const QByteArray& word, bool has_parameter, int parameter);
    void byte_text(char byte);
    void append(const QString& text);
    void flush_bytes();
    void end_paragraph();
    QByteArray current_code_page() const;
    // Opening a converter is costly; each code page is opened once per read.
    QStringDecoder& decoder_for(const QByteArray& code_page);

    const QByteArray& rtf_;
    // The states outside the groups now open, outermost first; empty again once the outermost
    // group has closed.
    std::vector<GroupState> stack_;
    GroupState state_;
    bool expect_destination_ = false; // after \*
    int pending_skip_ = 0; // \u fallback characters still to drop
    // Bytes not yet decoded. All of them belong to pending_code_page_; a byte of another page
    // flushes them first.
    QByteArray pending_bytes_;
    QByteArray pending_code_page_;
    int default_font_ = 0;
    // Used when the font's charset names no page; \ansicpg replaces it if that page can be opened.
    QByteArray ansi_code_page_ = "windows-1253";
    std::map<QByteArray, QStringDecoder> decoders_;
    std::map<int, Font> fonts_;
    int font_in_table_ = 0;
    // Indexed by \cf; an entry without a value stands for the automatic colour.
    std::vector<std::optional<RgbColour>> colours_;
    RgbColour colour_entry_;
    // Tells an empty entry from an explicit black, since both hold three zeros.
    bool colour_entry_set_ = false;
    Alignment alignment_ = Alignment::Left;
    RichDoc doc_;
    RichParagraph paragraph_;
};

QByteArray Reader::current_code_page() const
{
    const auto font = fonts_.find(state_.font);
    if (font != fonts_.end()) {
        QByteArray page = code_page_for_charset(font->second.charset);
        if (!page.isEmpty())
            return page;
    }
    return ansi_code_page_;
}

QStringDecoder& Reader::decoder_for(const QByteArray& code_page)
{
    // The reference handed out stays valid when more pages are added, because a map does not move
    // its entries.
    auto found = decoders_.find(code_page);
    if (found == decoders_.end())
        found = decoders_.emplace(code_page, QStringDecoder(code_page.constData())).first;
    return found->second;
}

// Call this before changing font, formatting or destination: the waiting bytes would otherwise
// take on the state of the text after them.
void Reader::flush_bytes()
{
    if (pending_bytes_.isEmpty())
        return;
    QStringDecoder& decoder = decoder_for(pending_code_page_);
    // A page that cannot be opened is read as Latin-1, so its bytes still give characters instead
    // of being lost.
    QString text = decoder.isValid() ? decoder.decode(pending_bytes_) : QString::fromLatin1(pending_bytes_);
    // Drops a character left half finished, so that it cannot spoil the next bytes decoded with
    // the same page.
    decoder.resetState();
    pending_bytes_.clear();
    append(text);
}

void Reader::byte_text(char byte)
{
    if (pending_skip_ > 0) {
        --pending_skip_;
        return;
    }
    const auto code = static_cast<unsigned char>(byte);
    // An ASCII byte goes straight through only when nothing waits. Otherwise it joins the waiting
    // bytes, which keeps the order and allows for a second byte in the ASCII range.
    if (code < 0x80 && pending_bytes_.isEmpty()) {
        append(QString(QChar(code)));
        return;
    }
    // Charset 2 has no code page; its bytes map into the private use area, 0xB7 becoming U+F0B7.
    const auto font = fonts_.find(state_.font);
    if (font != fonts_.end() && font->second.charset == 2 && state_.destination == Destination::Text) {
        flush_bytes();
        append(QString(QChar(static_cast<char16_t>(0xf000 + code)))); // symbol fonts
        return;
    }
    const QByteArray page = current_code_page();
    if (page != pending_code_page_)
        flush_bytes();
    pending_code_page_ = page;
    pending_bytes_ += byte;
}

void Reader::append(const QString& raw)
{
    // Control characters carry nothing in a document; tabs come as \tab.
    QString text;
    text.reserve(raw.size());
    for (const QChar c : raw) {
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            text += c;
        else if (c == u'\t')
            text += c;
    }
    switch (state_.destination) {
    case Destination::Skip:
        return;
    case Destination::FontTable:
    case Destination::FontAltName:
        // Names arrive in pieces, often one character at a time, so they are built up in the
        // entry. The semicolon ending an entry is not part of the name.
        for (const QChar c : text) {
            Font& font = fonts_[font_in_table_];
            QString& name = state_.destination == Destination::FontTable ? font.name : font.alt_name;
            if (c != u';')
                name += c;
        }
        return;
    case Destination::ColourTable:
        for (const QChar c : text) {
            // The semicolon completes an entry. "{\colortbl;\red255\green0\blue0;}" stores no
            // colour at index 0 and red at index 1, so \cf1 is red.
            if (c == u';') {
                colours_.push_back(colour_entry_set_ ? std::optional<RgbColour>(colour_entry_) : std::nullopt);
                colour_entry_ = {};
                colour_entry_set_ = false;
            }
        }
        return;
    case Destination::Text:
        break;
    }
    if (text.isEmpty())
        return;
    RichRun run;
    run.bold = state_.bold;
    run.italic = state_.italic;
    run.underline = state_.underline;
    run.half_points = state_.half_points;
    // \cf0 and numbers outside the table leave the run in the automatic colour.
    if (state_.colour > 0 && static_cast<std::size_t>(state_.colour) < colours_.size())
        run.colour = colours_[static_cast<std::size_t>(state_.colour)];
    // The name given by \fname wins over the listed one when there is one.
    if (const auto font = fonts_.find(state_.font); font != fonts_.end())
        run.family = font->second.alt_name.isEmpty() ? without_script_suffix(font->second.name)
                                                     : without_script_suffix(font->second.alt_name);
    // Without this join plain text would end up as one run per character, since ASCII bytes are
    // appended singly.
    if (!paragraph_.runs.empty() && paragraph_.runs.back().same_format(run)) {
        paragraph_.runs.back().text += text;
        return;
    }
    run.text = text;
    paragraph_.runs.push_back(std::move(run));
}

void Reader::end_paragraph()
{
    // The alignment in force at the end of the paragraph counts, and it holds for the following
    // ones until another word changes it.
    paragraph_.alignment = alignment_;
    doc_.paragraphs.push_back(std::move(paragraph_));
    // A moved-from paragraph has no guaranteed content, so it is set back to empty before the next
    // text arrives.
    paragraph_ = {};
}

void Reader::control_word(const QByteArray& word, bool has_parameter, int parameter)
{
    const bool destination_marked = expect_destination_;
    expect_destination_ = false;
    // Any other control word ends the fallback early, so that a fallback shorter than announced
    // does not swallow real text.
    if (word != "'" && word != "u")
        pending_skip_ = 0;
    // A switch without a number is on: \b and \b1 start bold, \b0 ends it.
    const bool on = !has_parameter || parameter != 0;

    if (word == "fonttbl") {
        state_.destination = Destination::FontTable;
    } else if (word == "colortbl") {
        state_.destination = Destination::ColourTable;
    } else if (word == "fname" && state_.destination == Destination::FontTable) {
        state_.destination = Destination::FontAltName;
    } else if (is_skipped_destination(word)) {
        state_.destination = Destination::Skip;
    } else if (destination_marked) {
        state_.destination = Destination::Skip; // unknown {\* ...} groups
    } else if (word == "u") {
        flush_bytes();
        // The number is a signed 16-bit value, so codes from 0x8000 up may come as negatives:
        // -3913 + 65536 = 61623, which is U+F0B7.
        const int code = parameter < 0 ? parameter + 65536 : parameter;
        if (code >= 0 && code <= 0xffff)
            append(QString(QChar(static_cast<char16_t>(code))));
        pending_skip_ = state_.unicode_skip;
    } else if (word == "uc") {
        state_.unicode_skip = std::clamp(parameter, 0, 10);
    } else if (state_.destination == Destination::FontTable || state_.destination == Destination::FontAltName) {
        if (word == "f")
            font_in_table_ = parameter;
        else if (word == "fcharset")
            fonts_[font_in_table_].charset = parameter;
    } else if (state_.destination == Destination::ColourTable) {
        const int value = std::clamp(parameter, 0, 255);
        if (word == "red")
            colour_entry_.red = value;
        else if (word == "green")
            colour_entry_.green = value;
        else if (word == "blue")
            colour_entry_.blue = value;
        else
            return;
        // Only \red, \green and \blue get here; other words return above and must not turn an
        // empty entry into black.
        colour_entry_set_ = true;
    } else if (word == "ansicpg" && has_parameter) {
        ansi_code_page_ = "windows-" + QByteArray::number(parameter);
        if (!decoder_for(ansi_code_page_).isValid())
            ansi_code_page_ = "windows-1253";
    } else if (word == "deff") {
        // Sets the current font too, because text may follow without any \f.
        default_font_ = parameter;
        state_.font = parameter;
    } else if (word == "plain") {
        // \plain resets character formatting only. Losing the destination here would let the rest
        // of a skipped group run into the document.
        const int skip = state_.unicode_skip;
        const Destination destination = state_.destination;
        state_ = GroupState{};
        state_.font = default_font_;
        state_.unicode_skip = skip;
        state_.destination = destination;
    } else if (word == "b") {
        state_.bold = on;
    } else if (word == "i") {
        state_.italic = on;
    } else if (word == "ul") {
        state_.underline = on;
    } else if (word == "ulnone") {
        state_.underline = false;
    } else if (word == "fs") {
        // A missing, zero or negative size means the default of 12 pt.
        state_.half_points = has_parameter && parameter > 0 ? std::min(parameter, 3276) : 24;
    } else if (word == "f") {
        state_.font = parameter;
    } else if (word == "cf") {
        state_.colour = parameter;
    } else if (word == "pard") {
        alignment_ = Alignment::Left;
    } else if (word == "ql") {
        alignment_ = Alignment::Left;
    } else if (word == "qr") {
        alignment_ = Alignment::Right;
    } else if (word == "qc") {
        alignment_ = Alignment::Centre;
    } else if (word == "qj") {
        alignment_ = Alignment::Justify;
    } else if (word == "par") {
        // A \par in a skipped group, such as a page header, must not break the document's
        // paragraph.
        if (state_.destination == Destination::Text)
            end_paragraph();
    } else if (word == "line") {
        // A line break within the paragraph, kept as the Unicode line separator instead of
        // starting a new paragraph.
        append(QString(QChar(0x2028)));
    } else if (word == "tab") {
        append(QStringLiteral("\t"));
    }
}

// Gives no document when the RTF signature is missing or groups nest too deeply. Input that stops
// early still yields what was read up to there.
std::optional<RichDoc> Reader::read()
{
    if (!rtf_.startsWith("{\\rtf"))
        return std::nullopt;
    const qsizetype size = rtf_.size();
    qsizetype i = 0;
    while (i < size) {
        const char c = rtf_.at(i);
        if (c == '{') {
            flush_bytes();
            pending_skip_ = 0;
            // Checked before the push, so exactly rtf_max_depth open groups are still accepted and
            // one more rejects the whole input.
            if (stack_.size() >= static_cast<std::size_t>(rtf_max_depth))
                return std::nullopt;
            stack_.push_back(state_);
            ++i;
        } else if (c == '}') {
            // Has to precede the restore below: the waiting bytes belong to the group being
            // closed, with its font and formatting.
            flush_bytes();
            pending_skip_ = 0;
            expect_destination_ = false;
            if (stack_.empty())
                break;
            const Destination closed = state_.destination;
            state_ = stack_.back();
            stack_.pop_back();
            if (closed == Destination::FontAltName && state_.destination == Destination::FontTable)
                state_.destination = Destination::FontTable;
            ++i;
            if (stack_.empty())
                break; // anything after the outermost group is not part of the document
        } else if (c == '\\') {
            ++i;
            if (i >= size)
                break;
            const char next = rtf_.at(i);
            if (std::isalpha(static_cast<unsigned char>(next))) {
                const qsizetype start = i;
                while (i < size && i - start < 32 && std::isalpha(static_cast<unsigned char>(rtf_.at(i))))
                    ++i;
                const QByteArray word = rtf_.mid(start, i - start);
                bool has_parameter = false;
                long long parameter = 0;
                bool negative = false;
                // A minus sign belongs to the word only if a digit follows; otherwise it is left
                // to be read as text.
                if (i < size && rtf_.at(i) == '-' && i + 1 < size
                    && std::isdigit(static_cast<unsigned char>(rtf_.at(i + 1)))) {
                    negative = true;
                    ++i;
                }
                const qsizetype digits_start = i;
                // Digits past the tenth are read but do not count: the value is clamped anyway.
                while (i < size && std::isdigit(static_cast<unsigned char>(rtf_.at(i)))) {
                    if (i - digits_start < 10)
                        parameter = parameter * 10 + (rtf_.at(i) - '0');
                    has_parameter = true;
                    ++i;
                }
                // One space ends the word and is swallowed; a second one is text, so "\b  x"
                // yields " x".
                if (i < size && rtf_.at(i) == ' ')
                    ++i;
                parameter = std::clamp(negative ? -parameter : parameter, -2147483647LL, 2147483647LL);
                if (word != "u")
                    flush_bytes();
                control_word(word, has_parameter, static_cast<int>(parameter));
            } else if (next == '\'') {
                expect_destination_ = false;
                if (i + 2 < size) {
                    bool ok = false;
                    // In windows-1253 \'e1 is the Greek alpha. Nothing is flushed here, so escapes
                    // in a row are decoded together.
                    const int value = rtf_.mid(i + 1, 2).toInt(&ok, 16);
                    if (ok)
                        byte_text(static_cast<char>(value));
                }
                // Passes the quote and both digits, even invalid ones. At the end of the input
                // this may step beyond it, which the loop condition catches.
                i += 3;
            } else {
                ++i;
                if (next == '*') {
                    // Leaves the mark standing for the control word that follows, which decides
                    // whether the group is known or skipped.
                    expect_destination_ = true;
                    continue;
                }
                expect_destination_ = false;
                pending_skip_ = 0;
                switch (next) {
                case '\\':
                case '{':
                case '}':
                    flush_bytes();
                    append(QString(QChar(next)));
                    break;
                case '~':
                    flush_bytes();
                    append(QString(QChar(0x00a0)));
                    break;
                case '_':
                    flush_bytes();
                    append(QString(QChar(0x2011)));
                    break;
                // A backslash before a line end acts as \par. With CR LF the CR ends the paragraph
                // and the LF is passed over as a bare line end.
                case '\r':
                case '\n':
                    flush_bytes();
                    if (state_.destination == Destination::Text)
                        end_paragraph();
                    break;
                default:
                    break; // \- and unknown symbols
                }
            }
        } else if (c == '\r' || c == '\n') {
            // Bare line ends only lay out the file. They leave the waiting bytes alone, so a
            // character may continue on the next line.
            ++i;
        } else {
            expect_destination_ = false;
            byte_text(c);
            ++i;
        }
    }
    flush_bytes();
    // Text after the last \par still forms a paragraph, while a closing \par does not add an empty
    // one.
    if (!paragraph_.runs.empty())
        end_paragraph();
    return std::move(doc_);
}

} // namespace

std::optional<RichDoc> read_rtf(const QByteArray& rtf)
{
    return Reader(rtf).read();
}

} // namespace tessary
