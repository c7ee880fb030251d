// The sheet's commands as a user reaches them: the formula keypad, the
// relation and range dialogs, zoom, copy and paste, export and print.

#include "app/formula_keypad_dialog.h"
#include "app/graph_choice_dialog.h"
#include "app/model_window.h"
#include "app/relation_dialogs.h"
#include "app/sheet_commands.h"
#include "companions/graph_record.h"
#include "companions/grapher_session.h"
#include "model/sheet_relation.h"
#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <csignal>

#include <functional>

namespace tessary {
namespace {

// Runs `act` on the next modal dialog as soon as it shows.
void on_next_dialog(std::function<void(QDialog&)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        }
    });
    timer->start();
}

void click_button(QWidget& parent, const char* name)
{
    auto* button = parent.findChild<QAbstractButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

class SheetCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModelWindowOptions options;
        options.data_folder = fixture.data_folder();
        options.program_dir = QStringLiteral(TESSARY_PROGRAM_DIR);
        options.open_url = [](const QUrl&) { return true; };
        window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    SheetModel& model() { return window->model(); }

    // The user-defined function of the plug-in, from y to x.
    SheetRelation* user_function(Slider* y, Slider* x)
    {
        const ObjectList* group = fixture.palettes.group(PaletteGroupKind::Functional);
        for (int i = 0; group && i < group->count(); ++i) {
            if (group->get(i)->get_name() == user_function_name()) {
                SheetRelation& r = model().add_relation(group->get(i), 300, 200);
                for (Slider* s : {x, y}) {
                    if (model().attach(r, RelationMember{s}) != AttachOutcome::Attached)
                        return nullptr;
                }
                return &r;
            }
        }
        return nullptr;
    }

    // The centre of a sheet item in the view's viewport.
    QPoint viewport_point(QGraphicsItem& item)
    {
        return window->view().mapFromScene(item.sceneBoundingRect().center());
    }

    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    std::unique_ptr<ModelWindow> window;
};

TEST_F(SheetCommandsTest, TheKeypadTypesAFormulaThatIsMatchedToTheMembers)
{
    Slider* y = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 40);
    Slider* x = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 420, 40);
    Slider* a = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 300);
    Slider* b = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 420, 300);
    SheetRelation* r = user_function(y, x);
    ASSERT_NE(r, nullptr);
    for (Slider* s : {a, b})
        ASSERT_EQ(model().attach(*r, RelationMember{s}), AttachOutcome::Attached);
    // The members carry the names a pupil gave their attributes.
    const char* names[] = {"y", "x", "a", "b"};
    Slider* sliders[] = {y, x, a, b};
    for (int i = 0; i < 4; ++i) {
        sliders[i]->attribute()->name = QString::fromLatin1(names[i]);
        r->prototype()->get_attributes().get(i)->name = QString::fromLatin1(names[i]);
    }
    window->scene().rebuild();

    FormulaKeypadDialog dialog(*r, model().history(), notifier, window.get());
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.field()->text(), QStringLiteral("y=x"));
    EXPECT_EQ(dialog.variables()->count(), 4);

    // Keyboard and keys: "y=a*x" typed, "^2" from the keypad, "+b" typed.
    QTest::keyClick(dialog.field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.field(), QStringLiteral("y=a*x"));
    click_button(dialog, "key_1020"); // ^
    click_button(dialog, "key_1011"); // 2
    click_button(dialog, "key_1017"); // +
    QTest::keyClicks(dialog.field(), QStringLiteral("c"));
    click_button(dialog, "key_1027"); // back space
    QTest::keyClicks(dialog.field(), QStringLiteral("b"));
    EXPECT_EQ(dialog.field()->text(), QStringLiteral("y=a*x^2+b"));
    click_button(dialog, "ok");
    EXPECT_TRUE(notifier.messages.empty());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(r->prototype()->get_formula(), QStringLiteral("y=a*x^2+b"));
}

