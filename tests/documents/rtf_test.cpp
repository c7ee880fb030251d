// The RTF reader and writer over the rich-text model.

#include "documents/rtf_reader.h"
#include "documents/rtf_writer.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Feeds hand-made RTF and in-memory documents through read_rtf, write_rtf and the plain-text
// conversion, and compares the results with exact text, properties or bytes. The reader tests
// start from literal RTF, the writer test from sample_document(), and the round-trip tests join
// both directions. sample_document() is shared by the writer and round-trip tests, so changing a
// run, colour or paragraph there also changes the expected bytes and the paragraph and run indexes
// used further down.
RichRun run(const QString& text)
{
    RichRun r;
    r.text = text;
    return r;
}

RichDoc sample_document()
{
    // Each paragraph here covers a separate writer rule: alignment and colour, escaping and
    // characters outside the code page, an empty paragraph, and explicit black.
    RichDoc doc;
    RichParagraph title;
    title.alignment = Alignment::Centre;
    RichRun bold = run(QStringLiteral("Αθήνα"));
    bold.bold = true;
    bold.half_points = 24;
    bold.colour = RgbColour{255, 0, 0};
    title.runs.push_back(bold);
    doc.paragraphs.push_back(title);

    RichParagraph body;
    // These are the characters RTF gives a meaning of its own, so they must be escaped. The C++
    // literal holds one backslash, and further on a real tab character, which the writer turns
    // into \tab.
    body.runs.push_back(run(QStringLiteral("Plain {braces} \\ back\tslash ")));
    RichRun styled = run(QStringLiteral("italic underlined"));
    styled.italic = true;
    styled.underline = true;
    styled.colour = RgbColour{0, 190, 0};
    styled.family = QStringLiteral("Courier New");
    body.runs.push_back(styled);
    body.runs.push_back(run(QString::fromUtf16(u" ünïcode \U0001F600 œ") + QChar(0x2028) + QStringLiteral("next")));
    doc.paragraphs.push_back(body);

    doc.paragraphs.push_back(RichParagraph{}); // an empty line
    RichParagraph right;
    right.alignment = Alignment::Right;
    RichRun black = run(QStringLiteral("black, not automatic"));
    // Black set on purpose differs from no colour at all, so it needs a colour table entry of its
    // own instead of falling back to the automatic one.
    black.colour = RgbColour{0, 0, 0};
    right.runs.push_back(black);
    doc.paragraphs.push_back(right);
    return doc;
}

TEST(Rtf, ReadsRichEditGreekWithItsFontTableAndColours)
{
    // In code page 1253 the five escaped bytes spell Αθήνα. The font entry carries both "Arial"
    // and "Arial Greek", and the family must come out as plain Arial.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1253\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset161{\\*\\fname Arial;}"
                           "Arial Greek;}}{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\qc\\f0\\fs24\\cf1\\b "
                           "\\'c1\\'e8\\'de\\'ed\\'e1\\b0\\par}";
    const std::optional<RichDoc> doc = read_rtf(rtf);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->paragraphs.size(), 1u);
    const RichParagraph& paragraph = doc->paragraphs[0];
    EXPECT_EQ(paragraph.alignment, Alignment::Centre);
    // The \b0 between the last letter and \par has no text after it, so it must not leave an empty
    // second run.
    ASSERT_EQ(paragraph.runs.size(), 1u);
    const RichRun& r = paragraph.runs[0];
    EXPECT_EQ(r.text, QStringLiteral("Αθήνα"));
    EXPECT_TRUE(r.bold);
    EXPECT_EQ(r.half_points, 24);
    EXPECT_EQ(r.colour, (RgbColour{255, 0, 0}));
    EXPECT_EQ(r.family, QStringLiteral("Arial"));
}

