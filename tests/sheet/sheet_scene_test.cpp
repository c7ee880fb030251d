/*
 * Exercises the sheet scene against a live model: items are built, painted into images, and judged
 * by pixel colours and geometry as well as by item state. Each test fills the model first, by the
 * fixture, by opening an example or by direct adds, then constructs a scene on it. Later changes
 * to the model are followed by refresh() or rebuild() before the scene's items are examined again.
 * The drop test goes the other way, starting with an empty model and letting the scene add to it.
 * Many checks come in pairs, one that something is shown and one that it is absent elsewhere, so
 * that a blank or uniform picture cannot pass.
 */
#include "documents/model_file.h"
#include "library/palettes.h"
#include "model/sheet_relation.h"
#include "model/slider.h"
#include "model_fixture.h"
#include "run/sheet_model.h"
#include "sheet/constant_track.h"
#include "sheet/prototype_mime.h"
#include "sheet/sheet_items.h"
#include "sheet/sheet_scene.h"
#include "sheet_fixture.h"

#include <QDataStream>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QImage>
#include <QMimeData>
#include <QPainter>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Paints one scene unit per pixel, so the pixel at (x, y) shows the scene point area.topLeft() +
// (x, y). Callers whose area starts at (0, 0) can therefore use scene coordinates as pixel
// indices.
QImage render(SheetScene& scene, const QRectF& area)
{
    QImage image(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Clearing it gives every render the same start, which
    // the pixel by pixel comparison of two renders relies on.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    return image;
}

// Filters by dynamic type, so subclasses of Item are found too. scene.items() also lists child
// items, not just top-level ones. The pointers stay owned by the scene and dangle once it drops
// the items.
template <typename Item> std::vector<Item*> items_of(SheetScene& scene)
{
    std::vector<Item*> found;
    for (QGraphicsItem* item : scene.items()) {
        if (auto* typed = dynamic_cast<Item*>(item))
            found.push_back(typed);
    }
    return found;
}

// Each test gets a fresh pair. The fixture must be declared before the model, because the model is
// constructed from the fixture's notifier and must be destroyed before it. Scenes are locals of
// the test bodies, so they go before the model they refer to.
class SheetSceneTest : public ::testing::Test {
protected:
    testing::SheetFixture fixture;
    SheetModel model{fixture.notifier};
};

TEST_F(SheetSceneTest, DrawsObjectsSlidersRelationsAndMemberLinesOfABuiltModel)
{
    const auto q = fixture.build_quantitative(model);
    // An ASSERT failure returns from the test body, so the pointers can be dereferenced below
    // without further checks.
    ASSERT_TRUE(q.first && q.second && q.proportional);
    SheetScene scene(model);
    scene.set_picture_loader(fixture.palettes.picture_loader());

    EXPECT_EQ(items_of<ObjectItem>(scene).size(), 2u);
    EXPECT_EQ(items_of<RelationItem>(scene).size(), 1u);
    ASSERT_NE(scene.item_of(q.first), nullptr);
    ASSERT_NE(scene.item_of(q.second), nullptr);
    const auto lines = items_of<MemberLinesItem>(scene);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->line_count(), 2);
    EXPECT_EQ(lines[0]->sign(), QStringLiteral("+"));

    // The slider hangs under its object's picture.
    const ObjectItem* car = scene.item_of(model.objects().get(0));
    // picture_rect() is compared with a scene position, so it is in scene coordinates. The
    // slider's top edge touches the lower edge of the picture with no gap.
    EXPECT_DOUBLE_EQ(scene.item_of(q.first)->scenePos().y(), car->picture_rect().bottom());
    EXPECT_FALSE(car->shows_placeholder());

    // The picture is painted: its middle is not the sheet's grey.
    const QImage image = render(scene, QRectF(0, 0, 600, 300));
    const QColor middle = image.pixelColor(
        static_cast<int>(car->picture_rect().center().x()), static_cast<int>(car->picture_rect().center().y()));
    EXPECT_NE(middle, SheetScene::normal_colour);

    // The inversion changes the model only; the scene is told by refresh(). The sign is then read
    // through the item found earlier, so refresh() has to update the lines in place rather than
    // replace them.
    q.proportional->toggle_inverted();
    scene.refresh();
    EXPECT_EQ(lines[0]->sign(), QStringLiteral("-"));
}

