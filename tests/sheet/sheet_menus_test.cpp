// A relation's commands are the same from its corner button, a right click
// and the keyboard's menu, and the first of them is the one its kind needs.

#include "library/palettes.h"
#include "model/sheet_relation.h"
#include "run/sheet_model.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_keyboard.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"
#include "sheet_fixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace tessary {
namespace {

// Opens a relation's menu by three routes for five palette prototypes and compares the object
// names of its actions with one expected list per case. Each pass adds a relation to the shared
// model and rebuilds the scene, then uses the corner button, a context menu event and Shift+F10 in
// turn, closing each menu before the next route is tried. The corner route also triggers the first
// action and checks which command and relation the scene's relation_action signal reports.
QStringList entries_of(const QMenu* menu)
{
    QStringList names;
    // A null menu gives an empty list, so a menu that did not open shows up as a failed comparison
    // and not as a crash.
    for (QAction* a : menu ? menu->actions() : QList<QAction*>())
        names << a->objectName();
    return names;
}

class SheetMenusTest : public ::testing::Test {
protected:
    SheetMenusTest()
    {
        scene.set_palettes(&fixture.palettes);
        view.resize(1200, 800);
        view.show();
        view.activateWindow();
        view.setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    }

    // The first match in group order wins. A missing group or an unknown name gives nullptr, which
    // the caller must check before it adds a relation.
    Prototype* named(PaletteGroupKind kind, const QString& name)
    {
        const ObjectList* group = fixture.palettes.group(kind);
        for (int i = 0; group && i < group->count(); ++i) {
            if (name.isEmpty() || group->get(i)->get_name() == name)
                return group->get(i);
        }
        return nullptr;
    }

    // The event goes straight to the viewport and is handled before the call returns, so the
    // caller can look for a menu on the next line.
    void move_to(QPointF scene_point)
    {
        const QPoint p = view.mapFromScene(scene_point);
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(view.viewport()->mapToGlobal(p)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }

    // Accepts null. Pending events are processed after the close because a chosen command is
    // reported only once the menu has gone.
    static void close(QMenu* menu)
    {
        if (menu)
            menu->close();
        QCoreApplication::processEvents();
    }

    // The order of these members matters: each is built from ones above it and destroyed before
    // them.
    testing::SheetFixture fixture;
    SheetModel model{fixture.notifier};
    SheetScene scene{model};
    SheetView view{scene};
    SheetKeyboard keys{scene, view};
};

TEST_F(SheetMenusTest, CornerRightClickAndKeyboardOfferARelationTheSameCommands)
{
    const QString semi_quantitative = QStringLiteral("Relation parameters");
    const QString formula = QStringLiteral("Formula");
    const struct {
        PaletteGroupKind group;
        QString name; // empty: the group's first
        QStringList entries;
        std::optional<SheetAction> first;
    } cases[] = {
        {PaletteGroupKind::SemiQuantitative, QString::fromUtf8("Αναλογία_"),
            {semi_quantitative, QStringLiteral("Conditions"), QStringLiteral("Copy"), QStringLiteral("Delete")},
            SheetAction::Constants},
        {PaletteGroupKind::Functional, QString::fromUtf8("Αναλογία"),
            {formula, QStringLiteral("Conditions"), QStringLiteral("Copy"), QStringLiteral("Delete")},
            SheetAction::Coefficients},
        {PaletteGroupKind::Functional, QString::fromUtf8("Συνάρτηση"),
            {formula, QStringLiteral("Conditions"), QStringLiteral("Copy"), QStringLiteral("Delete")},
            SheetAction::FormulaEntry},
        {PaletteGroupKind::Qualitative, {}, {QStringLiteral("Copy"), QStringLiteral("Delete")}, SheetAction::Copy},
        {PaletteGroupKind::Logical, {}, {QStringLiteral("Copy"), QStringLiteral("Delete")}, SheetAction::Copy},
    };
    // Empty until the signal arrives, so a command that never comes differs from every expected
    // action.
    std::optional<SheetAction> chosen;
    SheetRelation* chosen_for = nullptr;
    QObject::connect(&scene, &SheetScene::relation_action, [&](SheetAction action, SheetRelation* relation) {
        chosen = action;
        chosen_for = relation;
    });

    int x = 60;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Prototype* prototype = named(c.group, c.name);
        ASSERT_NE(prototype, nullptr);
        SheetRelation& relation = model.add_relation(prototype, x, 200);
        // Relations of earlier cases stay on the sheet, so each new one goes further right: 60,
        // 280, 500, 720, 940.
        x += 220;
        scene.rebuild();
        RelationItem* item = scene.item_of(&relation);
        ASSERT_NE(item, nullptr);
        const QRectF r = item->sceneBoundingRect();

        move_to(r.center());
        // Hovering is enough to open this menu; no button is pressed.
        move_to(QPointF(r.right() - 4, r.top() + 5));
        QMenu* corner = scene.open_menu();
        ASSERT_NE(corner, nullptr) << "the corner button opens the menu";
        EXPECT_EQ(entries_of(corner), c.entries);
        // The first entry, chosen: its command arrives once the menu is gone.
        chosen.reset();
        corner->actions().first()->trigger();
        close(corner);
        EXPECT_EQ(chosen, c.first);
        EXPECT_EQ(chosen_for, &relation);
        // Leaves the relation, so that its corner is no longer under the pointer when the right
        // click is tried.
        move_to(QPointF(r.left() - 40, r.top() - 40));

        const QPoint inside = view.mapFromScene(r.center());
        QContextMenuEvent right(QContextMenuEvent::Mouse, inside, view.viewport()->mapToGlobal(inside));
        QApplication::sendEvent(view.viewport(), &right);
        EXPECT_EQ(entries_of(scene.open_menu()), c.entries) << "a right click";
        close(scene.open_menu());

        keys.set_focus(item);
        QTest::keyClick(&view, Qt::Key_F10, Qt::ShiftModifier);
        auto* keyboard = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(keyboard, nullptr);
        QStringList expected = c.entries;
        // Inserting at size - 1 puts the entry before the last one: Copy, Delete becomes Copy,
        // KeyAttach, Delete.
        expected.insert(expected.size() - 1, QStringLiteral("KeyAttach"));
        EXPECT_EQ(entries_of(keyboard), expected) << "Shift+F10, with the attach by keys";
        close(keyboard);
    }
}

} // namespace
} // namespace tessary
