#pragma once
// SheetScene: the model sheet as a QGraphicsScene. It holds one item per
// object, slider, relation and set of member lines of a SheetModel it does
// not own, the views (normal, equation, logic) and the reference-mode
// colour, the pictures the items share, and the drop handler for prototypes
// dragged from the palettes. Sheet coordinates are the model's own.

#include <QColor>
#include <QGraphicsScene>
#include <QHash>
#include <QImage>

#include <unordered_map>

class QMimeData;

namespace tessary {

class LibraryPictureLoader;
class MemberLinesItem;
class ObjectItem;
class Palettes;
class RelationItem;
class SheetModel;
class SheetObject;
class SheetRelation;
class Slider;
class SliderItem;

class SheetScene final : public QGraphicsScene {
    Q_OBJECT
public:
    enum class View { Normal, Equation, Logic };

    static const QColor normal_colour;
    static const QColor equation_colour;
    static const QColor reference_colour;

    explicit SheetScene(SheetModel& model, QObject* parent = nullptr);
    ~SheetScene() override;

    SheetModel& model() const { return *model_; }
    // Where the pictures of state combinations are loaded from; null: none.
    void set_picture_loader(const LibraryPictureLoader* loader);
    // The palettes the drop handler looks prototypes up in.
    void set_palettes(Palettes* palettes) { palettes_ = palettes; }
    Palettes* palettes() const { return palettes_; }

    // Throws every item away and makes them afresh from the model.
    void rebuild();
    // Takes up the model's state (values, positions) and repaints what changed.
    void refresh();

    View view() const { return view_; }
    bool equation_view() const { return view_ == View::Equation; }
    bool logic_view() const { return view_ == View::Logic; }
    void toggle_equation_view();
    // Switches the logic view on or off. On: the rules are checked first;
    // returns the language key of the refusal ("Msg42" … "Msg46") and leaves
    // the view as it was, or an empty string.
    QString toggle_logic_view();
    void set_reference_mode(bool on);
    bool reference_mode() const { return reference_mode_; }
    QColor background_colour() const;
    void set_background_picture(const QImage& picture);

    // A prototype dragged from a palette dropped at `at`: places a clone.
    // False when the data is not a prototype of this program's palettes.
    bool drop(const QMimeData& data, QPointF at);

    // The picture file `stored_path`, loaded once; a null image when it is
    // missing or damaged.
    QImage picture(const QString& stored_path);
    // What is drawn where a picture is missing.
    static QImage placeholder_picture();

    ObjectItem* item_of(const SheetObject* object) const;
    RelationItem* item_of(const SheetRelation* relation) const;
    SliderItem* item_of(const Slider* slider) const;
    const std::vector<MemberLinesItem*>& member_lines() const { return lines_; }

    // Called by SliderItem as its object builds it.
    void register_slider(const Slider* slider, SliderItem* item);
    void forget_slider(const Slider* slider);

signals:
    void view_changed();
    // A drop placed something new on the sheet.
    void model_changed();

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    void lay_out_rules();
    void update_scene_rect();

    SheetModel* model_;
    const LibraryPictureLoader* loader_ = nullptr;
    Palettes* palettes_ = nullptr;
    View view_ = View::Normal;
    bool reference_mode_ = false;
    QImage background_;
    QHash<QString, QImage> pictures_;
    std::unordered_map<const SheetObject*, ObjectItem*> objects_;
    std::unordered_map<const SheetRelation*, RelationItem*> relations_;
    std::unordered_map<const Slider*, SliderItem*> sliders_;
    std::vector<MemberLinesItem*> lines_;
};

} // namespace tessary