// Zoomed far out every item draws flat fills; the thumbs of a slider and
// of a constant track still show where the model has them.
TEST_F(SheetSceneTest, ZoomedFarOutTheThumbsFollowTheModel)
{
    const auto q = fixture.build_quantitative(model);
    ASSERT_TRUE(q.first && q.proportional && q.proportional->constant_control());
    SheetScene scene(model);
    scene.set_picture_loader(fixture.palettes.picture_loader());
    const ConstantTrackItem* track = nullptr;
    // The constant track is a child of the relation's item, not a top-level item. Comparing type()
    // with the class's own Type value is what makes the static_cast valid.
    for (QGraphicsItem* child : scene.item_of(q.proportional)->childItems()) {
        if (child->type() == ConstantTrackItem::Type)
            track = static_cast<ConstantTrackItem*>(child);
    }
    ASSERT_NE(track, nullptr);

    // At this scale the 800 by 400 area becomes an image of 300 by 150 pixels.
    constexpr qreal scale = 0.375;
    const QRectF area(0, 0, 800, 400);
    // Renders afresh on each call, so a colour always reflects the state after the latest
    // refresh(). Since the area starts at (0, 0), scaling the scene point is enough to find its
    // pixel: (200, 80) is looked up at (75, 30).
    const auto colour_at = [&](QPointF scene_point) {
        QImage image((area.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), image.size()), area);
        painter.end();
        const QPoint pixel = (scene_point * scale).toPoint();
        return image.pixelColor(pixel);
    };
    const auto track_thumb = [&](int position) {
        return QPointF(
            track->track_rect().left() + ConstantTrackItem::thumb_centre(position), track->track_rect().center().y());
    };
    const SliderItem* slider = scene.item_of(q.first);
    // Positions count from 1: at position 1 the thumb's left edge lies on track_left, and each
    // further position moves it one scene unit. Adding half the thumb's width gives its middle,
    // where the colour is least affected by edges.
    const auto slider_thumb = [&](int position) {
        return slider->scenePos() + QPointF(position - 1 + Slider::track_left + Slider::thumb_width / 2.0, 14);
    };
    const QColor unbound_thumb(200, 40, 40);
    const QColor slider_thumb_colour(40, 90, 200);

    struct Step {
        int constant;
        int slider;
    };
    // The two steps swap roles: the place that must hold the thumb in one must be empty in the
    // other. A thumb drawn at a fixed place fails one of them. Slider positions 10 and 60 are 50
    // units apart, still almost 19 pixels when zoomed out.
    for (const Step step : {Step{1, 10}, Step{3, 60}}) {
        SCOPED_TRACE(step.constant);
        q.proportional->constant_control()->set_position(step.constant);
        q.first->move_to_position(step.slider, false);
        scene.refresh();
        const int other_constant = step.constant == 1 ? 3 : 1;
        const int other_slider = step.slider == 10 ? 60 : 10;
        EXPECT_EQ(colour_at(track_thumb(step.constant)), unbound_thumb);
        EXPECT_NE(colour_at(track_thumb(other_constant)), unbound_thumb);
        EXPECT_EQ(colour_at(slider_thumb(step.slider)), slider_thumb_colour);
        EXPECT_NE(colour_at(slider_thumb(other_slider)), slider_thumb_colour);
    }
}

