/*
 * Exercises the base Prototype, whose operations give fixed neutral answers unless a derived class
 * replaces them, and LibraryObject, which draws pictures from files. FakeModule supplies names and
 * icons by id; the LibraryObjectTest fixture writes pictures into a temporary folder and limits a
 * loader to its library part. The type of an object's first attribute decides how it is drawn: a
 * discrete one picks a frame from a strip, while an object one stretches the file. The objects use
 * the fixture's loader through a plain pointer and so must not outlive it.
 */
#include "model/library_object.h"
#include "platform/log.h"
#include "prototype/prototype.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary {
namespace {

// Knows one string, id 7, and one bitmap, id 9. Any other id gives a null string or image, which
// is how the tests reach the failure paths.
class FakeModule : public PrototypeModule {
public:
    QString load_string(int id) const override { return id == 7 ? QStringLiteral("Βαρέλι") : QString(); }
    QImage load_bitmap(int id) const override
    {
        if (id != 9) {
            return {};
        }
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }
};

// The base class accepts the setters for formula, sign and coefficients but keeps nothing. Its
// clone is null, so a prototype that is to be copied must override clone, and the state picture
// list exists even without a picture.
TEST(Prototype, DefaultOperations)
{
    Prototype p(nullptr);
    EXPECT_EQ(p.reserved6(5), 0);
    EXPECT_EQ(p.reserved13(), 1);
    EXPECT_EQ(p.reserved15(), 0);
    EXPECT_EQ(p.reserved16(), 1);
    EXPECT_EQ(p.select_state(1, 2.0), 0);
    EXPECT_EQ(p.solve_from_member(0, 1.0), 0);
    EXPECT_EQ(p.animation_set_step(3), 0);
    EXPECT_EQ(p.animation_query(3), 0);
    EXPECT_TRUE(p.get_formula().isNull());
    p.set_formula("y=x");
    EXPECT_TRUE(p.get_formula().isNull());
    EXPECT_TRUE(p.get_activation_condition().isNull());
    EXPECT_TRUE(p.get_deactivation_condition().isNull());
    EXPECT_EQ(p.has_activation_condition(), 0);
    EXPECT_EQ(p.has_free_result(), 0);
    EXPECT_TRUE(p.get_aux_text().isNull());
    EXPECT_EQ(p.get_aux_value(), 0);
    p.toggle_inverted();
    EXPECT_EQ(p.is_inverted(), 0);
    p.set_coefficients(1, 2, 3, 4);
    EXPECT_EQ(p.get_coefficient_count(), 0);
    EXPECT_EQ(p.get_coefficient1(), 0);
    EXPECT_EQ(p.get_coefficient4(), 0);
    EXPECT_EQ(p.get_constant_scale(), 0);
    EXPECT_EQ(p.clone(), nullptr);
    EXPECT_EQ(p.get_picture_kind(), -1);
    EXPECT_TRUE(p.get_picture().isNull());
    EXPECT_EQ(p.get_width(), 0);
    EXPECT_EQ(p.get_attributes().count(), 0);
    ASSERT_TRUE(p.get_state_pictures());
}

// A null text means "leave it" to set_name and the two path setters tried here, but rename stores
// it. Both path setters write the same path, and only set_picture_path marks the picture for
// reloading.
TEST(Prototype, NullTextsLeaveNameAndPathButRenameReplaces)
{
    Prototype p(nullptr);
    p.set_name("Car");
    p.set_name(QString());
    EXPECT_EQ(p.get_name(), "Car");
    p.rename(QString());
    EXPECT_TRUE(p.get_name().isNull());

    p.set_icon_path("a.bmp");
    p.set_icon_path(QString());
    EXPECT_EQ(p.get_picture_path(), "a.bmp");
    EXPECT_EQ(p.is_picture_dirty(), 0) << "SetIconPath does not ask for a reload";
    p.set_picture_path("b.bmp");
    EXPECT_EQ(p.get_picture_path(), "b.bmp");
    EXPECT_EQ(p.is_picture_dirty(), 1);
}

TEST(Prototype, LoadNameAndIconFromTheModule)
{
    FakeModule module;
    Prototype p(&module);
    EXPECT_EQ(p.load_name(7), 1);
    EXPECT_EQ(p.get_name(), "Βαρέλι");
    // A missing string does not keep the earlier name: it is replaced by "Unknown" and the result
    // is 0.
    EXPECT_EQ(p.load_name(8), 0);
    EXPECT_EQ(p.get_name(), "Unknown");

    // A failed load leaves the icon empty, so the next call can still fill it. Once an icon is
    // set, a further load returns without replacing it.
    p.load_icon(1);
    EXPECT_TRUE(p.get_icon().isNull());
    p.load_icon(9);
    EXPECT_EQ(p.get_icon().size(), QSize(20, 10));
    const auto first = p.shared_icon();
    p.load_icon(9);
    EXPECT_EQ(p.shared_icon(), first) << "an icon that is set stays";

    // A prototype without a module behaves as if the id were missing.
    Prototype orphan(nullptr);
    EXPECT_EQ(orphan.load_name(7), 0);
    EXPECT_EQ(orphan.get_name(), "Unknown");
}

// A picture strip of four 107-pixel frames, frame k filled with grey 40 k.
QImage strip_of_frames(int frames)
{
    QImage strip(107, 107 * frames, QImage::Format_RGB32);
    for (int k = 0; k < frames; ++k) {
        for (int y = 0; y < 107; ++y) {
            for (int x = 0; x < 107; ++x) {
                // Each frame has its own grey, 0, 40, 80 and 120 for four frames, so one pixel is
                // enough to tell which frame was drawn.
                strip.setPixel(x, 107 * k + y, qRgb(40 * k, 40 * k, 40 * k));
            }
        }
    }
    return strip;
}

// Sets up a temporary folder with a four-frame strip and a plain blue picture in its library
// subfolder, and the same blue picture beside that subfolder.
class LibraryObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = QDir(dir.path()).filePath("library");
        ASSERT_TRUE(QDir().mkpath(root));
        ASSERT_TRUE(strip_of_frames(4).save(QDir(root).filePath("strip.bmp")));
        QImage plain(50, 30, QImage::Format_RGB32);
        plain.fill(Qt::blue);
        ASSERT_TRUE(plain.save(QDir(root).filePath("plain.png")));
        // The file outside really exists, so a refusal cannot be put down to a missing file.
        ASSERT_TRUE(plain.save(QDir(dir.path()).filePath("outside.png")));
        // Relative paths start at the temporary folder, which is why the tests write
        // "library/...", while only the library subfolder is an allowed root.
        loader = std::make_unique<ConfinedPictureLoader>(dir.path(), QStringList{root});
    }

    std::unique_ptr<LibraryObject> entity(std::int32_t type, const QString& picture)
    {
        auto object = std::make_unique<LibraryObject>(nullptr, loader.get());
        object->set_name("Barrel");
        object->set_caption("Barrel caption");
        object->set_picture_path(picture);
        auto a = std::make_unique<Attribute>(type, "Level");
        // Values 0 to 3 match the four frames of the strip.
        a->maximum = 3;
        object->get_attributes().append(std::move(a));
        return object;
    }

    // Members are destroyed in reverse order, so the loader goes first and the temporary folder is
    // removed last.
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<ConfinedPictureLoader> loader;
};

