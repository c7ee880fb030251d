// The editor as a teacher uses it: mouse clicks and typing on the real
// widgets, the entity checked after each step, and the saved library read
// back by the main program's palettes.

#include "editor/app/attribute_dialogs.h"
#include "editor/app/combination_model.h"
#include "editor/app/editor_window.h"
#include "editor/app/entity_page.h"
#include "editor/app/library_dialogs.h"
#include "editor/app/states_page.h"
#include "library/palettes.h"
#include "model/object_list.h"
#include "model/slider.h"
#include "platform/notifier.h"
#include "prototype/prototype.h"
#include "run/sheet_model.h"
#include "scripted_questions.h"
#include "test_paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace formwright::testing {
namespace {

// Runs `step` on the next modal dialog of type T once it is shown.
template <typename T> void when_shown(std::function<void(T*)> step, int tries = 200)
{
    // Must be called before the action that opens the dialog, since a modal dialog holds its
    // caller until it closes. It looks every 10 ms, up to 201 times with the default, so for about
    // two seconds. Then it gives up silently; callers have to check the effect of the step.
    QTimer::singleShot(10, [step, tries] {
        // With no modal dialog, or one of another type in front, the cast gives null and the
        // search goes on. That lets a step be queued for a dialog that is still covered by
        // another.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            step(dialog);
            return;
        }
        if (tries > 0)
            when_shown<T>(step, tries - 1);
    });
}

void click(QWidget* widget)
{
    // A failed ASSERT leaves this helper alone; the calling test records the failure and carries
    // on.
    ASSERT_TRUE(widget);
    QTest::mouseClick(widget, Qt::LeftButton);
}

void type_into(QLineEdit* edit, const QString& text)
{
    // The old text is removed by a key press, as a user would do it, so the field ends up holding
    // just the new text, even where that is empty.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void click_cell(QTableWidget* grid, int row, int column)
{
    // Item views take mouse events on their viewport, and visualRect() is given in the viewport's
    // coordinates, so the click goes there and not to the grid itself.
    const QRect rect = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rect.center());
}