// Whatever selecting an item paints lies inside its bounds; otherwise the
// view leaves a stale edge of the frame on the screen after deselecting.
TEST_F(SheetSceneTest, TheSelectionFrameLiesInsideTheItemsBounds)
{
    const auto q = fixture.build_quantitative(model);
    ASSERT_TRUE(q.proportional);
    SheetScene scene(model);
    scene.set_picture_loader(fixture.palettes.picture_loader());
    const QRectF area(-50, -50, 900, 600);
    // An object and a relation are both tried, as each kind of item has its own bounds and frame.
    // The casts give the list one common element type.
    for (QGraphicsItem* item : {static_cast<QGraphicsItem*>(scene.item_of(model.objects().get(0))),
             static_cast<QGraphicsItem*>(scene.item_of(q.proportional))}) {
        ASSERT_NE(item, nullptr);
        // Without this the frame of the item from the previous round would still be in the plain
        // image, and its disappearance would count as a change outside this item's bounds.
        scene.clearSelection();
        const QImage plain = render(scene, area);
        item->setSelected(true);
        const QImage selected = render(scene, area);
        const QRectF bounds = item->sceneBoundingRect();
        int changed = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                if (plain.pixel(x, y) == selected.pixel(x, y))
                    continue;
                ++changed;
                // Tests the middle of the pixel, as its corner may fall right on the edge of the
                // bounds. With the area starting at -50, pixel (0, 0) stands for the scene point
                // (-49.5, -49.5).
                const QPointF at(area.left() + x + 0.5, area.top() + y + 0.5);
                ASSERT_TRUE(bounds.contains(at)) << "painted at " << at.x() << "," << at.y();
            }
        }
        // Guards against an empty pass: if selecting painted nothing, the check inside the loop
        // would never run.
        EXPECT_GT(changed, 0) << "the frame is drawn";
    }
}

// Printing and pictures of the sheet go through render(), which the scene
// draws in its own pass; the window draws through Qt's. Both must show the
// same pixels: items in their stacking order, children where their parents
// put them, and items of other kinds (the pointer's overlays) among them.
TEST_F(SheetSceneTest, RenderDrawsWhatTheWindowShows)
{
    const auto q = fixture.build_quantitative(model);
    ASSERT_TRUE(q.proportional);
    SheetScene scene(model);
    scene.set_picture_loader(fixture.palettes.picture_loader());
    // One item is selected and another highlighted so that these decorations are compared between
    // the two ways of drawing as well.
    scene.item_of(model.objects().get(0))->setSelected(true);
    scene.item_of(q.second)->set_highlighted(true);
    const QRectF area(0, 0, 640, 240);

    struct Case {
        const char* name;
        qreal scale;
        bool overlay;
    };
    for (const Case& c : {Case{"full size", 1.0, false}, Case{"zoomed out", 0.3, false},
             Case{"with an overlay", 1.0, true}, Case{"zoomed out with an overlay", 0.3, true}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QGraphicsRectItem> overlay;
        if (c.overlay) {
            // Half over the first car's picture, above everything.
            overlay = std::make_unique<QGraphicsRectItem>(QRectF(60, 30, 200, 120));
            overlay->setBrush(QColor(250, 0, 250));
            overlay->setPen(Qt::NoPen);
            overlay->setZValue(100);
            scene.addItem(overlay.get());
        }
        const QSize size = (area.size() * c.scale).toSize();
        QImage printed(size, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&printed);
            scene.render(&painter, QRectF(QPointF(0, 0), size), area);
        }

        QGraphicsView view(&scene);
        // Frame and scroll bars would take room from the viewport. Without them it has exactly the
        // size of the printed image, and the fixed scene rectangle makes both show the same area.
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setSceneRect(area);
        view.setTransform(QTransform::fromScale(c.scale, c.scale));
        view.resize(size);
        const QImage shown = view.viewport()->grab().toImage().convertToFormat(printed.format());
        // Has to hold before the loops, which read both images with the same indices.
        ASSERT_EQ(shown.size(), printed.size());

        int differing = 0;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                differing += printed.pixel(x, y) != shown.pixel(x, y);
        }
        EXPECT_EQ(differing, 0);
        if (c.overlay) {
            // Equal images alone would also result if both had left the overlay out. The scene
            // point (100, 100) lies inside its rectangle, and at scale 0.3 it is read at pixel
            // (30, 30).
            EXPECT_EQ(printed.pixelColor(QPointF(QPointF(100, 100) * c.scale).toPoint()), QColor(250, 0, 250));
            // Gives ownership back from the scene, so the unique_ptr is the one to delete the item
            // when the round ends, and the next case starts without it.
            scene.removeItem(overlay.get());
        }
    }
}

