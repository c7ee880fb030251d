/*
 * Checks an ObjectList of prototypes: access by index, cutting it short, its trace in the log, and
 * the captions it hands out by position. The fixture fills the list with prototypes that have
 * known names, the caption "own" and one text attribute, so a test can tell what was changed and
 * what was left alone.
 */
#include "model/object_list.h"
#include "platform/language.h"
#include "platform/log.h"
#include "prototype/prototype.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tessary {
namespace {

std::vector<QString> log_lines()
{
    std::vector<QString> lines;
    for (int i = 0; i < log_ring().count(); ++i) {
        lines.push_back(log_ring().line_from_oldest(i).text);
    }
    return lines;
}

class ObjectListTest : public ::testing::Test {
protected:
    void fill(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto p = std::make_unique<Prototype>(nullptr);
            p->set_name(QStringLiteral("P%1").arg(i));
            p->set_caption(QStringLiteral("own"));
            p->get_attributes().append(std::make_unique<Attribute>(attribute_text, "Dummy"));
            list.append(p.get());
            owned.push_back(std::move(p));
        }
    }

    // The list gets bare pointers and this vector owns the objects. It is declared before the list
    // and so destroyed after it.
    std::vector<std::unique_ptr<Prototype>> owned;
    ObjectList list;
};

TEST_F(ObjectListTest, GetAndTruncateKeepTheObjects)
{
    fill(3);
    EXPECT_EQ(list.get(-1), nullptr);
    EXPECT_EQ(list.get(3), nullptr);
    EXPECT_EQ(list.get(2), owned[2].get());
    // A length equal to the count, a negative one and one past the end all leave the list as it
    // is.
    list.truncate_to(3);
    list.truncate_to(-1);
    list.truncate_to(7);
    EXPECT_EQ(list.count(), 3);
    list.truncate_to(1);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(owned[2]->get_name(), "P2");
}

TEST_F(ObjectListTest, PrintOutTracesTitleCountAndNames)
{
    fill(2);
    // Comes after fill() so that the log holds just the lines of the two calls below. The first
    // passes no title and gets the default one.
    init_log();
    list.print_out(QString());
    list.print_out("Abstract");
    EXPECT_EQ(log_lines(),
        (std::vector<QString>{"---CObjectList::PrintOut---(2 elements)", "P0", "P1", "---+",
            "---Abstract---(2 elements)", "P0", "P1", "---+"}));
}

TEST_F(ObjectListTest, CaptionsFollowPositionAndNeverRunPastEitherTable)
{
    // Captions are the language texts of these keys; "own" marks an object
    // that keeps its caption.
    struct Case {
        int kind;
        ModellingMode mode;
        int objects;
        std::vector<QString> captions;
    };
    // The object counts sit at the edges of the caption tables. Six logical captions meet seven
    // objects and thirteen link captions meet fourteen, so the last object keeps "own"; two
    // proportion objects take just the first two of their table. Kind 5 has no captions at all.
    const Case cases[] = {
        {2, ModellingMode::Quantitative, 7, {"function", "ax", "a/x", "ax2", "ax+b", "ax2+bx+g", "ax3+bx2+gx+d"}},
        {2, ModellingMode::Logical, 2, {"own", "own"}},
        {1, ModellingMode::Logical, 7, {"If", "Then", "Else", "And", "Or", "Not", "own"}},
        {1, ModellingMode::Quantitative, 2, {"Proportional", "Inverse Proportional"}},
        {0, ModellingMode::Quantitative, 14,
            {"Simple dotted Link", "Simple Link", "Elink1", "Elink2", "Editable dotted Link", "Editable Link2",
                "Editable Link3", "Editable Link4", "Editable Link5", "Editable Link6", "Editable Link7",
                "Editable Link8", "Editable Link9", "own"}},
        {5, ModellingMode::Quantitative, 1, {"own"}},
    };
    for (const Case& c : cases) {
        owned.clear();
        list.truncate_to(0);
        fill(c.objects);
        list.apply_relation_captions(c.kind, c.mode);
        const QString section = ObjectList::relation_caption_keys(c.kind, c.mode).section;
        for (int i = 0; i < c.objects; ++i) {
            const QString& key = c.captions[static_cast<std::size_t>(i)];
            EXPECT_EQ(list.get(i)->get_caption(), key == "own" ? key : text(section, key))
                << "kind " << c.kind << " position " << i;
        }
        // Kind 0 also puts a hint into the first attribute's text; the other kinds leave it empty.
        const QString first_text = list.get(0)->get_attributes().get(0)->text;
        EXPECT_EQ(first_text, c.kind == 0 ? text("Tessary", "double click here") : QString()) << "kind " << c.kind;
    }
}

TEST_F(ObjectListTest, AbstractCaptionsAlsoSetTheAdviceText)
{
    // Ten objects, so that position 9, just past the last caption at 8, shows that the end of the
    // table is respected.
    fill(10);
    list.apply_abstract_captions();
    EXPECT_EQ(list.get(0)->get_caption(), text("ABSTRACT", "Frame 1"));
    EXPECT_EQ(list.get(8)->get_caption(), text("ABSTRACT", "Cloud 3"));
    EXPECT_EQ(list.get(9)->get_caption(), "own");
    EXPECT_EQ(list.get(4)->get_attributes().get(0)->text, text("Tessary", "double click to insert text"));
}

} // namespace
} // namespace tessary
