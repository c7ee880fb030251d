// The model window with the keyboard alone: palettes by F6 and arrows, Enter
// places, Tab walks the sheet, Enter chooses a property, the attach dialogue
// by Tab and Enter, arrows move in one undo step per run of presses. No
// mouse event is sent.

#include "app/display_scale.h"
#include "app/model_window.h"
#include "app/palette_widget.h"
#include "app/relation_dialogs.h"
#include "app/sheet_commands.h"
#include "model/sheet_relation.h"
#include "model_window_options.h"
#include "run/sheet_model.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_keyboard.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace tessary {
namespace {

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window has to be active before a test starts: press() asks
        // QApplication::focusWidget(), which is null while no window of the program is active. A
        // failed ASSERT here keeps the test body from running.
        ModelWindowOptions options = testing::window_options(fixture.data_folder());
        window = std::make_unique<ModelWindow>(fixture.palettes, notifier, options);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        window->view().setFocus();
    }

    // A key as a person types it: to whatever has the focus (an open menu
    // first), shortcuts included.
    static void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is looked up afresh at each press, so a key that opens a menu sends the
        // following presses into that menu.
        QWidget* target = QApplication::activePopupWidget();
        if (!target)
            target = QApplication::focusWidget();
        // A failed ASSERT leaves press() alone and not its caller. The test then goes on, and the
        // checks after the press have to catch the missing key.
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }

    PaletteList* focused_list() { return qobject_cast<PaletteList*>(QApplication::focusWidget()); }

    // Chooses, with Ctrl+Tab and Down, the icon of `prototype` in the palette
    // that has the focus, and presses Enter.
    void choose_and_place(Prototype* prototype)
    {
        // A null prototype stops here, so callers can pass the result of entity() or
        // proportional() without a check of their own.
        ASSERT_NE(prototype, nullptr);
        PaletteList* list = focused_list();
        ASSERT_NE(list, nullptr) << "a palette has the focus";
        // QTabWidget keeps its pages in an inner stacked widget. From a list that is itself a
        // page, the tab widget is therefore two parents up.
        auto* tabs = qobject_cast<QTabWidget*>(list->parentWidget()->parentWidget());
        ASSERT_NE(tabs, nullptr);
        // One turn for each tab, so a prototype found in none of them ends at FAIL() and not in an
        // endless round.
        for (int turns = 0; turns < tabs->count(); ++turns) {
            // Ctrl+Tab brings another page, and with it another list, under the focus. The list of
            // the turn before would be the wrong one to search.
            list = focused_list();
            ASSERT_NE(list, nullptr);
            int row = -1;
            for (int i = 0; i < list->group().count(); ++i) {
                if (list->group().get(i) == prototype)
                    row = i;
            }
            if (row >= 0) {
                // Home makes row 0 the starting point, whichever icon was current. From there as
                // many Down presses as the row number reach the icon: row 2 takes two. The check
                // of currentRow() proves that the order in the group and the order of the icons
                // agree.
                press(Qt::Key_Home);
                for (int i = 0; i < row; ++i)
                    press(Qt::Key_Down);
                ASSERT_EQ(list->currentRow(), row);
                press(Qt::Key_Return);
                return;
            }
            press(Qt::Key_Tab, Qt::ControlModifier);
        }
        FAIL() << "not in this palette";
    }

    // Enter on the focused entity, then the property menu's row of its first
    // numeric attribute.
    void show_first_numeric()
    {
        QGraphicsItem* focus = window->keyboard().focus_item();
        ASSERT_NE(focus, nullptr);
        ASSERT_EQ(focus->type(), static_cast<int>(ItemType::Object));
        SheetObject& object = static_cast<ObjectItem*>(focus)->object();
        const AttributeList& attributes = object.prototype()->get_attributes();
        int row = 0;
        while (row < attributes.count() && attributes.get(row)->type != attribute_numeric)
            ++row;
        ASSERT_LT(row, attributes.count());
        const int before = object.sliders().count();
        const int steps = window->scene().undo_stack().count();
        press(Qt::Key_Return);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "Enter opens the property menu";
        for (int i = 0; i < row; ++i)
            press(Qt::Key_Down);
        press(Qt::Key_Return);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(object.sliders().count(), before + 1);
        EXPECT_EQ(object.sliders().get(0)->attribute_index(), row);
        EXPECT_EQ(window->scene().undo_stack().count(), steps + 1) << "a property shown by keys is a step";
    }

    Prototype* entity(const QString& file)
    {
        return fixture.palettes.find_library_entity(QStringLiteral("ActiveLibraries/Physics/") + file);
    }
    // Finds the relation by its formula, so neither its place in the palette nor its translated
    // caption matters. Returns null when the group is missing or holds no such formula.
    Prototype* proportional()
    {
        ObjectList* group = fixture.palettes.group(PaletteGroupKind::SemiQuantitative);
        for (int i = 0; group && i < group->count(); ++i) {
            if (group->get(i)->get_formula() == QLatin1String("y=a*x"))
                return group->get(i);
        }
        return nullptr;
    }

    // Members are destroyed in reverse order, so the window goes before the notifier and the
    // palettes it was built with. Keep it declared last.
    testing::SheetFixture fixture;
    RecordingNotifier notifier;
    std::unique_ptr<ModelWindow> window;
};