TEST_F(SheetSceneTest, AMissingPictureDrawsThePlaceholderAndTheModelStillShows)
{
    fixture.place(model, QStringLiteral("Physics"), QStringLiteral("Car.mof"), 40, 40);
    // A library entity whose picture could not be read has none.
    testing::TestEntity pictureless(QStringLiteral("Lost"));
    model.add_object(&pictureless, 300, 40);
    SheetScene scene(model);
    scene.set_picture_loader(fixture.palettes.picture_loader());

    const ObjectItem* lost = scene.item_of(model.objects().get(1));
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(lost->shows_placeholder());
    EXPECT_FALSE(scene.item_of(model.objects().get(0))->shows_placeholder());
    const QImage image = render(scene, QRectF(0, 0, 600, 300));
    const QPointF centre = lost->picture_rect().center();
    EXPECT_EQ(image.pixelColor(static_cast<int>(centre.x()), static_cast<int>(centre.y())), QColor(190, 60, 60));

    // A state picture that is not there (or not a picture) loads as nothing.
    EXPECT_TRUE(scene.picture(QStringLiteral("ActiveLibraries/Physics/missing.png")).isNull());
    EXPECT_TRUE(scene.picture(QStringLiteral("ActiveLibraries/Physics/Car.mof")).isNull());
}

TEST_F(SheetSceneTest, TheSheetColourFollowsTheViewAndTheReferenceMode)
{
    fixture.build_quantitative(model);
    SheetScene scene(model);
    // Chosen well away from the built objects, so the sampled pixel shows nothing but the sheet's
    // background.
    const QRectF empty(900, 700, 20, 20);
    EXPECT_EQ(render(scene, empty).pixelColor(10, 10), SheetScene::normal_colour);
    scene.toggle_equation_view();
    EXPECT_EQ(render(scene, empty).pixelColor(10, 10), SheetScene::equation_colour);
    scene.toggle_equation_view();
    scene.set_reference_mode(true);
    EXPECT_EQ(render(scene, empty).pixelColor(10, 10), SheetScene::reference_colour);
}

TEST_F(SheetSceneTest, TheEquationViewDrawsObjectsAsFramedTexts)
{
    fixture.build_quantitative(model);
    SheetScene scene(model);
    const ObjectItem* car = scene.item_of(model.objects().get(0));
    // Taken before the switch, so the checks below also require the framed text to occupy the same
    // rectangle as the picture did.
    const QRectF picture = car->picture_rect();
    scene.toggle_equation_view();
    const QImage image = render(scene, QRectF(0, 0, 600, 300));
    // White inside, a black frame on the edge.
    EXPECT_EQ(image.pixelColor(static_cast<int>(picture.left()) + 3, static_cast<int>(picture.bottom()) - 3),
        QColor(Qt::white));
    EXPECT_EQ(
        image.pixelColor(static_cast<int>(picture.left()), static_cast<int>(picture.center().y())), QColor(Qt::black));
}

