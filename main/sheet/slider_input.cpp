// SheetScene's sliders by hand: dragging a thumb, the lock, the choice
// lists under the side button and the probability boxes of EVENTUAL
// sliders. Every value set by hand is one step of the undo stack.

#include "model/sheet_object.h"
#include "platform/language.h"
#include "run/sheet_model.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/slider_commands.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QUndoStack>

#include <cmath>

namespace tessary {

namespace {

constexpr qreal probability_box_left = 55;
constexpr qreal probability_box_width = 33;

QPoint screen_point(const SheetScene& scene, QPointF at)
{
    const QList<QGraphicsView*> views = scene.views();
    if (views.isEmpty())
        return at.toPoint();
    QGraphicsView* view = views.front();
    return view->viewport()->mapToGlobal(view->mapFromScene(at));
}

// The point relative to the top-left corner of the object's slider area.
QPoint slider_area_point(const ObjectItem& item, QPointF at)
{
    const QPointF r = at - item.pos() - QPointF(0, item.object().scaled_height);
    return QPoint(static_cast<int>(std::floor(r.x())), static_cast<int>(std::floor(r.y())));
}

ObjectItem* owner_item(SliderItem& item)
{
    QGraphicsItem* parent = item.parentItem();
    return parent && parent->type() == static_cast<int>(ItemType::Object) ? static_cast<ObjectItem*>(parent) : nullptr;
}

} // namespace

// The box a probability is typed into: Enter keeps, Escape leaves it.
class ProbabilityEditor final : public QLineEdit {
public:
    ProbabilityEditor(SheetScene& scene, Slider& slider_, int value_index_)
        : slider(&slider_)
        , value_index(value_index_)
        , scene_(&scene)
    {
        setObjectName(QStringLiteral("ProbabilityEditor"));
        connect(this, &QLineEdit::returnPressed, this, [this] { scene_->close_probability_editor(true); });
    }
    Slider* slider;
    int value_index;
    QGraphicsProxyWidget* proxy = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            scene_->close_probability_editor(false);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    SheetScene* scene_;
};

QWidget* SheetScene::probability_editor() const
{
    return probability_;
}

bool SheetScene::in_probability_editor(QPointF at) const
{
    if (!probability_ || !probability_box_)
        return false;
    const QGraphicsProxyWidget* proxy = probability_box_->proxy;
    return proxy && proxy->sceneBoundingRect().contains(at);
}

bool SheetScene::slider_press(QPointF at)
{
    if (probability_)
        close_probability_editor(false);
    QGraphicsItem* thing = thing_at(at);
    if (!thing || thing->type() != static_cast<int>(ItemType::Slider) || equation_view())
        return false;
    auto* item = static_cast<SliderItem*>(thing);
    ObjectItem* owner = owner_item(*item);
    if (!owner)
        return false;
    Slider& slider = item->slider();
    if (slider.kind() == Slider::Kind::Eventual) {
        const QPointF local = item->mapFromScene(at);
        const qreal scale = slider.scale();
        const int row = static_cast<int>(std::floor((local.y() - 20) / 20));
        const Attribute* a = slider.attribute();
        if (a && local.y() >= 20 && row < a->value_count() && local.x() >= probability_box_left * scale
            && local.x() <= (probability_box_left + probability_box_width) * scale) {
            open_probability_editor(slider, row);
            return true;
        }
    }
    if (slider.is_locked() && slider.kind() == Slider::Kind::Numeric) {
        // A locked thumb does nothing, and does not carry the object away.
        const qreal scale = slider.scale();
        const qreal nx = item->mapFromScene(at).x() - Slider::track_left * scale;
        if (scale * slider.position() < nx && nx < scale * (slider.position() + Slider::thumb_width))
            return true;
    }
    const QPoint p = slider_area_point(*owner, at);
    const SliderList::Hit hit = owner->object().sliders().dispatch_l_button_down(p.x(), p.y());
    switch (hit.action) {
    case SliderList::Action::None:
        return false;
    case SliderList::Action::BeginDrag:
        drag_slider_ = hit.slider;
        drag_before_ = capture_slider(*hit.slider);
        drag_last_ = drag_before_;
        ++slider_gesture_;
        break;
    case SliderList::Action::ToggleLock:
        undo_->push(new SliderLockCommand(*this, *hit.slider));
        emit model_changed();
        break;
    case SliderList::Action::PressButton:
    case SliderList::Action::PressLowerButton:
        button_slider_ = hit.slider;
        break;
    case SliderList::Action::CloseChoice:
        if (choice_)
            choice_->close();
        break;
    }
    refresh();
    return true;
}

bool SheetScene::slider_move(QPointF at)
{
    if (!drag_slider_)
        return false;
    Slider& slider = *drag_slider_;
    SliderItem* item = item_of(&slider);
    ObjectItem* owner = item ? owner_item(*item) : nullptr;
    if (!owner)
        return true;
    const QPoint p = slider_area_point(*owner, at);
    owner->object().sliders().dispatch_mouse_move(p.x(), p.y());
    push_drag_step(slider);
    refresh();
    return true;
}

bool SheetScene::slider_release()
{
    Slider* dragged = drag_slider_;
    Slider* pressed = button_slider_;
    if (!dragged && !pressed)
        return false;
    drag_slider_ = nullptr;
    button_slider_ = nullptr;
    SliderItem* item = item_of(dragged ? dragged : pressed);
    ObjectItem* owner = item ? owner_item(*item) : nullptr;
    if (!owner)
        return true;
    const SliderList::ChoiceRequest request = owner->object().sliders().dispatch_l_button_up();
    if (dragged) {
        // The result of a relation goes back to the value it computed.
        settle_after_drag(*dragged);
        push_drag_step(*dragged);
        refresh();
        emit model_changed();
        return true;
    }
    refresh();
    if (request.slider)
        open_choice(*request.slider, request.kind == SliderList::ChoiceKind::Values);
    return true;
}

void SheetScene::push_drag_step(Slider& slider)
{
    // The steps of one drag merge; one that ends where it began merges
    // into nothing.
    SliderState now = capture_slider(slider);
    if (now.same_value(drag_before_))
        now = drag_before_; // only the flags differ: nothing to undo
    if (now == drag_last_)
        return;
    drag_last_ = now;
    undo_->push(new SliderValueCommand(*this, slider, drag_before_, now, slider_gesture_));
}

void SheetScene::cancel_slider_drag()
{
    Slider* dragged = drag_slider_;
    if (!dragged)
        return;
    drag_slider_ = nullptr;
    SliderItem* item = item_of(dragged);
    if (ObjectItem* owner = item ? owner_item(*item) : nullptr)
        owner->object().sliders().dispatch_l_button_up();
    // Escape puts the thumb back: the steps of this drag merge into nothing.
    restore_slider(*model_, *dragged, drag_before_);
    push_drag_step(*dragged);
    refresh();
}

void SheetScene::open_selection_menu(QPoint screen)
{
    // Shift and Delete are the sheet's own; Copy fills the window's clipboard.
    popup(make_sheet_menu(band_entries(), QStringLiteral("SelectionMenu"), *this,
              [this](SheetAction action) {
                  if (action == SheetAction::DeleteSelection)
                      delete_selection();
                  else if (action == SheetAction::MoveSelection)
                      enter_move_mode();
                  else
                      emit sheet_action(action);
              }),
        screen);
}

void SheetScene::open_attribute_choice(Slider& slider)
{
    open_choice(slider, false);
}

void SheetScene::open_choice(Slider& slider, bool values)
{
    SliderItem* item = item_of(&slider);
    ObjectItem* owner = item ? owner_item(*item) : nullptr;
    if (!owner)
        return;
    if (choice_)
        choice_->close();
    SheetObject* object = &owner->object();
    const QStringList rows = values ? SliderList::value_choices(slider) : object->sliders().attribute_choices();
    auto* menu = new QMenu;
    menu->setObjectName(values ? QStringLiteral("ValueList") : QStringLiteral("AttributeChoice"));
    menu->setMinimumWidth(static_cast<int>(values ? 107 : std::max<qreal>(object->scaled_width, 90)));
    Slider* s = &slider;
    for (int row = 0; row < rows.size(); ++row) {
        QAction* a = menu->addAction(rows[row]);
        a->setObjectName(QStringLiteral("row%1").arg(row));
        if (values) {
            a->setCheckable(true);
            a->setChecked(row == slider.position());
            connect(a, &QAction::triggered, this, [this, s, row] {
                const SliderState before = capture_slider(*s);
                choose_slider_value(*s, row);
                const SliderState after = capture_slider(*s);
                if (after != before)
                    undo_->push(new SliderValueCommand(*this, *s, before, after, ++slider_gesture_));
                refresh();
                emit model_changed();
            });
        } else {
            connect(a, &QAction::triggered, this, [this, object, s, row, rows] {
                const QString name = row > 0 ? rows[row] : (s->attribute() ? s->attribute()->name : QString());
                auto choice = std::make_unique<AttributeChoice>(*model_, *object, *s, row);
                if (choice->result() == SliderList::ChoiceResult::Unchanged)
                    return;
                apply(std::make_unique<AttributeChoiceCommand>(*this, std::move(choice), name));
                refresh();
                emit model_changed();
            });
        }
    }
    choice_ = menu;
    slider.choice_open = true;
    connect(menu, &QMenu::aboutToHide, menu, [this, menu, s] {
        if (choice_ == menu) {
            choice_ = nullptr;
            // The slider may be gone by now (the choice removed it).
            for (const auto& entry : objects_) {
                if (entry.second->object().sliders().contains(s))
                    s->choice_open = false;
            }
        }
        menu->deleteLater();
    });
    const QPointF below(owner->pos().x(),
        owner->pos().y() + object->scaled_height + object->sliders().top_of(slider) + slider.height());
    menu->popup(screen_point(*this, below));
}

void SheetScene::open_probability_editor(Slider& slider, int value_index)
{
    SliderItem* item = item_of(&slider);
    const Attribute* a = slider.attribute();
    if (!item || !a)
        return;
    auto* editor = new ProbabilityEditor(*this, slider, value_index);
    editor->setText(QString::number(a->probability(value_index), 'g', 5));
    editor->selectAll();
    editor->setFixedSize(static_cast<int>(std::ceil(probability_box_width * slider.scale())) + 24, 20);
    probability_ = editor;
    probability_box_ = editor;
    editor->proxy = addWidget(editor);
    editor->proxy->setZValue(20);
    editor->proxy->setPos(item->mapToScene(QPointF(probability_box_left * slider.scale(), 20.0 + 20.0 * value_index)));
    setFocusItem(editor->proxy);
    editor->setFocus();
}

void SheetScene::close_probability_editor(bool keep)
{
    ProbabilityEditor* editor = probability_ ? probability_box_ : nullptr;
    probability_ = nullptr;
    probability_box_ = nullptr;
    if (!editor)
        return;
    Attribute* a = editor->slider->attribute();
    if (keep && a) {
        const double before = a->probability(editor->value_index);
        if (enter_probability(*a, editor->value_index, editor->text(), model_->notifier())) {
            const double after = a->probability(editor->value_index);
            if (after != before)
                undo_->push(new ProbabilityCommand(*this, *a, editor->value_index, before, after));
            update();
            emit model_changed();
        }
    }
    if (editor->proxy)
        editor->proxy->deleteLater();
}

} // namespace tessary
