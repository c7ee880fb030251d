// make_example_themes EXAMPLES_FOLDER
//
// Writes the theme of study beside each example model:
//   logic/teacher.prb   the problem of the logical example (two lamps in
//                       winter), in Greek and English, with a short chime
//                       as its sound.
// Without a speech synthesiser on the build machines the sound is a
// generated two-note chime, the same on every machine.

#include "documents/rich_text.h"
#include "documents/rtf_writer.h"
#include "documents/theme_file.h"
#include "documents/wave_sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

using namespace tessary;

// Builds one span of text with uniform formatting. The defaults give plain 10 pt Arial (20
// half-points) with no colour of its own, so callers name only what differs. The arguments are
// positional, so a larger size also needs weight and colour: the Greek title passes true, blue, 28
// and comes out at 14 pt.
RichRun run(
    const QString& text, bool bold = false, std::optional<RgbColour> colour = std::nullopt, int half_points = 20)
{
    RichRun r;
    r.text = text;
    r.bold = bold;
    r.colour = colour;
    r.half_points = half_points;
    r.family = QStringLiteral("Arial");
    return r;
}

// Takes the runs by value and moves them on. An empty list gives a paragraph without text, which
// lamps_in_winter() uses as spacing between its blocks.
RichParagraph paragraph(std::vector<RichRun> runs, Alignment alignment = Alignment::Left)
{
    RichParagraph p;
    p.alignment = alignment;
    p.runs = std::move(runs);
    return p;
}

// A sentence is cut into a new run wherever its weight or colour changes. The spaces between words
// sit inside the literals, as in "ΚΑΙ ", so keep them when editing or the words on both sides of a
// cut run together.
RichDoc lamps_in_winter()
{
    const RgbColour blue{0, 0, 255};
    const RgbColour red{255, 0, 0};
    RichDoc doc;
    doc.paragraphs = {
        paragraph({run(QStringLiteral("Οι λάμπες του χειμώνα"), true, blue, 28)}, Alignment::Centre),
        paragraph({run(QStringLiteral("Lamps in winter"), false, blue, 24)}, Alignment::Centre),
        paragraph({}),
        paragraph({run(QStringLiteral("Το χειμώνα, όταν ανάβει η πρώτη λάμπα, ανάβει και η δεύτερη. Φτιάξτε ένα "
                                      "λογικό μοντέλο με τον ")),
            run(QStringLiteral("Καιρό"), true), run(QStringLiteral(" και δύο "), false),
            run(QStringLiteral("Λάμπες"), true), run(QStringLiteral(" που να λέει ακριβώς αυτό."))}),
        paragraph({}),
        paragraph({run(QStringLiteral("In winter, when the first lamp is on, the second lamp is on as well. Build a "
                                      "logical model with the ")),
            run(QStringLiteral("Weather"), true), run(QStringLiteral(" and two ")), run(QStringLiteral("Lamps"), true),
            run(QStringLiteral(" that says exactly this."))}),
        paragraph({}),
        paragraph({run(QStringLiteral("ΑΝ "), true, red), run(QStringLiteral("είναι χειμώνας "), false),
            run(QStringLiteral("ΚΑΙ "), true, red), run(QStringLiteral("η πρώτη λάμπα είναι αναμμένη, ")),
            run(QStringLiteral("ΤΟΤΕ "), true, red), run(QStringLiteral("η δεύτερη λάμπα είναι αναμμένη."))}),
    };
    return doc;
}

// Joins the tones by appending the samples of the second to the first, so 660 is heard before 880.
// Everything but the samples comes from the first tone, so both must share one sample format; here
// both come from make_tone().
WaveSound chime()
{
    WaveSound first = make_tone(660, 220);
    const WaveSound second = make_tone(880, 320);
    first.samples += second.samples;
    return first;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: make_example_themes EXAMPLES_FOLDER\n";
        return 2;
    }
    // The path is fixed below the given folder: "examples" gives examples/logic/teacher.prb.
    // main() does not create the logic folder itself.
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("logic/teacher.prb"));
    // The status lives only inside this if, and its message explains the failure. A failed save
    // exits with 1, wrong usage with 2.
    if (const Status saved = save_theme_file(out, write_rtf(lamps_in_winter()), chime()); !saved) {
        err << "make_example_themes: " << out << ": " << saved.message() << '\n';
        return 1;
    }
    return 0;
}