TEST_F(KeyboardTest, ATwoEntityModelIsBuiltWithTheKeyboardAlone)
{
    SheetModel& model = window->model();
    SheetScene& scene = window->scene();
    SheetKeyboard& keys = window->keyboard();
    QUndoStack& stack = scene.undo_stack();

    // F6 leads from the sheet to the entity palette; Enter places the car.
    press(Qt::Key_F6);
    ASSERT_TRUE(window->entity_palette().isAncestorOf(QApplication::focusWidget()));
    choose_and_place(entity(QStringLiteral("Car.mof")));
    ASSERT_EQ(model.objects().count(), 1);
    EXPECT_EQ(stack.count(), 1) << "one step, as a drop";
    EXPECT_EQ(QApplication::focusWidget(), &window->view()) << "the sheet takes the keys after placing";
    EXPECT_EQ(keys.focus_item(), scene.item_of(model.objects().get(0)));
    show_first_numeric();

    press(Qt::Key_F6);
    choose_and_place(entity(QStringLiteral("Thermometer.mof")));
    ASSERT_EQ(model.objects().count(), 2);
    SheetObject* car = model.objects().get(0);
    SheetObject* thermometer = model.objects().get(1);
    EXPECT_FALSE(scene.item_of(car)->sceneBoundingRect().intersects(scene.item_of(thermometer)->sceneBoundingRect()))
        << "the second goes to a free spot";
    EXPECT_TRUE(window->view()
                    .mapToScene(window->view().viewport()->rect())
                    .boundingRect()
                    .contains(scene.item_of(thermometer)->sceneBoundingRect()))
        << "within the visible sheet";
    show_first_numeric();

    // Tab and Shift+Tab walk the objects in order; the focused one is the
    // selection.
    EXPECT_EQ(keys.focus_item(), scene.item_of(thermometer));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(keys.focus_item(), scene.item_of(car));
    EXPECT_EQ(scene.selected_objects(), std::vector<SheetObject*>{car});
    press(Qt::Key_Tab);
    EXPECT_EQ(keys.focus_item(), scene.item_of(thermometer));
    EXPECT_EQ(scene.selected_objects(), std::vector<SheetObject*>{thermometer});

    // Shift+F6 from the sheet: the relation palette.
    press(Qt::Key_F6, Qt::ShiftModifier);
    ASSERT_TRUE(window->relation_palette().isAncestorOf(QApplication::focusWidget()));
    choose_and_place(proportional());
    ASSERT_EQ(model.relations().count(), 1);
    SheetRelation* relation = model.relations().get(0);
    ASSERT_TRUE(scene.attaching()) << "a placed relation waits for its members";
    Slider* car_slider = car->sliders().get(0);
    Slider* thermometer_slider = thermometer->sliders().get(0);
    EXPECT_EQ(keys.candidate(), scene.item_of(car_slider)) << "the first fitting slider is offered";
    press(Qt::Key_Tab);
    EXPECT_EQ(keys.candidate(), scene.item_of(thermometer_slider));
    press(Qt::Key_Tab);
    EXPECT_EQ(keys.candidate(), scene.item_of(car_slider)) << "the candidates go round";
    press(Qt::Key_Return);
    EXPECT_EQ(relation->member_count, 1);
    EXPECT_EQ(keys.candidate(), scene.item_of(thermometer_slider)) << "a member is no candidate again";
    press(Qt::Key_Return);
    EXPECT_EQ(relation->member_count, 2);
    EXPECT_FALSE(scene.attaching()) << "x and y attached: the constant comes apart";
    EXPECT_TRUE(relation->is_member(RelationMember{car_slider}.address()));
    EXPECT_TRUE(relation->is_member(RelationMember{thermometer_slider}.address()));
    EXPECT_EQ(keys.focus_item(), scene.item_of(relation));
    EXPECT_EQ(stack.count(), 5) << "the relation and its members are one step";
    EXPECT_TRUE(notifier.messages.empty());

    // A on the relation starts the dialogue again; nothing fits the constant
    // here, and Escape leaves it with the relation as it was.
    press(Qt::Key_A);
    EXPECT_TRUE(scene.attaching());
    EXPECT_EQ(keys.candidate(), nullptr);
    press(Qt::Key_Escape);
    EXPECT_FALSE(scene.attaching());
    EXPECT_EQ(relation->member_count, 2);
    EXPECT_EQ(stack.count(), 5);

    // Arrows move the relation: a held key is one step, each press after a
    // release another; Ctrl+Z takes a run back whole.
    const QPoint start(relation->x, relation->y);
    QTest::keyPress(&window->view(), Qt::Key_Right);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(&window->view(), &held);
    }
    QTest::keyRelease(&window->view(), Qt::Key_Right);
    EXPECT_EQ(QPoint(relation->x, relation->y), start + QPoint(40, 0));
    EXPECT_EQ(stack.count(), 6);
    press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(QPoint(relation->x, relation->y), start + QPoint(40, 1));
    EXPECT_EQ(stack.count(), 7);
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(QPoint(relation->x, relation->y), start);
    EXPECT_EQ(relation->member_count, 2);
    EXPECT_EQ(keys.focus_item(), scene.item_of(relation)) << "the focus stays through undo";
}