void click_picture(QListWidget* list, const QString& name)
{
    const auto found = list->findItems(name, Qt::MatchExactly);
    // Exactly one match is required, since the click below uses the first item found.
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    // Scrolling comes before the rectangle is taken: an item out of view has a position outside
    // the viewport, and the click would miss it.
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

QString make_picture(const QString& folder, const QString& name, QColor colour)
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(colour);
    const QString path = QDir(folder).filePath(name);
    // The format is given explicitly, so the content is PNG whatever the ending of the name.
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QDir().mkpath(pictures());
        QDir().mkpath(data());
        auto scripted = std::make_unique<ScriptedQuestions>();
        // The window takes ownership of the object on construction. This plain pointer stays for
        // queueing answers and reading what was asked, and is good only as long as that owner
        // keeps the object.
        questions = scripted.get();
        EditorPaths paths;
        paths.language_file = QStringLiteral(TESSARY_SOURCE_DIR "/data/lang/formwright/english2.txt");
        paths.config_file = dir.filePath(QStringLiteral("formwright.cfg"));
        // The libraries lie under data(), the folder the first test later gives to the palettes,
        // so both programs look at the same files.
        paths.libraries_root = data() + QStringLiteral("/ActiveLibraries");
        paths.work_dir = dir.filePath(QStringLiteral("work"));
        window = std::make_unique<EditorWindow>(paths, std::move(scripted));
        window->set_rebuild_interval(0);
        window->show();
        // Simulated clicks and keys need a window that is really on screen, so no test body starts
        // before it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QString pictures() const { return dir.filePath(QStringLiteral("pictures")); }
    QString data() const { return dir.filePath(QStringLiteral("data")); }
    // Valid only while the document holds an entity. Calling it again for each check looks at the
    // document's current entity, not at one remembered from before.
    const Entity& entity() const { return *window->document().entity(); }

    // Opens the dialog for the first attribute by keyboard, lets fill change its fields and
    // presses OK. The step is queued first because the Return key opens the modal dialog.
    void edit_attribute(const std::function<void(AttributeDialog*)>& fill)
    {
        when_shown<AttributeDialog>([fill](AttributeDialog* dialog) {
            fill(dialog);
            click(dialog->findChild<QPushButton*>(QStringLiteral("ok")));
        });
        QListWidget* list = window->entity_page()->attribute_list();
        list->setFocus();
        list->setCurrentRow(0);
        QTest::keyClick(list, Qt::Key_Return);
    }

    // Saves through the save dialog into `library`, creating it when asked.
    void save_into(const QString& library, bool create)
    {
        // Each step is queued before the click that opens its dialog. With create set, the order
        // is save dialog, library dialog, save dialog again; otherwise the save dialog alone.
        when_shown<SaveEntityDialog>([library, create](SaveEntityDialog* dialog) {
            if (create) {
                when_shown<CreateLibraryDialog>([library](CreateLibraryDialog* make) {
                    type_into(make->name_edit(), library);
                    click(make->findChild<QPushButton*>(QStringLiteral("ok")));
                    // Back in the save dialog once the library exists.
                    when_shown<SaveEntityDialog>([library](SaveEntityDialog* save) {
                        // The new library must already be chosen in the box when the save dialog
                        // is back in front; nothing here selects it.
                        EXPECT_EQ(save->library_box()->currentText(), library);
                        click(save->findChild<QPushButton*>(QStringLiteral("ok")));
                    });
                });
                // Blocks while the library dialog is open, which is why its step had to be queued
                // above.
                click(dialog->new_library_button());
                // OK in the save dialog is left to the innermost step, so going on from here would
                // press it twice.
                return;
            }
            // Takes a library that is already in the list, so with create false the caller must
            // have made it earlier.
            dialog->library_box()->setCurrentText(library);
            click(dialog->findChild<QPushButton*>(QStringLiteral("ok")));
        });
        // Comes last: the dialogs run inside this call, driven by the steps queued above.
        window->action(QStringLiteral("save"))->trigger();
    }

    // Declared first and so destroyed last: the folder and its files outlive the window that works
    // on them.
    QTemporaryDir dir;
    ScriptedQuestions* questions = nullptr;
    std::unique_ptr<EditorWindow> window;
};