// A strip of 428 pixels has frames starting at 0, 107, 214 and 321. A discrete value is the frame
// number, held to 0..3, so 9 gives 321 and -2 gives 0. A numeric value counts down from
// frame_base: 0.6 from base 3 lands in frame 2 at 214, 5 is held at the first frame and -40 at the
// last.
TEST_F(LibraryObjectTest, FrameRectsStayInsideTheStrip)
{
    struct Case {
        std::int32_t type;
        int int_value;
        int frame_base;
        double value;
        int y;
    };
    const Case cases[] = {
        {attribute_discrete, 3, 0, 0, 321},
        {attribute_discrete, 0, 0, 0, 0},
        {attribute_discrete, 9, 0, 0, 321},
        {attribute_discrete, -2, 0, 0, 0},
        {attribute_numeric, 0, 3, 0.6, 214},
        {attribute_numeric, 0, 3, 5, 0},
        {attribute_numeric, 0, 3, -40, 321},
    };
    for (const Case& c : cases) {
        Attribute a(c.type, "v");
        a.int_value = c.int_value;
        a.frame_base = c.frame_base;
        a.value = c.value;
        EXPECT_EQ(LibraryObject::frame_rect(a, 107 * 4), QRect(0, c.y, 107, 107))
            << c.type << " " << c.int_value << " " << c.value;
    }
    // NaN has no frame and a height of 0 has none to offer; the result must still be the top of
    // the strip.
    Attribute nan_value(attribute_numeric, "v");
    nan_value.value = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(LibraryObject::frame_rect(nan_value, 0).y(), 0);
}

TEST_F(LibraryObjectTest, DiscretePictureShowsTheChosenFrame)
{
    auto object = entity(attribute_discrete, "library/strip.bmp");
    object->get_attributes().get(0)->int_value = 3;
    const QImage picture = object->get_picture();
    ASSERT_EQ(picture.size(), QSize(107, 107));
    // Value 3 selects the last frame, whose grey is 3 * 40 = 120.
    EXPECT_EQ(picture.pixel(50, 50), qRgb(120, 120, 120));
    EXPECT_EQ(object->is_used(), 1);
}

TEST_F(LibraryObjectTest, PlainPictureIsStretchedAndReloadedWhenThePathChanges)
{
    auto object = entity(attribute_object, "library/plain.png");
    // The file is only 50 by 30, so this pixel exists only after stretching.
    EXPECT_EQ(object->get_picture().pixel(100, 100), qRgb(0, 0, 255));
    object->set_picture_path("library/strip.bmp");
    // The black frame 0 fills about the first 26 rows when the strip is squeezed into 107, so row
    // 5 is black; blue would mean the old picture was still in use.
    EXPECT_EQ(object->get_picture().pixel(50, 5), qRgb(0, 0, 0));
}

