/*
 * Shows a popup menu for a slider, listing either its values or the attributes it may stand for,
 * and carries out the chosen row as an undo step. open() builds the menu, connects the rows,
 * installs the mode and then shows the menu. The mode lasts as long as the menu: hiding the menu
 * ends the mode, and destroying the mode hides the menu. The row handlers hold the scene and
 * slider, not the mode, so they do not depend on it still being there.
 */
#include "sheet/modes/choice_list_mode.h"

#include "model/sheet_object.h"
#include "run/sheet_model.h"
#include "run/slider_edits.h"
#include "sheet/modes/select_mode.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/slider_commands.h"
#include "sheet/slider_hits.h"

#include <QGraphicsView>
#include <QMenu>
#include <QUndoStack>

#include <algorithm>
#include <memory>

namespace tessary {

namespace {

QPoint screen_point(const SheetScene& scene, QPointF at)
{
    const QList<QGraphicsView*> views = scene.views();
    // Without a view there is no screen mapping, so the scene point is used as it is.
    if (views.isEmpty())
        return at.toPoint();
    QGraphicsView* view = views.front();
    return view->viewport()->mapToGlobal(view->mapFromScene(at));
}

} // namespace

ChoiceListMode::ChoiceListMode(SheetScene& scene, Slider& slider, QMenu& menu)
    : SheetMode(scene)
    , slider_(&slider)
    , menu_(&menu)
{
    slider.choice_open = true;
    closing_ = QObject::connect(&menu, &QMenu::aboutToHide, &menu, [this, list = &menu] {
        // Deleted later and not at once, because the menu is still sending this signal and the
        // chosen row's own signal may follow.
        list->deleteLater();
        let_go_of_slider();
        done();
    });
}

ChoiceListMode::~ChoiceListMode()
{
    // Disconnected first, or the hide() below would call back into a mode that is being destroyed.
    QObject::disconnect(closing_);
    let_go_of_slider();
    if (menu_) {
        menu_->hide();
        menu_->deleteLater();
    }
}

void ChoiceListMode::let_go_of_slider()
{
    // The slider may be gone by now (the choice removed it).
    SheetModel& sheet = model();
    // The pointer is only looked up here; it is followed once an object's list is known to contain
    // it. Clearing it afterwards makes a second call do nothing.
    for (int i = 0; slider_ && i < sheet.objects().count(); ++i) {
        if (sheet.objects().get(i)->sliders().contains(slider_))
            slider_->choice_open = false;
    }
    slider_ = nullptr;
}

bool ChoiceListMode::press(QGraphicsSceneMouseEvent& event)
{
    // A press that reaches the sheet while the list is open: the list's own
    // side button closes it, anything else is a press at rest.
    SheetScene& sheet = scene();
    SelectMode rest(sheet);
    const bool taken = rest.press(event);
    // The press may have installed another mode already. Comparing addresses through the local
    // reference avoids reading any member of this one.
    if (&sheet.mode() == this)
        done(); // the list closes as this mode goes
    return taken;
}

void ChoiceListMode::open(SheetScene& scene, Slider& slider, bool values)
{
    SliderItem* item = scene.item_of(&slider);
    QGraphicsItem* parent = item ? item->parentItem() : nullptr;
    if (!parent || parent->type() != static_cast<int>(ItemType::Object))
        return;
    auto* owner = static_cast<ObjectItem*>(parent);
    // Closing an earlier list ends its mode before the new one is set up.
    if (QMenu* open = scene.choice_list())
        open->close();
    SheetObject* object = &owner->object();
    const QStringList rows = values ? SliderList::value_choices(slider) : object->sliders().attribute_choices();
    auto* menu = new QMenu;
    menu->setObjectName(values ? QStringLiteral("ValueList") : QStringLiteral("AttributeChoice"));
    // An attribute list is as wide as its object but at least 90: a width of 60 gives 90, 140
    // stays 140.
    menu->setMinimumWidth(static_cast<int>(values ? 107 : std::max<qreal>(object->scaled_width, 90)));
    Slider* s = &slider;
    SheetScene* sheet = &scene;
    for (int row = 0; row < rows.size(); ++row) {
        QAction* a = menu->addAction(rows[row]);
        a->setObjectName(QStringLiteral("row%1").arg(row));
        if (values) {
            a->setCheckable(true);
            a->setChecked(row == slider.position());
            QObject::connect(a, &QAction::triggered, sheet, [sheet, s, row] {
                const SliderState before = capture_slider(*s);
                choose_slider_value(*s, row);
                const SliderState after = capture_slider(*s);
                // A changed value is recorded, while the undo step depends on the whole state;
                // choosing a row that changes nothing leaves neither.
                if (!after.same_value(before))
                    record_value_change(*s);
                if (after != before)
                    sheet->push_step(new SliderValueCommand(*sheet, *s, before, after, sheet->new_gesture_serial()));
                sheet->refresh();
                emit sheet->model_changed();
            });
        } else {
            QObject::connect(a, &QAction::triggered, sheet, [sheet, object, s, row, rows] {
                // Row 0 is named after the slider's present attribute, or left empty if it has
                // none.
                const QString name = row > 0 ? rows[row] : (s->attribute() ? s->attribute()->name : QString());
                auto choice = std::make_unique<AttributeChoice>(sheet->model(), *object, *s, row);
                // The prepared choice is dropped here and no step is made.
                if (choice->result() == SliderList::ChoiceResult::Unchanged)
                    return;
                sheet->apply(std::make_unique<AttributeChoiceCommand>(*sheet, std::move(choice), name));
                sheet->refresh();
                emit sheet->model_changed();
            });
        }
    }
    scene.set_mode(std::make_unique<ChoiceListMode>(scene, slider, *menu));
    // Just under the slider: an object at y = 100 with height 50, and a slider 30 high whose top
    // is at 20, give y = 200.
    const QPointF below(owner->pos().x(),
        owner->pos().y() + object->scaled_height + object->sliders().top_of(slider) + slider.height());
    menu->popup(screen_point(scene, below));
}

} // namespace tessary