TEST_F(EditorWindowTest, TeacherMakesALibraryThatTheMainProgramShows)
{
    const QString icon = make_picture(pictures(), QStringLiteral("sky.png"), Qt::cyan);
    make_picture(pictures(), QStringLiteral("sky_clear.png"), Qt::yellow);
    make_picture(pictures(), QStringLiteral("sky_cloudy.png"), Qt::gray);
    make_picture(pictures(), QStringLiteral("sky_rain.png"), Qt::blue);

    // A logical entity "Sky" with the values clear / cloudy / rain.
    window->action(QStringLiteral("new_logical"))->trigger();
    ASSERT_TRUE(window->document().has_entity());
    QTest::keyClicks(window->entity_page()->name_edit(), QStringLiteral("Sky"));
    EXPECT_EQ(entity().name, QStringLiteral("Sky"));
    // The answer must be queued before the click, since the click on the picture asks for a file.
    questions->files.push_back(icon);
    click(window->entity_page()->picture_label());
    // A PNG went in, but the entity refers to a picture with the ending .bmp. The later checks for
    // sky_cloudy.bmp and the others rest on the same change.
    EXPECT_TRUE(entity().picture_path.endsWith(QLatin1String("sky.bmp"))) << entity().picture_path.toStdString();

    edit_attribute([](AttributeDialog* dialog) {
        type_into(dialog->name_edit(), QStringLiteral("cover"));
        dialog->type_box()->setCurrentIndex(1); // discrete
    });
    ASSERT_EQ(entity().attributes[0].name, QStringLiteral("cover"));
    EXPECT_EQ(entity().attributes[0].type, DataType::Discrete);

    window->action(QStringLiteral("states_page"))->trigger();
    ASSERT_EQ(window->pages()->currentWidget(), window->states_page());
    QTableWidget* grid = window->states_page()->state_grid();
    // Adding works on the state that is clicked. From one state, the click in column 1 leads to
    // two and the click in column 2 to three.
    click_cell(grid, 0, 1);
    window->action(QStringLiteral("add_state"))->trigger();
    click_cell(grid, 0, 2);
    window->action(QStringLiteral("add_state"))->trigger();
    ASSERT_EQ(entity().attributes[0].states.size(), 3u);
    const QStringList values{QStringLiteral("clear"), QStringLiteral("cloudy"), QStringLiteral("rain")};
    // States count from 0 in the entity but start at column 1 in the grid, so state k is clicked
    // at k + 1: "rain" is state 2 in column 3.
    for (int k = 0; k < 3; ++k) {
        const QString value = values[k];
        when_shown<StateNameDialog>([value](StateNameDialog* dialog) {
            type_into(dialog->name_edit(), value);
            click(dialog->findChild<QPushButton*>(QStringLiteral("ok")));
        });
        click_cell(grid, 0, k + 1);
        window->action(QStringLiteral("edit_state"))->trigger();
        EXPECT_EQ(entity().attributes[0].states[std::size_t(k)].name, value);
    }

    // One picture per value: choose it in the list, click the state, assign.
    questions->folders.push_back(pictures());
    click(window->states_page()->findChild<QPushButton*>(QStringLiteral("folder")));
    QListWidget* list = window->states_page()->picture_list();
    // The three value pictures and sky.png itself, all made in the same folder at the start of the
    // test.
    ASSERT_EQ(list->count(), 4);
    // The order matters: choosing a picture turns assign mode on, the cell click then names the
    // target, and the button assigns and turns the mode off again.
    for (int k = 0; k < 3; ++k) {
        click_picture(list, QStringLiteral("sky_%1.png").arg(values[k]));
        ASSERT_TRUE(window->states_page()->assign_mode());
        click_cell(grid, 0, k + 1);
        click(window->states_page()->assign_button());
        EXPECT_FALSE(window->states_page()->assign_mode());
    }
    ASSERT_EQ(entity().entity_states.size(), 3u);
    // Fetched after the assignments, so the checks look at the combinations as they now stand. One
    // attribute with three states gives three of them, and at(1) is the second, "cloudy".
    const Combinations* combinations = window->states_page()->combination_model()->combinations();
    ASSERT_TRUE(combinations);
    ASSERT_EQ(combinations->total(), 3);
    EXPECT_TRUE(combinations->at(1)->picture_path.endsWith(QLatin1String("sky_cloudy.bmp")));

    // Undo takes the last picture away, redo brings it back.
    window->action(QStringLiteral("undo"))->trigger();
    // One undo takes back one whole assignment: three entity states become two, and redo makes
    // them three again.
    EXPECT_EQ(entity().entity_states.size(), 2u);
    window->action(QStringLiteral("redo"))->trigger();
    EXPECT_EQ(entity().entity_states.size(), 3u);

    save_into(QStringLiteral("Weather"), true);
    const QString sky_file = data() + QStringLiteral("/ActiveLibraries/Weather/Sky.mof");
    // On a failure the messages the editor showed are printed, which tell why it refused to save.
    ASSERT_TRUE(QFileInfo::exists(sky_file)) << questions->informed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(window->document().file_path(), sky_file);
    EXPECT_FALSE(window->document().is_modified());

    // A numeric entity "Thermometer" with two states; the open Sky is not saved again.
    questions->three_way.push_back(Answer::No);
    window->action(QStringLiteral("new_simple"))->trigger();
    ASSERT_EQ(entity().kind, EntityKind::Simple);
    QTest::keyClicks(window->entity_page()->name_edit(), QStringLiteral("Thermometer"));
    questions->files.push_back(make_picture(pictures(), QStringLiteral("thermometer.png"), Qt::red));
    click(window->entity_page()->picture_label());
    window->action(QStringLiteral("entity_page"))->trigger();
    edit_attribute([](AttributeDialog* dialog) {
        type_into(dialog->name_edit(), QStringLiteral("temperature"));
        type_into(dialog->minimum_edit(), QStringLiteral("-20"));
        type_into(dialog->maximum_edit(), QStringLiteral("49"));
        dialog->states_box()->setValue(2);
    });
    // The dialog was given two states over -20 to 49. The checks cover the outer ends, the start
    // of the first and the end of the second, not where the range is divided.
    ASSERT_EQ(entity().attributes[0].states.size(), 2u);
    EXPECT_EQ(entity().attributes[0].states[0].start, -20);
    EXPECT_EQ(entity().attributes[0].states[1].end, 49);
    save_into(QStringLiteral("Weather"), false);
    ASSERT_TRUE(QFileInfo::exists(data() + QStringLiteral("/ActiveLibraries/Weather/Thermometer.mof")))
        << questions->informed.join(QLatin1Char('\n')).toStdString();

    // The main program's palettes load both, and "Sky" shows the picture of its value.
    tessary::RecordingNotifier notifier;
    tessary::Palettes palettes;
    palettes.load(QStringLiteral(TESSARY_PROGRAM_DIR "/objects"), data());
    const tessary::ObjectList* weather = palettes.library_group(QStringLiteral("Weather"));
    ASSERT_TRUE(weather);
    QStringList names;
    tessary::Prototype* sky = nullptr;
    // Collects the names in the order the palette shows them and keeps the prototype of "Sky" for
    // the sheet below.
    for (int i = 0; i < weather->count(); ++i) {
        names << weather->get(i)->get_name();
        if (weather->get(i)->get_name() == QLatin1String("Sky"))
            sky = weather->get(i);
    }
    // The whole list is compared, so a missing, extra or differently ordered entry fails.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Sky"), QStringLiteral("Thermometer")}));
    ASSERT_TRUE(sky);
    tessary::SheetModel sheet(notifier);
    for (int k = 0; k < 3; ++k) {
        tessary::SheetObject& object = sheet.add_object(sky);
        tessary::Slider* slider = object.add_slider(0);
        ASSERT_TRUE(slider);
        // Slider positions count from 0 in the order of the values, so position 2 must give
        // sky_rain.bmp.
        slider->set_slider_pos(k, false);
        const QString picture = object.picture_for_states();
        EXPECT_TRUE(picture.endsWith(QStringLiteral("sky_%1.bmp").arg(values[k]))) << picture.toStdString();
        // Loading the picture shows that the path leads to a readable image, which the check of
        // its ending alone would not.
        const QImage shown(picture);
        ASSERT_FALSE(shown.isNull());
        // The object goes before the next round, so each value is tried on a fresh one; object and
        // slider must not be used after this.
        sheet.delete_object(&object);
    }
}

