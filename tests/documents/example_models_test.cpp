// The example models we ship, as a pupil of a new school gets them: every
// model opens without a message against the shipped libraries and the
// built plug-in, and each unit example runs and shows what its theme of
// study promises, the theme being there in all four languages.

#include "documents/model_file.h"
#include "documents/model_notepad.h"
#include "documents/theme_file.h"
#include "library/entity_library_reader.h"
#include "library/palettes.h"
#include "platform/notifier.h"
#include "run/run_rows.h"
#include "run/sheet_model.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "test_paths.h"

namespace tessary {
namespace {

// Opens the shipped models with open_model and runs ten of them to check the column that each
// one's theme is about. The suite shares one Palettes, while every open gets its own sheet,
// notepad and document, so no model sees what another left behind. One test asks only that each
// model opens silently and is not empty; the other also reads the .prb theme stored beside the
// model.
const QString examples = QStringLiteral(TESSARY_SOURCE_DIR "/examples");

class ExampleModels : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        data = new QTemporaryDir;
        // The libraries must be in the temporary folder before the palettes are loaded from it.
        install_shipped_libraries(QStringLiteral(TESSARY_SOURCE_DIR "/data/libraries"), data->path());
        palettes = new Palettes;
        palettes->load(QStringLiteral(TESSARY_PROGRAM_DIR "/objects"), data->path());
    }
    static void TearDownTestSuite()
    {
        // Palettes go first, since deleting the QTemporaryDir removes the folder they were loaded
        // from.
        delete palettes;
        delete data;
    }

    // Member order matters: sheet is constructed from notifier, so notifier stands above it, and
    // document, which points to notepad, is destroyed before it.
    struct Opened {
        RecordingNotifier notifier;
        SheetModel sheet{notifier};
        ModelNotepad notepad;
        ModelDocument document;
        ModelOpenResult result;
    };
    static std::unique_ptr<Opened> open(const QString& path)
    {
        // Held on the heap because document points into the same object; a copy or move would
        // leave that pointer aimed at the old notepad.
        auto opened = std::make_unique<Opened>();
        opened->document.notepad = &opened->notepad;
        opened->result = open_model(path, opened->sheet, *palettes, opened->document);
        return opened;
    }

    static inline QTemporaryDir* data = nullptr;
    // Null outside the suite's set-up and tear-down, and open dereferences it, so open can be
    // called only from this suite's tests.
    static inline Palettes* palettes = nullptr;
};

TEST_F(ExampleModels, EveryShippedModelOpensWithoutAMessage)
{
    // Walks the subfolders, so a model added later is tested without being listed here.
    QDirIterator it(examples, {QStringLiteral("*.mdl")}, QDir::Files, QDirIterator::Subdirectories);
    int models = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        const auto opened = open(path);
        EXPECT_TRUE(opened->result.ok) << opened->result.error.toStdString();
        EXPECT_TRUE(opened->notifier.messages.empty());
        EXPECT_GT(opened->sheet.objects().count(), 0);
        ++models;
    }
    // If the folder were wrong or empty, the loop would check nothing and the test would still
    // pass; this count prevents that.
    EXPECT_GE(models, 10);
}

TEST_F(ExampleModels, UnitExamplesRunAsTheirThemesSay)
{
    struct Case {
        const char* model; // below examples/, without ".mdl"
        const char* effect; // header of the column the theme is about
        const char* english_title;
        double maximum; // of the effect: beyond it the sheet shows the picture inverted
    };
    const Case cases[] = {
        {"heat/burner", "Thermometer:Temperature", "The burner heats the water", 100},
        {"heat/sunny_house", "House:Inside temperature", "The sun warms the house", 35},
        {"electricity/battery_and_bulb", "Bulb:Power", "The battery lights the bulb", 100},
        {"electricity/current_and_motor", "Motor:Speed", "The current turns the motor", 3000},
        {"plants/light_and_growth", "Plant:Height", "Light and plant growth", 100},
        {"plants/watering_the_flower", "Flower:Health", "Watering the flower", 100},
        {"animals/grass_and_rabbits", "Rabbits:Population", "Grass feeds the rabbits", 1000},
        {"climate/clouds_and_rain", "Rain:Rainfall", "From cloud to rain", 50},
        {"body/heart_and_breathing", "Lungs:Breathing rate", "The heart and breathing", 60},
        {"economy/saving_money", "Savings:Balance", "Saving money", 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const QString base = examples + QLatin1Char('/') + QString::fromLatin1(c.model);
        const auto opened = open(base + QStringLiteral(".mdl"));
        ASSERT_TRUE(opened->result.ok) << opened->result.error.toStdString();
        const std::vector<RunColumn> columns = run_columns(opened->sheet);
        // Starts one past the last column to mean "not found": with 4 columns and no match it
        // stays 4, and the assertion below stops the test before row.values is indexed with it.
        std::size_t effect = columns.size();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].header == QLatin1String(c.effect))
                effect = i;
        }
        ASSERT_LT(effect, columns.size()) << "no column " << c.effect;
        std::vector<double> values;
        const RunRowsOutcome outcome
            = run_rows(opened->sheet, columns, 50, [&](const RunRow& row) { values.push_back(row.values[effect]); });
        ASSERT_TRUE(outcome.started);
        EXPECT_FALSE(outcome.loop);
        // front and back need a value to exist, and a rise needs two to compare.
        ASSERT_GE(values.size(), 2u);
        // The theme promises a rise: it never falls and ends higher.
        for (std::size_t i = 1; i < values.size(); ++i)
            EXPECT_GE(values[i], values[i - 1]) << "step " << i;
        // A flat run such as 5, 5, 5 passes the loop above, so the rise is checked separately.
        // When no step falls, the last value is also the greatest, and comparing it alone with the
        // maximum covers the whole run.
        EXPECT_GT(values.back(), values.front());
        EXPECT_LE(values.back(), c.maximum) << "the run leaves the range of " << c.effect;

        const Expected<ThemeContent> theme = read_theme_file(base + QStringLiteral(".prb"));
        ASSERT_TRUE(theme) << "no theme of study";
        // Runs are joined without a separator, so a title split by a change of format, such as
        // "Saving " and "money", is still found.
        QString text;
        for (const RichParagraph& paragraph : theme->document.paragraphs)
            for (const RichRun& run : paragraph.runs)
                text += run.text;
        EXPECT_TRUE(text.contains(QLatin1String(c.english_title)));
        // One heading per language shows that its part is there. The Greek one lies outside
        // Latin-1, hence fromUtf8 here, while the plain English title can use QLatin1String.
        for (const char* teacher :
            {"Σημείωση για τον εκπαιδευτικό", "Teacher's note", "Note pour l'enseignant", "Nota para o professor"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(teacher))) << teacher;
    }
}

} // namespace
} // namespace tessary