TEST(Rtf, TextOfSmallDocuments)
{
    struct Case {
        const char* name;
        QByteArray rtf;
        QString text; // paragraphs joined by CR LF
    };
    const Case cases[] = {
        {"unicode with fallback", "{\\rtf1\\uc1\\u945?\\u-3856?x\\par}", QString::fromUtf16(u"α\uf0f0x\r\n")},
        {"fallback of two", "{\\rtf1\\uc2\\u946\\'e2\\'e2y\\par}", QStringLiteral("βy\r\n")},
        {"surrogate pair", "{\\rtf1\\uc1\\u-10179?\\u-8704?\\par}", QString::fromUtf16(u"\U0001F600\r\n")},
        {"escapes and symbols", "{\\rtf1 a\\\\b\\{c\\}d\\~e\\-f\\_g\\tab h\\line i\\par}",
            QString::fromUtf16(u"a\\b{c}d\u00a0ef\u2011g\th\u2028i\r\n")},
        {"skipped destinations",
            "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}{\\*\\generator Riched20;}"
            "{\\*\\unknown x}{\\pict\\pngblip 89504e47}A\\par}",
            QStringLiteral("A\r\n")},
        {"field result only", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt shown}}\\par}",
            QStringLiteral("shown\r\n")},
        {"object result only", "{\\rtf1{\\object\\objemb{\\*\\objdata 0102}{\\result seen}}\\par}",
            QStringLiteral("seen\r\n")},
        {"line breaks in the source are ignored", "{\\rtf1 a\r\nb\\\r\nc\\par}", QStringLiteral("ab\r\nc\r\n")},
        {"text after the document", "{\\rtf1 a\\par}\r\n\0junk{\\b x}", QStringLiteral("a\r\n")},
        {"unfinished document", "{\\rtf1 a\\par b", QStringLiteral("a\r\nb\r\n")},
        {"code page from ansicpg", "{\\rtf1\\ansi\\ansicpg1251 \\'c0\\par}", QString::fromUtf16(u"А\r\n")},
        {"code page from the font", "{\\rtf1{\\fonttbl{\\f1\\fcharset0 Times;}}\\f1 \\'e9\\par}",
            QString::fromUtf16(u"é\r\n")},
        {"raw high bytes", "{\\rtf1 \xc1\xe8\\par}", QStringLiteral("Αθ\r\n")},
        {"huge parameters", "{\\rtf1\\fs99999999999999 a\\cf-5 b\\u99999999?\\par}", QStringLiteral("ab\r\n")},
        {"paragraph without par at the end", "{\\rtf1 a\\par b}", QStringLiteral("a\r\nb\r\n")},
    };
    for (const Case& c : cases) {
        const std::optional<RichDoc> doc = read_rtf(c.rtf);
        ASSERT_TRUE(doc) << c.name;
        EXPECT_EQ(doc->to_plain_text(), c.text) << c.name;
    }
}

TEST(Rtf, RefusesWhatIsNotRtfOrNestsTooDeep)
{
    EXPECT_FALSE(read_rtf(""));
    EXPECT_FALSE(read_rtf("plain text"));
    // Counting the outer group this opens rtf_max_depth + 2 groups. Missing closing braces are not
    // the cause of the refusal, since an unfinished document is accepted in the test above.
    EXPECT_FALSE(read_rtf("{\\rtf1" + QByteArray(rtf_max_depth + 1, '{') + "x"));
    // Here the outer group brings the depth to rtf_max_depth - 1, which is accepted.
    EXPECT_TRUE(
        read_rtf("{\\rtf1" + QByteArray(rtf_max_depth - 2, '{') + "x" + QByteArray(rtf_max_depth - 2, '}') + "}"));
}

TEST(Rtf, WriterUsesRichEditFormAndOnlyChangedProperties)
{
    const QByteArray rtf = write_rtf(sample_document());
    // The entry before the first semicolon is the automatic colour, so real colours count from 1:
    // black 1, red 2, green 3. Black comes first although the document uses it last.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1253\\deff0\\deflang1032{\\fonttbl{\\f0\\fswiss\\fcharset161 "
                               "Arial;}{\\f1\\fnil\\fcharset161 Courier New;}}\r\n"
                               "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green190\\blue0;}"))
        << rtf.toStdString();
    // \cf2 is red in the table above. No \fs stands between \qc and \cf2, although the run sets 24
    // half-points.
    EXPECT_TRUE(rtf.contains("\\pard\\qc\\cf2\\b \\'c1\\'e8\\'de\\'ed\\'e1\\par\r\n")) << rtf.toStdString();
    // The space after \tab only ends the control word and is not part of the text.
    EXPECT_TRUE(rtf.contains("Plain \\{braces\\} \\\\ back\\tab slash ")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\u252?n\\u239?code \\u-10179?\\u-8704? \\u339?\\line next")) << rtf.toStdString();
    // The empty paragraph still gets its own \pard and \par, or the blank line would vanish on
    // reading.
    EXPECT_TRUE(rtf.contains("\\pard\\ql\\par\r\n\\pard\\qr")) << rtf.toStdString();
    EXPECT_TRUE(rtf.endsWith("\\par\r\n}\r\n"));
}

// Characters the code page lacks must not spoil the documents written or
// read after them.
TEST(Rtf, CodePagesKeepWorkingAfterCharactersTheyLack)
{
    // Failing and working conversions alternate in both directions, so state left behind by one
    // round would show up in the next.
    for (int round = 0; round < 3; ++round) {
        const RichDoc lacking = RichDoc::from_plain_text(QString::fromUtf16(u"ü œ 😀"));
        EXPECT_TRUE(write_rtf(lacking).contains("\\u252?")) << round;
        const RichDoc greek = RichDoc::from_plain_text(QStringLiteral("Αθήνα"));
        EXPECT_TRUE(write_rtf(greek).contains("\\'c1\\'e8\\'de\\'ed\\'e1")) << round;

        // Code page 1253 assigns no character to 0xAA and 0xFF. Only acceptance is checked here,
        // not the text they yield.
        EXPECT_TRUE(read_rtf("{\\rtf1\\ansicpg1253 \\'aa\\'ff\\par}"));
        const std::optional<RichDoc> read = read_rtf("{\\rtf1\\ansicpg1253 \\'c1\\'e8\\par}");
        ASSERT_TRUE(read);
        EXPECT_EQ(read->to_plain_text(), QStringLiteral("Αθ\r\n")) << round;
    }
}