TEST_F(KeyboardTest, AttachingByKeysGivesTheConstantAndTheMenuNamesTheKeys)
{
    SheetModel& model = window->model();
    SheetScene& scene = window->scene();
    SheetKeyboard& keys = window->keyboard();
    Slider* car = fixture.place(model, QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 40);
    Slider* second = fixture.place(model, QStringLiteral("Physics"), QStringLiteral("Car.mof"), 300, 40);
    Slider* barrel = fixture.place(model, QStringLiteral("Physics"), QStringLiteral("Barrel.mof"), 40, 300);
    ASSERT_TRUE(car && second && barrel);
    SheetRelation& relation = model.add_relation(proportional(), 300, 300);
    ASSERT_EQ(model.attach(relation, {car}), AttachOutcome::Attached);
    ASSERT_EQ(model.attach(relation, {second}), AttachOutcome::Attached);
    scene.rebuild();

    // Tab reaches the relation after the three objects.
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(keys.focus_item(), scene.item_of(&relation));
    press(Qt::Key_A);
    ASSERT_TRUE(scene.attaching());
    EXPECT_EQ(keys.candidate(), scene.item_of(barrel)) << "only the barrel's level can be the constant";
    press(Qt::Key_Return);
    EXPECT_EQ(relation.member_count, 3);
    EXPECT_FALSE(scene.attaching());
    EXPECT_EQ(scene.undo_stack().count(), 1);

    // Shift+F10 opens the relation's commands, as its corner menu has them.
    std::vector<SheetAction> commands;
    QObject::connect(&scene, &SheetScene::relation_action,
        [&commands](SheetAction action, SheetRelation*) { commands.push_back(action); });
    press(Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* a : menu->actions())
        entries << a->objectName();
    EXPECT_EQ(entries,
        (QStringList{QStringLiteral("Relation parameters"), QStringLiteral("Conditions"), QStringLiteral("Copy"),
            QStringLiteral("KeyAttach"), QStringLiteral("Delete")}));
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands.at(0), SheetAction::Copy);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    // The test platform gives the window back its activation only when asked.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

    // Its "Delete" asks first, as from the corner, and Escape answers no.
    press(Qt::Key_F10, Qt::ShiftModifier);
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    QCoreApplication::processEvents();
    QMessageBox* question = window->commands().delete_question();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(question));
    QTest::keyClick(question, Qt::Key_Escape);
    for (int i = 0; i < 100 && window->commands().delete_question() != nullptr; ++i)
        QTest::qWait(10);
    EXPECT_EQ(window->commands().delete_question(), nullptr);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(QApplication::focusWidget(), &window->view()) << "the keys go back to the sheet";
    EXPECT_EQ(model.relations().count(), 1);
    EXPECT_EQ(relation.member_count, 3);

    // Tab past the last thing leaves the sheet for the next control.
    press(Qt::Key_Tab);
    EXPECT_EQ(keys.focus_item(), nullptr);
    EXPECT_NE(QApplication::focusWidget(), &window->view());

    // The Edit menu shows the keys.
    EXPECT_EQ(window->action(QStringLiteral("attach_keys"))->shortcut(), QKeySequence(Qt::Key_A));
    EXPECT_TRUE(window->action(QStringLiteral("next_item"))->text().endsWith(QLatin1String("\tTab")));
    EXPECT_EQ(window->action(QStringLiteral("next_pane"))->shortcut(), QKeySequence(Qt::Key_F6));
}