TEST_F(SheetSceneTest, TheLogicViewLaysOutAValidRuleAndRefusesTwoIfRules)
{
    ModelDocument document;
    const ModelOpenResult opened = open_model(
        QStringLiteral(TESSARY_SOURCE_DIR "/examples/logic/teacher.mdl"), model, fixture.palettes, document);
    ASSERT_TRUE(opened.ok) << opened.error.toStdString();
    SheetScene scene(model);
    ASSERT_EQ(items_of<RelationItem>(scene).size(), 3u);

    // An empty string means the view was switched; a refusal returns a message key instead and
    // leaves the view as it was, as the end of this test shows.
    EXPECT_EQ(scene.toggle_logic_view(), QString());
    EXPECT_TRUE(scene.logic_view());
    const SheetRelation* if_rule = nullptr;
    for (int i = 0; i < model.relations().count(); ++i) {
        if (model.relations().get(i)->prototype()->get_formula() == QLatin1String("IF"))
            if_rule = model.relations().get(i);
    }
    ASSERT_NE(if_rule, nullptr);
    EXPECT_EQ(scene.item_of(if_rule)->pos(), QPointF(20, 20));
    // Leaving puts every relation back where the model keeps it.
    EXPECT_EQ(scene.toggle_logic_view(), QString());
    EXPECT_EQ(scene.item_of(if_rule)->pos(), QPointF(if_rule->x, if_rule->y));

    model.add_relation(fixture.prototype(PaletteGroupKind::Logical, QStringLiteral("IF")), 500, 500);
    // The second IF rule went straight into the model, so the scene is rebuilt from it before the
    // logic view is tried again.
    scene.rebuild();
    EXPECT_EQ(scene.toggle_logic_view(), QStringLiteral("Msg43"));
    EXPECT_FALSE(scene.logic_view());
}

TEST_F(SheetSceneTest, TheDropHandlerPlacesPrototypesOfThisProgramOnly)
{
    SheetScene scene(model);
    scene.set_palettes(&fixture.palettes);
    const ObjectList* abstract = fixture.palettes.group(PaletteGroupKind::AbstractObjects);
    const ObjectList* links = fixture.palettes.group(PaletteGroupKind::Qualitative);
    ASSERT_GT(abstract->count(), 0);
    ASSERT_GT(links->count(), 0);

    // The three fields are whether it is a relation, the group's name and the place within the
    // group, counted from 0. The caller owns the returned data.
    std::unique_ptr<QMimeData> entity(make_prototype_mime({false, abstract->get_name(), 0}));
    EXPECT_TRUE(scene.drop(*entity, QPointF(200, 200)));
    ASSERT_EQ(model.objects().count(), 1);
    EXPECT_NE(scene.item_of(model.objects().get(0)), nullptr);

    std::unique_ptr<QMimeData> relation(make_prototype_mime({true, links->get_name(), 0}));
    EXPECT_TRUE(scene.drop(*relation, QPointF(400, 200)));
    EXPECT_EQ(model.relations().count(), 1);

    // Refused: an entity format naming a relation group, a place past the
    // group's end, and data from another process.
    std::unique_ptr<QMimeData> mixed(make_prototype_mime({false, links->get_name(), 0}));
    // Places run from 0 to count() - 1, so count() is the first invalid one.
    std::unique_ptr<QMimeData> past(make_prototype_mime({false, abstract->get_name(), abstract->count()}));
    QByteArray foreign;
    // Names the same group and place as the entity accepted above, so the leading number is what
    // sets this data apart.
    QDataStream(&foreign, QIODevice::WriteOnly) << static_cast<qint64>(1) << abstract->get_name() << qint32(0);
    QMimeData stranger;
    stranger.setData(QString::fromLatin1(entity_mime_type), foreign);
    QMimeData garbage;
    // Three bytes are too few for even the leading 64-bit number, so reading it runs out of data.
    // The explicit length keeps the array at exactly these bytes.
    garbage.setData(QString::fromLatin1(entity_mime_type), QByteArray("\xff\xff\xff", 3));
    for (const QMimeData* data : {static_cast<const QMimeData*>(mixed.get()), static_cast<const QMimeData*>(past.get()),
             static_cast<const QMimeData*>(&stranger), static_cast<const QMimeData*>(&garbage)})
        EXPECT_FALSE(scene.drop(*data, QPointF(10, 10)));
    // The counts are unchanged from the two accepted drops, so a refused drop leaves nothing
    // behind in the model.
    EXPECT_EQ(model.objects().count(), 1);
    EXPECT_EQ(model.relations().count(), 1);
}

} // namespace
} // namespace tessary
