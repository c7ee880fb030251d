/*
 * Checks two layers of one class family: the answers a bare CPrototype gives by default, and the
 * picture, icon and clone behaviour of CLibraryObject. The base tests take texts and bitmaps from
 * FakeModule or pass no module at all. The library tests run on real image files that SetUp writes
 * into a temporary folder and that a ConfinedPictureLoader reads for the objects. An object
 * usually comes from entity(), after which a test changes its attribute, path or picture kind.
 * Where the choice of file or frame matters, single pixels tell which one was drawn.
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

// Knows exactly one text id (7) and one bitmap id (9). Every other id gives a null result, which
// is how the tests reach the failure paths of LoadName and LoadIcon.
class FakeModule : public PrototypeModule {
public:
    QString LoadString(int id) const override { return id == 7 ? QStringLiteral("Βαρέλι") : QString(); }
    QImage LoadBitmap(int id) const override
    {
        if (id != 9) {
            return {};
        }
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }
};

TEST(Prototype, DefaultOperations)
{
    // None of the calls below may depend on a module, since there is none here.
    CPrototype p(nullptr);
    EXPECT_EQ(p.Reserved6(5), 0);
    EXPECT_EQ(p.Reserved13(), 1);
    EXPECT_EQ(p.Reserved15(), 0);
    EXPECT_EQ(p.Reserved16(), 1);
    EXPECT_EQ(p.SelectState(1, 2.0), 0);
    EXPECT_EQ(p.SolveFromMember(0, 1.0), 0);
    EXPECT_EQ(p.AnimationSetStep(3), 0);
    EXPECT_EQ(p.AnimationQuery(3), 0);
    EXPECT_TRUE(p.GetFormula().isNull());
    // The base class drops the formula: the getter still answers null afterwards. ToggleInverted
    // and SetCoefficients below are likewise without effect on what the getters return.
    p.SetFormula("y=x");
    EXPECT_TRUE(p.GetFormula().isNull());
    EXPECT_TRUE(p.GetActivationCondition().isNull());
    EXPECT_TRUE(p.GetDeactivationCondition().isNull());
    EXPECT_EQ(p.HasActivationCondition(), 0);
    EXPECT_EQ(p.HasFreeResult(), 0);
    EXPECT_TRUE(p.GetAuxText().isNull());
    EXPECT_EQ(p.GetAuxValue(), 0);
    p.ToggleInverted();
    EXPECT_EQ(p.IsInverted(), 0);
    p.SetCoefficients(1, 2, 3, 4);
    EXPECT_EQ(p.GetCoefficientCount(), 0);
    EXPECT_EQ(p.GetCoefficient1(), 0);
    EXPECT_EQ(p.GetCoefficient4(), 0);
    EXPECT_EQ(p.GetConstantScale(), 0);
    EXPECT_EQ(p.Clone(), nullptr);
    EXPECT_EQ(p.GetPictureKind(), -1);
    EXPECT_TRUE(p.GetPicture().isNull());
    EXPECT_EQ(p.GetWidth(), 0);
    EXPECT_EQ(p.GetAttributes().count(), 0);
    // The table exists even on a fresh prototype, so callers can append to it without creating it
    // first.
    ASSERT_TRUE(p.GetStatePictures());
}

TEST(Prototype, NullTextsLeaveNameAndPathButRenameReplaces)
{
    // Null is a "leave it" value for SetName and SetIconPath, but Rename stores it. Code that
    // wants to clear a name has to go through Rename.
    CPrototype p(nullptr);
    p.SetName("Car");
    p.SetName(QString());
    EXPECT_EQ(p.GetName(), "Car");
    p.Rename(QString());
    EXPECT_TRUE(p.GetName().isNull());

    // Both path setters write the one path that GetPicturePath returns. They differ in the dirty
    // flag, which only SetPicturePath raises.
    p.SetIconPath("a.bmp");
    p.SetIconPath(QString());
    EXPECT_EQ(p.GetPicturePath(), "a.bmp");
    EXPECT_EQ(p.IsPictureDirty(), 0) << "SetIconPath does not ask for a reload";
    p.SetPicturePath("b.bmp");
    EXPECT_EQ(p.GetPicturePath(), "b.bmp");
    EXPECT_EQ(p.IsPictureDirty(), 1);
}

TEST(Prototype, LoadNameAndIconFromTheModule)
{
    FakeModule module;
    CPrototype p(&module);
    EXPECT_EQ(p.LoadName(7), 1);
    EXPECT_EQ(p.GetName(), "Βαρέλι");
    // A failed load does not keep the earlier name: it returns 0 and replaces the name with
    // "Unknown".
    EXPECT_EQ(p.LoadName(8), 0);
    EXPECT_EQ(p.GetName(), "Unknown");

    // A failed load leaves the icon unset, so the next call with a known id can still fill it.
    // Once filled, a further LoadIcon changes nothing.
    p.LoadIcon(1);
    EXPECT_TRUE(p.GetIcon().isNull());
    p.LoadIcon(9);
    EXPECT_EQ(p.GetIcon().size(), QSize(20, 10));
    const auto first = p.SharedIcon();
    p.LoadIcon(9);
    EXPECT_EQ(p.SharedIcon(), first) << "an icon that is set stays";

    CPrototype orphan(nullptr);
    EXPECT_EQ(orphan.LoadName(7), 0);
    EXPECT_EQ(orphan.GetName(), "Unknown");
}

// A picture strip of four 107-pixel frames, frame k filled with grey 40 k.
QImage strip_of_frames(int frames)
{
    // Frames are stacked downwards, frame k starting at row 107 * k, so four frames make a 107 by
    // 428 image. The greys 0, 40, 80 and 120 let one pixel identify its frame; 40 * k stays within
    // a colour byte up to k = 6.
    QImage strip(107, 107 * frames, QImage::Format_RGB32);
    for (int k = 0; k < frames; ++k) {
        for (int y = 0; y < 107; ++y) {
            for (int x = 0; x < 107; ++x) {
                strip.setPixel(x, 107 * k + y, qRgb(40 * k, 40 * k, 40 * k));
            }
        }
    }
    return strip;
}

// Lays out one temporary folder with a "library" subfolder inside it. Paths given to the loader
// are relative to the outer folder, hence the "library/" prefix in the tests. The objects get the
// loader as a plain pointer, so it lives in the fixture and outlasts the test body.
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
        // A valid picture outside the library: when it is refused, the reason can only be its
        // place, not a missing or unreadable file.
        ASSERT_TRUE(plain.save(QDir(dir.path()).filePath("outside.png")));
        loader = std::make_unique<ConfinedPictureLoader>(dir.path(), QStringList{root});
    }

    // Builds an object with a single attribute of the given type. A maximum of 3 allows the values
    // 0 to 3, one for each frame of strip.bmp.
    std::unique_ptr<CLibraryObject> entity(std::int32_t type, const QString& picture)
    {
        auto object = std::make_unique<CLibraryObject>(nullptr, loader.get());
        object->SetName("Barrel");
        object->SetCaption("Barrel caption");
        object->SetPicturePath(picture);
        auto a = std::make_unique<Attribute>(type, "Level");
        a->maximum = 3;
        object->GetAttributes().append(std::move(a));
        return object;
    }

    QTemporaryDir dir;
    QString root;
    std::unique_ptr<ConfinedPictureLoader> loader;
};

TEST_F(LibraryObjectTest, FrameRectsStayInsideTheStrip)
{
    struct Case {
        std::int32_t type;
        int int_value;
        int frame_base;
        double value;
        int y;
    };
    // The strip is 428 pixels high, so the frames start at 0, 107, 214 and 321. A discrete value
    // picks its frame directly: 9 is held at frame 3 and -2 at frame 0. A numeric value counts
    // back from frame_base: 0.6 counts as 1, 3 - 1 = 2 gives 214, while 3 - 5 is held at frame 0
    // and 3 + 40 at frame 3.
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
        EXPECT_EQ(CLibraryObject::frame_rect(a, 107 * 4), QRect(0, c.y, 107, 107))
            << c.type << " " << c.int_value << " " << c.value;
    }
    // NaN has no integer value and a strip of height 0 has no last frame, so both need their own
    // way to frame 0.
    Attribute nan_value(attribute_numeric, "v");
    nan_value.value = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(CLibraryObject::frame_rect(nan_value, 0).y(), 0);
}

TEST_F(LibraryObjectTest, DiscretePictureShowsTheChosenFrame)
{
    auto object = entity(attribute_discrete, "library/strip.bmp");
    object->GetAttributes().get(0)->int_value = 3;
    const QImage picture = object->GetPicture();
    ASSERT_EQ(picture.size(), QSize(107, 107));
    // Frame 3 was filled with 40 * 3 = 120.
    EXPECT_EQ(picture.pixel(50, 50), qRgb(120, 120, 120));
    EXPECT_EQ(object->IsUsed(), 1);
}

TEST_F(LibraryObjectTest, PlainPictureIsStretchedAndReloadedWhenThePathChanges)
{
    auto object = entity(attribute_object, "library/plain.png");
    // Pixel (100, 100) lies outside the 50 by 30 file, so it is blue only if the picture was
    // stretched to the full square.
    EXPECT_EQ(object->GetPicture().pixel(100, 100), qRgb(0, 0, 255));
    object->SetPicturePath("library/strip.bmp");
    // Near the top, the strip shows frame 0, which is black; blue here would mean that the old
    // file was still in use.
    EXPECT_EQ(object->GetPicture().pixel(50, 5), qRgb(0, 0, 0));
}

TEST_F(LibraryObjectTest, StripPicturesKeepTheirFileOnceLoaded)
{
    auto object = entity(attribute_discrete, "library/strip.bmp");
    object->GetAttributes().get(0)->int_value = 1;
    EXPECT_EQ(object->GetPicture().pixel(50, 50), qRgb(40, 40, 40));
    // Unlike the plain picture above, a strip that is loaded survives a change of path. The next
    // call only cuts another frame from it: grey 80 is frame 2, where the new file would give
    // blue.
    object->SetPicturePath("library/plain.png");
    object->GetAttributes().get(0)->int_value = 2;
    EXPECT_EQ(object->GetPicture().pixel(50, 50), qRgb(80, 80, 80)) << "the strip is not reloaded";
}

TEST_F(LibraryObjectTest, PicturesOutsideTheLibraryAreRefused)
{
    EXPECT_FALSE(loader->resolve("library/plain.png").isNull());
    EXPECT_FALSE(loader->resolve("library\\plain.png").isNull()) << "backslashes are separators";
    // The second path begins inside the library and leaves it through "..", and the third is
    // absolute and names an existing file. The check therefore has to work on the resolved
    // location, not on how the path begins.
    for (const QString& path : {QStringLiteral("outside.png"), QStringLiteral("library/../outside.png"),
             QDir(dir.path()).filePath("outside.png"), QStringLiteral("/etc/passwd"),
             QStringLiteral("library/missing.png"), QStringLiteral("")}) {
        EXPECT_TRUE(loader->resolve(path).isNull()) << qPrintable(path);
    }
    // The bytes are still a valid picture; the file name's ending alone decides.
    QFile::copy(QDir(root).filePath("plain.png"), QDir(root).filePath("plain.txt"));
    EXPECT_TRUE(loader->resolve("library/plain.txt").isNull()) << "not a picture name";
    EXPECT_TRUE(loader->load("outside.png").isNull());
}

TEST_F(LibraryObjectTest, CloneCopiesTextsAndAttributesAndSharesIconAndStates)
{
    auto object = entity(attribute_discrete, "library/strip.bmp");
    object->SetIcon(strip_of_frames(1));
    object->SetGuid("{guid}");
    object->SetDescription("A barrel");
    // The 107 by 107 image passed to SetIcon is stored scaled down.
    ASSERT_EQ(object->GetIcon().size(), QSize(69, 69)) << "icons are scaled to the palette size";
    object->SetPictureKind(1);
    object->GetStatePictures()->push_back({{{1, 2}}, "library/plain.png"});
    object->GetPicture();

    std::unique_ptr<CPrototype> a = object->Clone();
    std::unique_ptr<CPrototype> b = object->Clone();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(object->IsUsed(), 1);
    EXPECT_EQ(a->GetName(), "Barrel");
    EXPECT_EQ(a->GetCaption(), "Barrel caption");
    EXPECT_EQ(a->GetGuid(), "{guid}");
    EXPECT_EQ(a->GetDescription(), "A barrel");
    EXPECT_EQ(a->GetPictureKind(), 1);
    // Clone and original hold the same state table, so an entry added through one is seen through
    // the other. The attributes below are separate objects instead.
    EXPECT_EQ(a->GetStatePictures(), object->GetStatePictures());
    EXPECT_EQ(a->SharedIcon(), object->SharedIcon());
    EXPECT_FALSE(a->GetPicture().isNull()) << "a clone draws its own picture";
    EXPECT_NE(a->GetAttributes().get(0), object->GetAttributes().get(0));
    EXPECT_EQ(a->GetWidth(), 0);

    a->GetAttributes().get(0)->int_value = 2;
    a->Rename("Other");
    EXPECT_EQ(object->GetAttributes().get(0)->int_value, 0);
    // The original must keep its texts and attributes after both clones are destroyed.
    a.reset();
    b.reset();
    EXPECT_EQ(object->GetName(), "Barrel");
    EXPECT_EQ(object->GetCaption(), "Barrel caption");
    EXPECT_EQ(object->GetAttributes().count(), 1);
}

TEST_F(LibraryObjectTest, IconOfPictureKindOneIsThePictureFile)
{
    auto object = entity(attribute_object, "library/plain.png");
    object->SetPictureKind(1);
    // For picture kind 1 the icon comes from the picture file at its own size, without the scaling
    // to 69 by 69 that SetIcon applies.
    EXPECT_EQ(object->GetIcon().size(), QSize(50, 30));
    const auto first = object->SharedIcon();
    object->GetIcon();
    EXPECT_EQ(object->SharedIcon(), first) << "loaded once per path";
}

TEST_F(LibraryObjectTest, ObjectWithoutAttributesHasNoPicture)
{
    CLibraryObject object(nullptr, loader.get());
    EXPECT_TRUE(object.GetPicture().isNull());
    // A readable file is not enough: a text attribute gives a null picture, just as having no
    // attribute does.
    auto text = entity(attribute_text, "library/plain.png");
    EXPECT_TRUE(text->GetPicture().isNull());
}

} // namespace
} // namespace tessary