// A dialog chosen in the keyboard's menu runs after the menu has closed:
// the menu is freed while the dialog runs, and a menu still handling the key
// that chose the entry would write into freed memory.
TEST_F(KeyboardTest, TheKeyboardMenusFormulaOpensItsDialogAfterTheMenuHasClosed)
{
    SheetModel& model = window->model();
    SheetScene& scene = window->scene();
    Prototype* proportion = nullptr;
    const ObjectList* functional = fixture.palettes.group(PaletteGroupKind::Functional);
    for (int i = 0; functional && i < functional->count(); ++i) {
        // y=a*x
        if (functional->get(i)->get_name() == QString::fromUtf8("Αναλογία"))
            proportion = functional->get(i);
    }
    ASSERT_NE(proportion, nullptr);

    press(Qt::Key_F6);
    choose_and_place(entity(QStringLiteral("Car.mof")));
    show_first_numeric();
    press(Qt::Key_F6);
    choose_and_place(entity(QStringLiteral("Thermometer.mof")));
    show_first_numeric();
    press(Qt::Key_F6, Qt::ShiftModifier);
    choose_and_place(proportion);
    ASSERT_EQ(model.relations().count(), 1);
    SheetRelation* relation = model.relations().get(0);
    ASSERT_EQ(relation->kind, RelationKind::Functional);
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    ASSERT_FALSE(scene.attaching());
    ASSERT_EQ(window->keyboard().focus_item(), scene.item_of(relation));
    const int steps = scene.undo_stack().count();

    press(Qt::Key_F10, Qt::ShiftModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->activeAction(), menu->actions().first());
    ASSERT_EQ(menu->activeAction()->objectName(), QStringLiteral("Formula"));

    bool typed = false;
    QTimer dialog_watch;
    dialog_watch.setInterval(10);
    QObject::connect(&dialog_watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CoefficientsDialog*>(QApplication::activeModalWidget());
        if (typed || dialog == nullptr || !dialog->isVisible() || dialog->edits().isEmpty())
            return;
        typed = true;
        QLineEdit* a = dialog->edits().first();
        QTest::keyClick(a, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(a, Qt::Key_3);
        QTest::keyClick(a, Qt::Key_Return);
    });
    dialog_watch.start();
    press(Qt::Key_Return);
    EXPECT_FALSE(typed) << "the dialog waits for the menu to close";
    for (int i = 0; i < 200 && (!typed || QApplication::activeModalWidget() != nullptr); ++i)
        QTest::qWait(10);
    dialog_watch.stop();
    ASSERT_TRUE(typed) << "no coefficients dialog";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(relation->prototype()->get_coefficient1(), 3);
    EXPECT_EQ(scene.undo_stack().count(), steps + 1) << "the new constant is one undo step";
    scene.undo_stack().undo();
    EXPECT_NE(relation->prototype()->get_coefficient1(), 3);
}

