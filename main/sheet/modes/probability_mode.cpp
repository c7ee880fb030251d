/*
 * Puts a line edit over one value row of a slider and writes the typed probability into the
 * slider's attribute. The constructor embeds the editor in the scene through a proxy widget;
 * Enter, Escape and a press elsewhere all lead to close(), which stores or drops the text, removes
 * the box and returns to selecting. The editor finds its mode through the scene, not through a
 * pointer of its own.
 */
#include "sheet/modes/probability_mode.h"

#include "model/slider_list.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/slider_commands.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <cmath>

namespace tessary {

namespace {

// Both are measured at scale 1: a slider of scale 2 has its box from x 110 to 176.
constexpr qreal probability_box_left = 55;
constexpr qreal probability_box_width = 33;

// Enter keeps, Escape leaves.
class ProbabilityEditor final : public QLineEdit {
public:
    explicit ProbabilityEditor(SheetScene& scene)
        : scene_(&scene)
    {
        setObjectName(QStringLiteral("ProbabilityEditor"));
        connect(this, &QLineEdit::returnPressed, this, [this] { close_box(true); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape) {
            event->accept();
            close_box(false);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    // The box may outlive its mode by a moment (it is deleted later).
    void close_box(bool keep)
    {
        // Comparing the editor keeps an old box from closing the mode of a newer one.
        if (auto* mode = scene_->mode_as<ProbabilityMode>(); mode && mode->editor() == this)
            mode->close(keep);
    }
    SheetScene* scene_;
};

} // namespace

int ProbabilityMode::row_at(const SliderItem& item, QPointF at)
{
    const Slider& slider = item.slider();
    const QPointF local = item.mapFromScene(at);
    const qreal scale = slider.scale();
    // Rows are 20 high below a strip of 20, whatever the scale, which stretches x alone. A local y
    // of 45 gives floor(25 / 20), row 1. Points above the first row give a negative row and are
    // refused by the y test below.
    const int row = static_cast<int>(std::floor((local.y() - 20) / 20));
    const Attribute* a = slider.attribute();
    const bool inside = a && local.y() >= 20 && row < a->value_count() && local.x() >= probability_box_left * scale
        && local.x() <= (probability_box_left + probability_box_width) * scale;
    return inside ? row : -1;
}

ProbabilityMode::ProbabilityMode(SheetScene& scene, Slider& slider, int value_index)
    : SheetMode(scene)
    , slider_(&slider)
    , value_index_(value_index)
{
    SliderItem* item = scene.item_of(&slider);
    const Attribute* a = slider.attribute();
    // Without an item or attribute the mode has no box; close() then just goes back to selecting.
    if (!item || !a)
        return;
    auto* editor = new ProbabilityEditor(scene);
    // Five significant digits are shown, so 0.123456 reads 0.12346.
    editor->setText(QString::number(a->probability(value_index), 'g', 5));
    editor->selectAll();
    editor->setFixedSize(static_cast<int>(std::ceil(probability_box_width * slider.scale())) + 24, 20);
    editor_ = editor;
    // The proxy owns the embedded editor from here on, so deleting the proxy removes both.
    proxy_ = scene.addWidget(editor);
    proxy_->setZValue(20);
    proxy_->setPos(item->mapToScene(QPointF(probability_box_left * slider.scale(), 20.0 + 20.0 * value_index)));
    // The proxy needs the scene's focus and the editor the focus within it before typed keys
    // arrive.
    scene.setFocusItem(proxy_);
    editor->setFocus();
}

ProbabilityMode::~ProbabilityMode()
{
    // Covers a mode replaced without close(). After close() a second deleteLater() on a proxy
    // still waiting is harmless, and one already gone leaves the pointer null.
    if (proxy_)
        proxy_->deleteLater();
}

QWidget* ProbabilityMode::editor() const
{
    return editor_;
}

void ProbabilityMode::close(bool keep)
{
    // A mode that has been replaced must not end its successor through done().
    if (&scene().mode() != this)
        return;
    Attribute* a = slider_->attribute();
    if (keep && a && editor_) {
        const double before = a->probability(value_index_);
        if (enter_probability(*a, value_index_, editor_->text()) == ProbabilityEntry::Taken) {
            // The value is read back after the entry, so the command holds what the attribute
            // stored, and an equal value makes no step.
            const double after = a->probability(value_index_);
            if (after != before)
                push(new ProbabilityCommand(scene(), *a, value_index_, before, after));
            scene().update();
            emit scene().model_changed();
        } else {
            model().notifier().show(text("Sliders", "Probability out of range"), text("Sliders", "Advice"));
        }
    }
    // Deletion is deferred because close() can be running inside the editor's own key handling. A
    // refused entry closes the box too.
    if (proxy_)
        proxy_->deleteLater();
    done();
}

bool ProbabilityMode::press(QGraphicsSceneMouseEvent& event)
{
    if (proxy_ && proxy_->sceneBoundingRect().contains(event.scenePos()))
        return false; // the box's own
    SheetScene& sheet = scene();
    close(false);
    // After close() the current mode is another one, and handing it the press lets the same click
    // also act on what lies beneath.
    return sheet.mode().press(event);
}

} // namespace tessary