TEST_F(SheetCommandsTest, AFaultyFormulaIsShownAtItsPlaceAndNothingIsStored)
{
    Slider* y = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 40);
    Slider* x = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 420, 40);
    SheetRelation* r = user_function(y, x);
    ASSERT_NE(r, nullptr);
    window->scene().rebuild();
    const QString before = r->prototype()->get_formula();

    // The function's icon opens the keypad with a double click.
    RelationItem* item = window->scene().item_of(r);
    ASSERT_NE(item, nullptr);
    on_next_dialog([&](QDialog& d) {
        auto& dialog = static_cast<FormulaKeypadDialog&>(d);
        QLineEdit* field = dialog.field();
        const QString start = field->text();
        field->setText(start + QStringLiteral(")+1"));
        click_button(dialog, "ok");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(field->selectionStart(), start.size());
        // "." from the keypad gives a decimal number.
        field->setText(start + QStringLiteral("*2"));
        click_button(dialog, "key_1013");
        click_button(dialog, "key_1007");
        click_button(dialog, "ok");
    });
    QTest::mouseDClick(window->view().viewport(), Qt::LeftButton, {}, viewport_point(*item));
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("Msg21")));
    EXPECT_NE(r->prototype()->get_formula(), before);
    EXPECT_TRUE(r->prototype()->get_formula().endsWith(QStringLiteral("*2.6")));
}

TEST_F(SheetCommandsTest, TheConditionDialogWritesAConditionThatTheRunHonours)
{
    const auto q = fixture.build_quantitative(model());
    ASSERT_TRUE(q.proportional);
    window->scene().rebuild();
    const Attribute& input = *q.first->attribute();
    const long long threshold = static_cast<long long>((input.display_minimum + input.display_maximum) / 2);

    RelationItem* item = window->scene().item_of(q.proportional);
    ASSERT_NE(item, nullptr);
    std::unique_ptr<QMenu> menu(window->commands().menu_at(viewport_point(*item)));
    ASSERT_TRUE(menu);
    QAction* condition = menu->findChild<QAction*>(QStringLiteral("condition"));
    ASSERT_NE(condition, nullptr);
    on_next_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ConditionDialog&>(d);
        // Nothing typed: refused with Msg11.
        click_button(dialog, "ok");
        EXPECT_TRUE(dialog.isVisible());
        dialog.activation_operator()->setCurrentIndex(0); // ">"
        QTest::keyClicks(dialog.activation_value(), QString::number(threshold));
        click_button(dialog, "ok");
    });
    condition->trigger();
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("Msg11")));
    EXPECT_EQ(q.proportional->prototype()->get_activation_condition(), QStringLiteral(">%1").arg(threshold));

    // During the run the output moves only while the input lies above it.
    Attribute& output = *q.second->attribute();
    RunEngine& engine = model().engine();
    engine.set_resolution(40);
    output.value = -12345;
    bool written_above = false;
    engine.Step();
    for (int i = 0; i < 40; ++i) {
        const double before = output.value;
        engine.Step();
        if (input.value <= threshold)
            EXPECT_EQ(output.value, before) << "step " << i << " input " << input.value;
        else if (output.value != before)
            written_above = true;
    }
    EXPECT_TRUE(written_above);

    // Reopened, the dialog shows the condition; "Deactivation" removes it.
    on_next_dialog([&](QDialog& d) {
        auto& dialog = static_cast<ConditionDialog&>(d);
        EXPECT_EQ(dialog.activation_operator()->currentIndex(), 0);
        EXPECT_EQ(dialog.activation_value()->text(), QString::number(threshold));
        click_button(dialog, "deactivation");
    });
    window->commands().condition(*q.proportional);
    EXPECT_EQ(q.proportional->prototype()->has_activation_condition(), 0);
}

