#pragma once
// The model window's sheet driven with real mouse events, as a pupil uses
// it: palette drops, clicks on things, thumb drags, the attribute choice of
// a slider; and the streams a saved model file holds.

#include "app/model_window.h"
#include "library/palettes.h"
#include "model/slider.h"
#include "platform/compound_file.h"
#include "sheet/prototype_mime.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet/sheet_view.h"

#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace tessary::testing {

// Every stream of a compound file, by its path.
inline std::map<QString, QByteArray> streams_of(const QString& path)
{
    std::map<QString, QByteArray> out;
    const std::optional<CompoundReader> reader = CompoundReader::open(path);
    if (!reader) {
        ADD_FAILURE() << "cannot open " << path.toStdString();
        return out;
    }
    std::vector<CompoundPath> todo{{}};
    while (!todo.empty()) {
        const CompoundPath storage = todo.back();
        todo.pop_back();
        for (const QString& child : reader->children(storage)) {
            CompoundPath at = storage;
            at << child;
            if (std::optional<QByteArray> bytes = reader->read_stream(at))
                out[at.join(QLatin1Char('/'))] = *bytes;
            else
                todo.push_back(at);
        }
    }
    return out;
}

class SheetWindowDriver {
public:
    explicit SheetWindowDriver(ModelWindow& window)
        : window_(window)
    {
    }

    QWidget* viewport() const { return window_.view().viewport(); }
    QPoint at(QPointF scene_point) const { return window_.view().mapFromScene(scene_point); }
    // A point of `slider` in its own unscaled pixels.
    QPoint on(const Slider& slider, qreal x, qreal y) const
    {
        SliderItem* item = window_.scene().item_of(&slider);
        EXPECT_NE(item, nullptr);
        return item != nullptr ? at(item->mapToScene(QPointF(x, y))) : QPoint();
    }
    QPoint thumb(const Slider& slider) const { return on(slider, Slider::track_left + slider.position() + 4, 12); }

    void click(QPoint p) const
    {
        QTest::mouseMove(viewport(), p);
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, p);
    }
    void click_on(QGraphicsItem* item) const
    {
        ASSERT_NE(item, nullptr);
        click(at(item->sceneBoundingRect().center()));
    }

    // Presses the thumb, moves it `dx` pixels with the button held, lets go.
    void drag_thumb(const Slider& slider, int dx) const
    {
        const QPoint from = thumb(slider);
        QTest::mousePress(viewport(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 3; ++step) {
            const QPoint p = from + QPoint(dx * step / 3, 0);
            // QTest moves without buttons; the sheet reads the held button.
            QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(viewport()->mapToGlobal(p)), Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport(), &event);
        }
        QTest::mouseRelease(viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    }

    // Opens the attribute choice by the slider's side button and clicks
    // row `row` (0 is "Nothing"). False when the list did not show.
    bool choose_attribute(const Slider& slider, int row) const
    {
        QTest::mouseClick(viewport(), Qt::LeftButton, Qt::NoModifier, on(slider, Slider::width + 8, 12));
        QMenu* choice = window_.scene().choice_list();
        if (choice == nullptr || !QTest::qWaitForWindowExposed(choice) || row >= choice->actions().size())
            return false;
        const QPoint p = choice->actionGeometry(choice->actions().at(row)).center();
        QTest::mouseMove(choice, p);
        QTest::mouseClick(choice, Qt::LeftButton, Qt::NoModifier, p);
        return true;
    }

    // A palette drag of `prototype` dropped so that its top-left lands on
    // `top_left`.
    void drop(const Palettes& palettes, Prototype* prototype, bool is_relation, QPoint top_left) const
    {
        ASSERT_NE(prototype, nullptr);
        const ObjectList* group = nullptr;
        int index = -1;
        const auto look_in = [&](const ObjectList* g) {
            for (int i = 0; g != nullptr && group == nullptr && i < g->count(); ++i) {
                if (g->get(i) == prototype) {
                    group = g;
                    index = i;
                }
            }
        };
        for (PaletteGroupKind kind :
            {PaletteGroupKind::VisualObjects, PaletteGroupKind::AbstractObjects, PaletteGroupKind::Qualitative,
                PaletteGroupKind::SemiQuantitative, PaletteGroupKind::Logical, PaletteGroupKind::Functional})
            look_in(palettes.group(kind));
        for (const QString& library : palettes.library_names())
            look_in(palettes.library_group(library));
        ASSERT_NE(group, nullptr);
        const int w = prototype->get_width() != 0 ? prototype->get_width() : Prototype::standard_picture_size;
        const int h = prototype->get_height() != 0 ? prototype->get_height() : Prototype::standard_picture_size;
        std::unique_ptr<QMimeData> data(make_prototype_mime(PrototypeRef{is_relation, group->get_name(), index}));
        const QPoint where = at(QPointF(top_left.x() + w / 2, top_left.y() + h / 2));
        QDragEnterEvent enter(where, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &enter);
        QDragMoveEvent move(where, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        QDropEvent dropped(where, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &dropped);
        ASSERT_TRUE(dropped.isAccepted());
    }

    // The streams of the model as the window saves it to `path`.
    std::map<QString, QByteArray> saved_streams(const QString& path) const
    {
        if (!window_.save_to(path)) {
            ADD_FAILURE() << "not saved: " << path.toStdString();
            return {};
        }
        return streams_of(path);
    }

private:
    ModelWindow& window_;
};

} // namespace tessary::testing