TEST(Rtf, WriteReadWriteGivesTheSameBytes)
{
    const RichDoc documents[] = {
        sample_document(),
        RichDoc{},
        RichDoc::from_plain_text(QStringLiteral("\r\n\r\n\r\nDate:15 - 12 - 2024\r\nUser actions-maria\r\n"
                                                "9 : 05 : 03\t00 : 00 : 00\tPlay\r\n")),
    };
    for (const RichDoc& doc : documents) {
        const QByteArray first = write_rtf(doc);
        const std::optional<RichDoc> read = read_rtf(first);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->to_plain_text(), doc.to_plain_text());
        // The second write is compared with the first, so anything the reader loses or adds shows
        // as a byte difference.
        EXPECT_EQ(write_rtf(*read), first) << first.toStdString();
    }
    // Formatting survives, not just the text.
    const std::optional<RichDoc> read = read_rtf(write_rtf(sample_document()));
    // Equal bytes alone would not reveal a property the writer drops both times, so these checks
    // use the values set in sample_document().
    ASSERT_TRUE(read);
    const RichRun& styled = read->paragraphs[1].runs[1];
    EXPECT_TRUE(styled.italic && styled.underline);
    EXPECT_EQ(styled.family, QStringLiteral("Courier New"));
    EXPECT_EQ(styled.colour, (RgbColour{0, 190, 0}));
    EXPECT_EQ(read->paragraphs[3].alignment, Alignment::Right);
    EXPECT_EQ(read->paragraphs[3].runs[0].colour, (RgbColour{0, 0, 0}));
}

// Whatever a reader makes of odd input, writing it and reading it again must
// not change it any further.
TEST(Rtf, OddInputSettlesAfterOneRoundTrip)
{
    // These cover undeclared fonts, colour indexes that are negative or past the table, font names
    // with escapes in them, control bytes and half a surrogate pair. No particular reading is
    // demanded, only a stable one.
    const QByteArray inputs[] = {
        "{\\rtf1{\\fonttbl{\\f0\\fcharset161{\xff\xff\xff`name Arial;}Arial Greek;}}\\f0\\b \\'c1\x1c'e8\\par}",
        "{\\rtf1{\\fonttbl{\\f1 Foo Greek Greek ;}{\\f2 \\{x\\};}}\\f1 a\\f2 b\\par}",
        "{\\rtf1{\\fonttbl{\\f1 \\u945?lpha;}{\\f2 Tab\\tab;}}\\f1 a\\f2 b\\f9 c\\par}",
        "{\\rtf1{\\fonttbl{\\f1{\\*\\fname Odd Greek;}Odd Greek;}}\\f1 a\\par}",
        "{\\rtf1{\\colortbl;;\\red1;}\\cf1 a\\cf2 b\\cf3 c\\cf-1 d\\par}",
        "{\\rtf1 \x01\x7f\\u0?\\u-1?\\uc0\\u55357\\par}",
    };
    for (const QByteArray& input : inputs) {
        const std::optional<RichDoc> doc = read_rtf(input);
        ASSERT_TRUE(doc) << input.toStdString();
        const QByteArray first = write_rtf(*doc);
        const std::optional<RichDoc> again = read_rtf(first);
        ASSERT_TRUE(again);
        // The baseline is our own first output, because the input is not in the writer's form and
        // could never match byte for byte.
        EXPECT_EQ(write_rtf(*again), first) << input.toStdString();
    }
}

TEST(RichText, PlainTextLinesBecomeParagraphs)
{
    struct Case {
        QString text;
        std::size_t paragraphs;
        QString back;
    };
    // A line break ends a paragraph instead of opening another, so "a" and "a\r\n" both give one.
    // Three leading breaks and "x" give four. CR, LF and CR LF all count as one break, and writing
    // back uses CR LF after every paragraph.
    const Case cases[] = {
        {QString(), 0, QString()},
        {QStringLiteral("a"), 1, QStringLiteral("a\r\n")},
        {QStringLiteral("a\r\n"), 1, QStringLiteral("a\r\n")},
        {QStringLiteral("\r\n\r\n\r\nx\r\n"), 4, QStringLiteral("\r\n\r\n\r\nx\r\n")},
        {QStringLiteral("a\nb\rc"), 3, QStringLiteral("a\r\nb\r\nc\r\n")},
    };
    for (const Case& c : cases) {
        const RichDoc doc = RichDoc::from_plain_text(c.text);
        EXPECT_EQ(doc.paragraphs.size(), c.paragraphs) << c.text.toStdString();
        EXPECT_EQ(doc.to_plain_text(), c.back) << c.text.toStdString();
    }
}

} // namespace
} // namespace tessary