TEST_F(SheetCommandsTest, ConstantsOfARelationWithoutCoefficientsGiveMsg12)
{
    Slider* y = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 40);
    Slider* x = fixture.place(model(), QStringLiteral("Physics"), QStringLiteral("Car.mof"), 420, 40);
    SheetRelation* r = user_function(y, x);
    ASSERT_NE(r, nullptr);
    window->commands().coefficients(*r);
    ASSERT_EQ(notifier.messages.size(), 1u);
    EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("Msg12")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(SheetCommandsTest, TheRangeDialogRefusesWhatDoesNotFitAndTakesWhatDoes)
{
    const auto q = fixture.build_quantitative(model());
    window->scene().rebuild();
    Attribute& a = *q.first->attribute();
    a.display_minimum = 0;
    a.display_maximum = 100;
    SliderItem* item = window->scene().item_of(q.first);
    ASSERT_NE(item, nullptr);
    std::unique_ptr<QMenu> menu(window->commands().menu_at(viewport_point(*item)));
    ASSERT_TRUE(menu);
    QAction* range = menu->findChild<QAction*>(QStringLiteral("range"));
    ASSERT_NE(range, nullptr);

    const char* refused[][3] = {{"5", "3", "3"}, {"0", "0", "0"}, {"abc", "50", "1"}, {"nan", "50", "1"},
        {"-5", "50", "1"}, {"1e9", "1e10", "1e9"}};
    on_next_dialog([&](QDialog& d) {
        auto& dialog = static_cast<AttributeRangeDialog&>(d);
        QLineEdit* fields[] = {dialog.minimum(), dialog.maximum(), dialog.start()};
        for (const auto& row : refused) {
            for (int i = 0; i < 3; ++i) {
                fields[i]->selectAll();
                QTest::keyClicks(fields[i], QString::fromLatin1(row[i]));
            }
            click_button(dialog, "ok");
            EXPECT_TRUE(dialog.isVisible()) << row[0];
        }
        for (int i = 0; i < 3; ++i) {
            fields[i]->selectAll();
            QTest::keyClicks(fields[i], QString::fromLatin1(i == 0 ? "10" : i == 1 ? "50" : "20"));
        }
        click_button(dialog, "ok");
    });
    range->trigger();
    ASSERT_EQ(notifier.messages.size(), std::size(refused));
    EXPECT_EQ(notifier.messages[0].text, text(QStringLiteral("Msg47")) + QStringLiteral("0-100"));
    EXPECT_EQ(a.minimum, 10);
    EXPECT_EQ(a.maximum, 50);
    EXPECT_EQ(a.start, 20);
}