TEST_F(EditorWindowTest, SaveChecksRefuseWithoutPictureOrWithABadName)
{
    window->action(QStringLiteral("new_simple"))->trigger();
    // The hyphen makes the name a bad one, but the first save doesn't report it yet: the missing
    // picture is refused first.
    QTest::keyClicks(window->entity_page()->name_edit(), QStringLiteral("my-truck"));
    window->action(QStringLiteral("save"))->trigger();
    ASSERT_EQ(questions->informed.size(), 1);
    EXPECT_EQ(questions->informed[0], window->texts().text(100));
    questions->files.push_back(make_picture(pictures(), QStringLiteral("truck.png"), Qt::red));
    click(window->entity_page()->picture_label());
    window->action(QStringLiteral("save"))->trigger();
    // With a picture in place the second save gets as far as the name. The messages are compared
    // through the window's own text table, so their wording may change.
    ASSERT_EQ(questions->informed.size(), 2);
    EXPECT_EQ(questions->informed[1], window->texts().text(130));
    // An empty path shows that neither attempt tied the entity to a file.
    EXPECT_TRUE(window->document().file_path().isEmpty());

    // Cancel on the unsaved-changes question keeps the entity open.
    questions->three_way.push_back(Answer::Cancel);
    window->action(QStringLiteral("close"))->trigger();
    EXPECT_TRUE(window->document().has_entity());
}