// Reads the sheet through QAccessible, as a screen reader does, and then asks the palettes and
// buttons for their names.
TEST_F(KeyboardTest, TheSheetsThingsReportTheirNamesAndValuesAndEveryControlHasAName)
{
    SheetModel& model = window->model();
    SheetScene& scene = window->scene();
    Slider* car = fixture.place(model, QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 40);
    Slider* second = fixture.place(model, QStringLiteral("Physics"), QStringLiteral("Car.mof"), 300, 40);
    ASSERT_TRUE(car && second);
    // Set before the rebuild, and to a round number, so the texts expected below are known: the
    // name and \" = 20\" for the car, 20 for its slider.
    car->attribute()->value = 20;
    SheetRelation& relation = model.add_relation(proportional(), 300, 300);
    ASSERT_EQ(model.attach(relation, {car}), AttachOutcome::Attached);
    scene.rebuild();

    QAccessibleInterface* sheet = QAccessible::queryAccessibleInterface(&window->view());
    ASSERT_NE(sheet, nullptr);
    // Each car with its slider, then the relation.
    ASSERT_EQ(sheet->childCount(), 5);
    const QString unit = car->attribute()->unit;
    // Child numbers follow the sheet: 0 and 1 are the first car and its slider, 2 and 3 the second
    // car and its slider, 4 the relation.
    const struct {
        int child;
        QAccessible::Role role;
        QString name;
        QString value;
    } expected[] = {
        {0, QAccessible::Graphic, entity(QStringLiteral("Car.mof"))->get_name(),
            car->attribute()->name + QStringLiteral(" = 20")},
        {1, QAccessible::Slider, car->attribute()->name, QStringLiteral("20")},
        {4, QAccessible::Canvas, proportional()->get_caption(), QStringLiteral("1/")},
    };
    for (const auto& e : expected) {
        QAccessibleInterface* child = sheet->child(e.child);
        ASSERT_NE(child, nullptr) << e.child;
        EXPECT_EQ(child->role(), e.role) << e.child;
        EXPECT_EQ(child->text(QAccessible::Name), e.name) << e.child;
        // A value has to begin with the expected text and may go on after it.
        EXPECT_TRUE(child->text(QAccessible::Value).startsWith(e.value))
            << child->text(QAccessible::Value).toStdString();
        // Parent and child must agree both ways: the number that led to the child comes back from
        // indexOfChild().
        EXPECT_EQ(sheet->indexOfChild(child), e.child);
        EXPECT_EQ(child->parent(), sheet);
        EXPECT_FALSE(child->rect().isEmpty());
    }
    EXPECT_EQ(sheet->child(0), sheet->child(0)) << "one interface per thing";

    // The focus child follows Tab, and survives the sheet being made anew.
    EXPECT_EQ(sheet->focusChild(), nullptr);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_NE(sheet->focusChild(), nullptr);
    // Two Tabs give child 2, the second car, because child 1 is a slider and Tab does not stop
    // there.
    EXPECT_EQ(sheet->indexOfChild(sheet->focusChild()), 2);
    EXPECT_TRUE(sheet->focusChild()->state().focused);
    EXPECT_TRUE(sheet->focusChild()->state().selected);
    scene.rebuild();
    EXPECT_TRUE(sheet->child(2)->isValid());
    EXPECT_EQ(sheet->child(2)->text(QAccessible::Name), entity(QStringLiteral("Car.mof"))->get_name());

    // Every palette icon and every button the window shows can be named.
    for (PaletteWidget* palette : {&window->entity_palette(), &window->relation_palette()}) {
        for (PaletteList* list : palette->findChildren<PaletteList*>()) {
            EXPECT_FALSE(list->accessibleName().isEmpty());
            for (int row = 0; row < list->count(); ++row)
                EXPECT_FALSE(list->item(row)->data(Qt::AccessibleTextRole).toString().isEmpty())
                    << list->objectName().toStdString() << " " << row;
        }
    }
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Buttons hidden within the window are passed over, since nobody can reach them as it
        // stands.
        if (!button->isVisibleTo(window.get()))
            continue;
        QAccessibleInterface* named = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(named, nullptr);
        const QString name = named->text(QAccessible::Name);
        // A lone ellipsis counts as no name: read aloud it would not tell one button from another.
        EXPECT_FALSE(name.isEmpty() || name == QStringLiteral("…"))
            << button->metaObject()->className() << " " << button->objectName().toStdString();
    }
}

// Large text is switched on for the program as a whole, not for this window, so the test has to
// switch it off again.
TEST_F(KeyboardTest, PaletteIconsGrowWithLargeText)
{
    PaletteList* list = window->relation_palette().findChildren<PaletteList*>().value(0);
    ASSERT_NE(list, nullptr);
    const QSize normal = list->iconSize();
    const int width = list->width();
    apply_large_text(true);
    // Lets the layout settle before sizes are read; the width of the list may change only once its
    // events have run.
    QApplication::processEvents();
    EXPECT_EQ(list->iconSize(),
        QSize(qRound(normal.width() * large_text_factor), qRound(normal.height() * large_text_factor)));
    EXPECT_GT(list->width(), width);
    EXPECT_GE(list->gridSize().width(), list->iconSize().width());
    // The checks above are EXPECTs, so this line is reached even when one fails and later tests
    // start from normal text.
    apply_large_text(false);
    QApplication::processEvents();
    EXPECT_EQ(list->iconSize(), normal);
    EXPECT_EQ(list->width(), width);
}

} // namespace
} // namespace tessary