TEST_F(SheetCommandsTest, ZoomKeysStopAtTheirLimits)
{
    for (double expected : {1.2, 1.4, 1.6, 1.6}) {
        QTest::keyClick(window.get(), Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_DOUBLE_EQ(window->view().zoom(), expected);
    }
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(window.get(), Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(window->view().zoom(), 0.6);
}

TEST_F(SheetCommandsTest, CopyAndPasteTwiceAddsOneCopyAtTheOffset)
{
    const auto q = fixture.build_quantitative(model());
    window->scene().rebuild();
    ASSERT_EQ(model().objects().count(), 2);
    for (QGraphicsItem* item : window->scene().items()) {
        if (item->type() == static_cast<int>(ItemType::Object) || item->type() == static_cast<int>(ItemType::Relation))
            item->setSelected(true);
    }
    const int x0 = model().objects().get(0)->x;
    QTest::keyClick(window->view().viewport(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(window->view().viewport(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(window->view().viewport(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(model().objects().count(), 4);
    EXPECT_EQ(model().relations().count(), 2);
    EXPECT_EQ(model().objects().get(2)->x, x0 + 155);
    SheetRelation* copy = model().relations().get(1);
    EXPECT_EQ(
        copy->slider_in_role(1), model().objects().get(2)->sliders().find_by_attribute(q.first->attribute_index()));
    EXPECT_NE(window->scene().item_of(copy), nullptr);
}

TEST_F(SheetCommandsTest, DeleteTakesTheSelectionAndAsksBeforeClearingAnEmptySelection)
{
    fixture.build_quantitative(model());
    window->scene().rebuild();
    ASSERT_EQ(model().objects().count(), 2);
    ASSERT_EQ(model().relations().count(), 1);
    ObjectItem* first = window->scene().item_of(model().objects().get(0));
    ASSERT_NE(first, nullptr);
    QWidget* sheet = window->view().viewport();
    QTest::mouseClick(sheet, Qt::LeftButton, {}, viewport_point(*first));
    ASSERT_TRUE(first->isSelected());

    // The selected object goes, with the relation that used its sliders; the
    // other object stays and the step can be undone.
    QTest::keyClick(sheet, Qt::Key_Delete);
    EXPECT_EQ(model().objects().count(), 1);
    EXPECT_EQ(model().relations().count(), 0);
    QTest::keyClick(sheet, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(model().objects().count(), 2);
    EXPECT_EQ(model().relations().count(), 1);

    // With nothing selected Delete is the sheet's New: it asks first, and
    // Cancel keeps the model.
    window->scene().clearSelection();
    const std::size_t before = notifier.messages.size();
    notifier.answers = {Notifier::Answer::Cancel};
    QTest::keyClick(sheet, Qt::Key_Delete);
    EXPECT_EQ(notifier.messages.size(), before + 1);
    EXPECT_EQ(model().objects().count(), 2);
    EXPECT_EQ(model().relations().count(), 1);
}

TEST_F(SheetCommandsTest, CornerMenuCommandsReachTheSheetCommands)
{
    fixture.build_quantitative(model());
    window->scene().rebuild();
    // The corner menu's Copy of one object, then Ctrl+V: one more object.
    emit window->scene().object_command(QStringLiteral("Copy"), model().objects().get(0));
    QTest::keyClick(window->view().viewport(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(model().objects().count(), 3);
    EXPECT_EQ(model().relations().count(), 1);
}

TEST_F(SheetCommandsTest, ThePictureExportsReadBackAndAFolderThatCannotBeWrittenIsRefused)
{
    fixture.build_quantitative(model());
    window->scene().rebuild();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("sheet.png"));
    const QString svg = dir.filePath(QStringLiteral("sheet.svg"));
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    for (const QString& path : {png, svg, pdf})
        EXPECT_TRUE(window->commands().export_picture(path).ok()) << path.toStdString();
    QImageReader reader(png);
    EXPECT_TRUE(reader.canRead());
    EXPECT_GT(reader.size().width(), 200);
    QSvgRenderer renderer(svg);
    EXPECT_TRUE(renderer.isValid());
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(10000));
    EXPECT_EQ(info.exitCode(), 0);
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));

    // A folder that is a file cannot be written, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Status refused = window->commands().export_picture(blocker.fileName() + QStringLiteral("/sheet.png"));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message().startsWith(text(QStringLiteral("File not written"))));
}

TEST_F(SheetCommandsTest, PrintingPutsTheSheetOnOnePage)
{
    fixture.build_quantitative(model());
    window->scene().rebuild();
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    window->commands().print_to(printer);
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {printer.outputFileName()});
    ASSERT_TRUE(info.waitForFinished(10000));
    const QByteArray out = info.readAllStandardOutput();
    EXPECT_TRUE(QString::fromUtf8(out).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << out.toStdString();
    EXPECT_TRUE(out.contains("(Print Model)")) << out.toStdString();
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(SheetCommandsTest, ABackgroundThatIsNoPictureIsRefusedAndTheSheetStays)
{
    QTemporaryDir dir;
    QFile text_file(dir.filePath(QStringLiteral("notes.bmp")));
    ASSERT_TRUE(text_file.open(QIODevice::WriteOnly));
    text_file.write("this is not a picture");
    text_file.close();
    QFile damaged(dir.filePath(QStringLiteral("damaged.png")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, '\x01'));
    damaged.close();
    QImage good(40, 30, QImage::Format_RGB32);
    good.fill(Qt::red);
    ASSERT_TRUE(good.save(dir.filePath(QStringLiteral("good.png"))));
    QImage huge(9000, 10, QImage::Format_Mono);
    huge.fill(0);
    ASSERT_TRUE(huge.save(dir.filePath(QStringLiteral("huge.png"))));

    SheetCommands& commands = window->commands();
    ASSERT_TRUE(commands.set_background(dir.filePath(QStringLiteral("good.png"))).ok());
    for (const char* name : {"notes.bmp", "damaged.png", "huge.png", "missing.png"})
        EXPECT_FALSE(commands.set_background(dir.filePath(QString::fromLatin1(name))).ok()) << name;
    EXPECT_EQ(commands.background_path(), dir.filePath(QStringLiteral("good.png")));
}

} // namespace
} // namespace tessary

namespace tessary {
namespace {

quint16 free_port()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

TEST(GraphChoiceWithGrapher, TwoClickedSlidersReachTheGraphProgram)
{
    for (const char* name : {"TESSARY_PORT_SERVER", "TESSARY_PORT_GRAPHER", "TESSARY_PORT_EDITOR"})
        qputenv(name, QByteArray::number(free_port()));
    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    ModelWindowOptions options;
    options.data_folder = fixture.data_folder();
    options.program_dir = QStringLiteral(TESSARY_PROGRAM_DIR);
    options.open_url = [](const QUrl&) { return true; };
    options.grapher_program = QStringLiteral(TESSARY_PROGRAM_DIR "/grapher");
    auto window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const auto q = fixture.build_quantitative(window->model());
    window->scene().rebuild();

    window->action(QStringLiteral("graph1"))->trigger();
    GraphChoiceDialog* choice = window->commands().graph_choice();
    ASSERT_NE(choice, nullptr);
    EXPECT_FALSE(window->action(QStringLiteral("graph2"))->isEnabled());
    const auto click_slider = [&](Slider* slider) {
        SliderItem* item = window->scene().item_of(slider);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(window->view().viewport(), Qt::LeftButton, {},
            window->view().mapFromScene(item->sceneBoundingRect().center()));
    };
    click_slider(q.first);
    click_slider(q.first);
    click_slider(q.second);
    ASSERT_EQ(choice->list()->count(), 2);
    click_button(*choice, "ok");
    EXPECT_TRUE(window->action(QStringLiteral("graph2"))->isEnabled());

    ASSERT_NE(window->grapher(), nullptr);
    GraphRegistry& registry = window->grapher()->registry();
    ASSERT_EQ(registry.records().size(), 1u);
    EXPECT_EQ(registry.records()[0]->count(), 2);
    // The graph program answers with the window it opened.
    for (int i = 0; i < 200 && registry.companion_windows().empty(); ++i)
        QTest::qWait(50);
    EXPECT_FALSE(registry.companion_windows().empty());
    EXPECT_TRUE(notifier.messages.empty());
}

} // namespace
} // namespace tessary

namespace tessary {
namespace {

TEST(Autosave, AChangeIsWrittenToTheRecoveryCopyAndOfferedAtTheNextStart)
{
    testing::SheetFixture fixture;
    QTemporaryDir recovery;
    ModelWindowOptions options;
    options.data_folder = fixture.data_folder();
    options.program_dir = QStringLiteral(TESSARY_PROGRAM_DIR);
    options.open_url = [](const QUrl&) { return true; };
    options.recovery_folder = recovery.filePath(QStringLiteral("pupil"));
    options.autosave_delay_ms = 50;
    RecordingNotifier notifier;
    {
        ModelWindow window(fixture.palettes, notifier, options);
        EXPECT_FALSE(window.offer_recovery());
        const auto q = fixture.build_quantitative(window.model());
        window.scene().rebuild();
        window.commands().toggle_values(*q.first); // a change by a command
        for (int i = 0; i < 100 && !QFileInfo::exists(window.recovery_path()); ++i)
            QTest::qWait(20);
        ASSERT_TRUE(QFileInfo::exists(window.recovery_path()));
        // The window goes without a save, as in a crash.
    }
    {
        notifier.answers = {Notifier::Answer::No};
        ModelWindow declined(fixture.palettes, notifier, options);
        // Kept for the answer below: a "No" removes it, so copy it first.
        QFile::copy(declined.recovery_path(), recovery.filePath(QStringLiteral("kept.mdl")));
        EXPECT_FALSE(declined.offer_recovery());
        EXPECT_FALSE(QFileInfo::exists(declined.recovery_path()));
        QFile::copy(recovery.filePath(QStringLiteral("kept.mdl")), declined.recovery_path());
    }
    notifier.answers = {Notifier::Answer::Yes};
    ModelWindow restored(fixture.palettes, notifier, options);
    ASSERT_TRUE(restored.offer_recovery());
    EXPECT_EQ(restored.model().objects().count(), 2);
    EXPECT_EQ(restored.model().relations().count(), 1);
    EXPECT_TRUE(restored.model_path().isEmpty());
    EXPECT_EQ(notifier.messages.back().text, text(QStringLiteral("Restore recovery copy")));

    // A save drops the copy.
    EXPECT_TRUE(restored.save_to(recovery.filePath(QStringLiteral("saved.mdl"))));
    EXPECT_FALSE(QFileInfo::exists(restored.recovery_path()));
}

} // namespace
} // namespace tessary

namespace tessary {
namespace {

ModelWindowOptions crash_options(testing::SheetFixture& fixture, const QString& folder)
{
    ModelWindowOptions options;
    options.data_folder = fixture.data_folder();
    options.program_dir = QStringLiteral(TESSARY_PROGRAM_DIR);
    options.open_url = [](const QUrl&) { return true; };
    options.recovery_folder = folder;
    options.autosave_delay_ms = 100;
    return options;
}

// The child of the crash test: changes a model and waits to be killed.
TEST(AutosaveCrashChild, ChangesAModelAndWaits)
{
    const QString folder = qEnvironmentVariable("TESSARY_CRASH_CHILD_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by the crash test only";
    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    ModelWindow window(fixture.palettes, notifier, crash_options(fixture, folder));
    // The model names its entities by their place in this data folder.
    QDir().mkpath(folder);
    QFile place(QDir(folder).filePath(QStringLiteral("data_folder.txt")));
    ASSERT_TRUE(place.open(QIODevice::WriteOnly));
    place.write(fixture.data_folder().toUtf8());
    place.close();
    const auto q = fixture.build_quantitative(window.model());
    window.scene().rebuild();
    window.commands().toggle_values(*q.second);
    QTest::qWait(60000);
}

TEST(AutosaveCrash, AKilledProgramLeavesARecoveryCopyThatRestoresTheModel)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("pupil"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TESSARY_CRASH_CHILD_FOLDER"), folder);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_filter=AutosaveCrashChild.ChangesAModelAndWaits")});
    ASSERT_TRUE(child.waitForStarted(10000));
    const QString copy = QDir(folder).filePath(QStringLiteral("recovery.mdl"));
    for (int i = 0; i < 300 && !QFileInfo::exists(copy); ++i)
        QTest::qWait(50);
    QTest::qWait(300); // after the autosave delay
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    ASSERT_TRUE(QFileInfo::exists(copy));

    // The child's data folder outlives it (nothing cleans up after a kill):
    // the next start finds the model's entities there, as the program would.
    QFile place(QDir(folder).filePath(QStringLiteral("data_folder.txt")));
    ASSERT_TRUE(place.open(QIODevice::ReadOnly));
    const QString child_data = QString::fromUtf8(place.readAll());
    ASSERT_FALSE(child_data.isEmpty());
    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    Palettes palettes{notifier};
    palettes.load(QStringLiteral(TESSARY_PROGRAM_DIR "/objects"), child_data);
    notifier.answers = {Notifier::Answer::Yes};
    ModelWindowOptions options = crash_options(fixture, folder);
    options.data_folder = child_data;
    ModelWindow window(palettes, notifier, options);
    ASSERT_TRUE(window.offer_recovery()) << notifier.messages.back().text.toStdString();
    ASSERT_EQ(window.model().objects().count(), 2);
    EXPECT_EQ(window.model().relations().count(), 1);
    // The change made before the crash is there.
    const Slider* shown = window.model().objects().get(1)->sliders().get(0);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->show_values);
    QDir(QFileInfo(child_data).path()).removeRecursively();
}

} // namespace
} // namespace tessary