TEST_F(EditorWindowTest, OpenedFilesComeBackThroughTheRecentFilesMenu)
{
    // The window's own store, so the new library is known to the save dialog used below.
    LibraryStore& store = window->library_store();
    ASSERT_EQ(store.create_library(QStringLiteral("cars")), 0);
    const QString folder = data() + QStringLiteral("/ActiveLibraries/cars/");
    for (const QString& name : {QStringLiteral("Truck"), QStringLiteral("Bus")}) {
        window->action(QStringLiteral("new_plain"))->trigger();
        QTest::keyClicks(window->entity_page()->name_edit(), name);
        questions->files.push_back(make_picture(pictures(), name + QStringLiteral(".png"), Qt::red));
        click(window->entity_page()->picture_label());
        save_into(QStringLiteral("cars"), false);
        questions->three_way.push_back(Answer::No);
    }
    ASSERT_TRUE(window->open_file(folder + QStringLiteral("Truck.mof")));
    QAction* first = window->findChild<QAction*>(QStringLiteral("recent_1"));
    QAction* second = window->findChild<QAction*>(QStringLiteral("recent_2"));
    ASSERT_TRUE(first && second);
    // Truck was saved first and Bus after it, so opening Truck brings it back to the front. Bus
    // was saved but not opened until now, so saving puts a file on the list too.
    EXPECT_EQ(first->text(), QStringLiteral("1: Truck.mof"));
    EXPECT_EQ(second->text(), QStringLiteral("2: Bus.mof"));

    questions->three_way.push_back(Answer::No);
    second->trigger();
    EXPECT_EQ(entity().name, QStringLiteral("Bus"));
    EXPECT_EQ(window->document().library_name(), QStringLiteral("cars"));
    EXPECT_TRUE(window->windowTitle().contains(folder + QStringLiteral("Bus.mof")));

    // A damaged file is refused and the open entity stays.
    QFile damaged(folder + QStringLiteral("Broken.mof"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("broken");
    // Closed before the attempt, so the damaged bytes are on disk when the window reads the file.
    damaged.close();
    EXPECT_FALSE(window->open_file(damaged.fileName()));
    EXPECT_EQ(entity().name, QStringLiteral("Bus"));
}

TEST_F(EditorWindowTest, ClosingTheWindowAsksAboutTheOpenEntity)
{
    window->action(QStringLiteral("new_simple"))->trigger();
    QTest::keyClicks(window->entity_page()->name_edit(), QStringLiteral("Kettle"));
    questions->three_way.push_back(Answer::Cancel);
    // A refused close returns false and leaves the window visible, which is what Cancel has to
    // achieve.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(questions->asked.last().contains(QStringLiteral("Kettle")));
    // Undo takes the typed name back in one step.
    window->action(QStringLiteral("undo"))->trigger();
    // Six keys were typed for "Kettle", and one undo removes them all, not just the last letter.
    EXPECT_TRUE(entity().name.isEmpty());
    questions->three_way.push_back(Answer::No);
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->document().has_entity());
}

TEST_F(EditorWindowTest, AttributeDialogRefusesAndKeepsTheEntity)
{
    window->action(QStringLiteral("new_simple"))->trigger();
    // A copy and not a reference: a reference would change along with the entity and the
    // comparisons at the end would always hold.
    const Entity before = entity();
    edit_attribute([this](AttributeDialog* dialog) {
        // A maximum of 3 with five states is the combination the dialog has to turn down.
        type_into(dialog->maximum_edit(), QStringLiteral("3"));
        dialog->states_box()->setValue(5);
        click(dialog->findChild<QPushButton*>(QStringLiteral("ok")));
        // Still open after the refusal: cancel it.
        EXPECT_EQ(questions->informed.value(0), window->texts().text(134));
        dialog->reject();
    });
    // Neither the number of states nor the maximum may have moved, so the refused values didn't
    // reach the entity in part.
    EXPECT_EQ(entity().attributes[0].states.size(), before.attributes[0].states.size());
    EXPECT_EQ(entity().attributes[0].maximum, before.attributes[0].maximum);
}

TEST_F(EditorWindowTest, PicturesDroppedOnTheCombinationGridFillTheRestOfTheRow)
{
    window->action(QStringLiteral("new_simple"))->trigger();
    edit_attribute([](AttributeDialog* dialog) { dialog->states_box()->setValue(3); });
    ASSERT_EQ(entity().attributes[0].states.size(), 3u);
    // Rebuilds the grid for the three new states right away, so the cells exist before an index to
    // one of them is taken.
    window->rebuild_combinations();
    QList<QUrl> urls;
    for (const char* name : {"a.png", "b.png", "c.png"})
        urls << QUrl::fromLocalFile(make_picture(pictures(), QString::fromLatin1(name), Qt::green));
    // From the desktop: three pictures on the last-but-one cell; the row ends after two.
    QMimeData data;
    data.setUrls(urls);
    CombinationModel* model = window->states_page()->combination_model();
    // Row and column -1 together with a parent index is how Qt describes a drop directly on a
    // cell. Column 2 is the second of three combinations, since combination k is at column k + 1.
    ASSERT_TRUE(model->canDropMimeData(&data, Qt::CopyAction, -1, -1, model->index(0, 2)));
    model->dropMimeData(&data, Qt::CopyAction, -1, -1, model->index(0, 2));
    // Three files meet two cells, columns 2 and 3: a.png and b.png are assigned and c.png finds no
    // place.
    ASSERT_EQ(entity().entity_states.size(), 2u);
    EXPECT_TRUE(entity().entity_states[0].picture_path.endsWith(QLatin1String("a.bmp")));
    const Combinations* combinations = model->combinations();
    ASSERT_TRUE(combinations);
    // The cell before the drop stays empty; filling starts at the target and goes right, without
    // wrapping round to the start of the row.
    EXPECT_FALSE(combinations->at(0)->assigned);
    EXPECT_TRUE(combinations->at(1)->picture_path.endsWith(QLatin1String("a.bmp")));
    EXPECT_TRUE(combinations->at(2)->picture_path.endsWith(QLatin1String("b.bmp")));

    // A file that is no picture is refused with its message and assigns nothing.
    QFile text(dir.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The name ends in .png but the content is plain text, so a check of the ending alone would
    // let it through.
    text.write("not a picture");
    text.close();
    QMimeData bad;
    bad.setUrls({QUrl::fromLocalFile(text.fileName())});
    // Aimed at the one cell still empty, so a wrong assignment would raise the number of entity
    // states from two to three.
    model->dropMimeData(&bad, Qt::CopyAction, -1, -1, model->index(0, 1));
    EXPECT_EQ(entity().entity_states.size(), 2u);
    ASSERT_FALSE(questions->informed.isEmpty());
    // Only the beginning is compared, which leaves room for more text after the message.
    EXPECT_TRUE(questions->informed.last().startsWith(window->texts().text(194)));
}

TEST_F(EditorWindowTest, ThumbnailsArriveFromTheWorkerThreads)
{
    for (const char* name : {"one.png", "two.png", "three.png"})
        make_picture(pictures(), QString::fromLatin1(name), Qt::magenta);
    QFile broken(QDir(pictures()).filePath(QStringLiteral("broken.bmp")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("BM not really");
    broken.close();
    StatesPage* page = window->states_page();
    page->set_folder(pictures());
    QListWidget* list = page->picture_list();
    // Four entries, with the broken file among them: the list takes files in without first proving
    // that they can be decoded.
    ASSERT_EQ(list->count(), 4);
    page->set_thumbnail_view(true);
    EXPECT_EQ(list->viewMode(), QListView::IconMode);
    // qWaitFor() turns the event loop while it waits, so icons handed over from other threads can
    // reach the list.
    EXPECT_TRUE(QTest::qWaitFor(
        [list] {
            // All four items need an icon, the unreadable one included; a file that fails to
            // decode must not leave its entry blank.
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->icon().isNull())
                    return false;
            return true;
        },
        5000));
}

TEST_F(EditorWindowTest, LibraryManagerCopiesAndMovesWithQuestions)
{
    LibraryStore& store = window->library_store();
    ASSERT_EQ(store.create_library(QStringLiteral("cars")), 0);
    ASSERT_EQ(store.create_library(QStringLiteral("boats")), 0);
    for (const char* name : {"truck.mof", "bus.mof"}) {
        QFile file(data() + QStringLiteral("/ActiveLibraries/cars/") + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each file holds its own name as content, so the "bus.mof" here differs from the "old
        // bus" in the other library.
        file.write(name);
    }
    QFile existing(data() + QStringLiteral("/ActiveLibraries/boats/bus.mof"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old bus");
    existing.close();

    // Guards against a dialog that never appears: the step would then not run and its checks would
    // be skipped without a failure.
    bool checked = false;
    // Capturing by reference works because the dialog runs inside the trigger() below, so the
    // locals are still alive during the step.
    when_shown<LibraryManagerDialog>([&](LibraryManagerDialog* manager) {
        manager->source_box()->setCurrentText(QStringLiteral("cars"));
        manager->destination_box()->setCurrentText(QStringLiteral("boats"));
        EXPECT_FALSE(manager->copy_button()->isEnabled());
        QListWidget* source = manager->source_list();
        ASSERT_EQ(source->count(), 2);
        source->selectAll();
        EXPECT_TRUE(manager->copy_button()->isEnabled());
        // One answer is enough, as only bus.mof exists on both sides; truck.mof is copied without
        // a question.
        questions->yes_no.push_back(false); // do not replace the old bus
        click(manager->copy_button());
        // Two files: the copied truck and the bus that was already there, whose old content is
        // checked next.
        EXPECT_EQ(manager->destination_list()->count(), 2);
        QFile bus(data() + QStringLiteral("/ActiveLibraries/boats/bus.mof"));
        EXPECT_TRUE(bus.open(QIODevice::ReadOnly));
        EXPECT_EQ(bus.readAll(), "old bus");

        source->selectAll();
        // Now both names exist at the destination, so the move needs two answers. assign() also
        // clears away anything left in the queue.
        questions->yes_no.assign({true, true});
        click(manager->move_button());
        // A move that was allowed to replace leaves the source empty, while the destination still
        // has two files because both were replaced.
        EXPECT_EQ(source->count(), 0);
        EXPECT_EQ(manager->destination_list()->count(), 2);

        // Same library on both sides: no copy, no move.
        manager->source_box()->setCurrentText(QStringLiteral("boats"));
        // Entities are selected, so the disabled button is due to the equal libraries and not to
        // an empty selection.
        manager->source_list()->selectAll();
        EXPECT_FALSE(manager->move_button()->isEnabled());
        checked = true;
        manager->accept();
    });
    window->action(QStringLiteral("library_manager"))->trigger();
    EXPECT_TRUE(checked);
    // Asks the store as well as the dialog's list, so the move must have happened in the library
    // and not just on screen.
    EXPECT_TRUE(store.entities(QStringLiteral("cars")).empty());
}

} // namespace
} // namespace formwright::testing