// The strip has to be fetched once before the path changes. After that the value still selects
// frames, so 2 gives grey 80, but they come from the strip already loaded, unlike the plain
// picture in the test above.
TEST_F(LibraryObjectTest, StripPicturesKeepTheirFileOnceLoaded)
{
    auto object = entity(attribute_discrete, "library/strip.bmp");
    object->get_attributes().get(0)->int_value = 1;
    EXPECT_EQ(object->get_picture().pixel(50, 50), qRgb(40, 40, 40));
    object->set_picture_path("library/plain.png");
    object->get_attributes().get(0)->int_value = 2;
    EXPECT_EQ(object->get_picture().pixel(50, 50), qRgb(80, 80, 80)) << "the strip is not reloaded";
}

TEST_F(LibraryObjectTest, PicturesOutsideTheLibraryAreRefused)
{
    EXPECT_FALSE(loader->resolve("library/plain.png").isNull());
    EXPECT_FALSE(loader->resolve("library\\plain.png").isNull()) << "backslashes are separators";
    // The second path starts in the allowed folder and leaves it through "..", so comparing the
    // start of the text is not enough. The absolute paths show that the rule holds without the
    // base folder too.
    for (const QString& path : {QStringLiteral("outside.png"), QStringLiteral("library/../outside.png"),
             QDir(dir.path()).filePath("outside.png"), QStringLiteral("/etc/passwd"),
             QStringLiteral("library/missing.png"), QStringLiteral("")}) {
        EXPECT_TRUE(loader->resolve(path).isNull()) << qPrintable(path);
    }
    // The same picture data under another suffix, inside the library, so only the file name can be
    // the reason for the refusal.
    QFile::copy(QDir(root).filePath("plain.png"), QDir(root).filePath("plain.txt"));
    EXPECT_TRUE(loader->resolve("library/plain.txt").isNull()) << "not a picture name";
    EXPECT_TRUE(loader->load("outside.png").isNull());
}

TEST_F(LibraryObjectTest, CloneCopiesTextsAndAttributesAndSharesIconAndStates)
{
    auto object = entity(attribute_discrete, "library/strip.bmp");
    object->set_icon(strip_of_frames(1));
    object->set_guid("{guid}");
    object->set_description("A barrel");
    ASSERT_EQ(object->get_icon().size(), QSize(69, 69)) << "icons are scaled to the palette size";
    object->set_picture_kind(1);
    object->get_state_pictures()->push_back({{{1, 2}}, "library/plain.png"});
    // The source has its picture loaded before it is cloned, so the check on the clone below shows
    // that a clone of a drawn object can draw as well.
    object->get_picture();

    std::unique_ptr<Prototype> a = object->clone();
    std::unique_ptr<Prototype> b = object->clone();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(object->is_used(), 1);
    EXPECT_EQ(a->get_name(), "Barrel");
    EXPECT_EQ(a->get_caption(), "Barrel caption");
    EXPECT_EQ(a->get_guid(), "{guid}");
    EXPECT_EQ(a->get_description(), "A barrel");
    EXPECT_EQ(a->get_picture_kind(), 1);
    // Pointer comparisons: the state pictures and the icon are the same objects in source and
    // clone, whereas the attributes below must differ.
    EXPECT_EQ(a->get_state_pictures(), object->get_state_pictures());
    EXPECT_EQ(a->shared_icon(), object->shared_icon());
    EXPECT_FALSE(a->get_picture().isNull()) << "a clone draws its own picture";
    EXPECT_NE(a->get_attributes().get(0), object->get_attributes().get(0));
    EXPECT_EQ(a->get_width(), 0);

    a->get_attributes().get(0)->int_value = 2;
    a->rename("Other");
    EXPECT_EQ(object->get_attributes().get(0)->int_value, 0);
    // Destroying the clones must leave the source intact, as it shares the icon and the state
    // pictures with them.
    a.reset();
    b.reset();
    EXPECT_EQ(object->get_name(), "Barrel");
    EXPECT_EQ(object->get_caption(), "Barrel caption");
    EXPECT_EQ(object->get_attributes().count(), 1);
}

TEST_F(LibraryObjectTest, IconOfPictureKindOneIsThePictureFile)
{
    auto object = entity(attribute_object, "library/plain.png");
    object->set_picture_kind(1);
    // The file keeps its own size here, unlike an icon given through set_icon, which is scaled to
    // 69 by 69.
    EXPECT_EQ(object->get_icon().size(), QSize(50, 30));
    const auto first = object->shared_icon();
    object->get_icon();
    EXPECT_EQ(object->shared_icon(), first) << "loaded once per path";
}

TEST_F(LibraryObjectTest, ObjectWithoutAttributesHasNoPicture)
{
    LibraryObject object(nullptr, loader.get());
    EXPECT_TRUE(object.get_picture().isNull());
    // The picture file is valid this time; the text type of the first attribute alone leaves the
    // object without a picture.
    auto text = entity(attribute_text, "library/plain.png");
    EXPECT_TRUE(text->get_picture().isNull());
}

} // namespace
} // namespace tessary
