#pragma once
// The records of a model file, one struct per record of its streams, as
// plain values. The byte codec (model_codec.h) turns them into stream bytes
// and back; the model binding (model_binding.h) builds them from a sheet
// model and a sheet model from them; the XML twin is written from them, so
// the model file and its twin cannot say different things.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace tessary {

// The three layouts a model file may have; only ver081 is ever written.
enum class ModelFormat { ver07, ver08, ver081 };

// "ver07", "ver08" or "ver081".
QString model_format_name(ModelFormat format);

// Format marker of the "SHEET" stream written by this program.
inline constexpr int model_format_marker = 200;
// A background path is stored with its terminator in at most this many bytes.
inline constexpr int max_background_path_bytes = 260;
// The notepad carries nine texts: three long texts, then six short ones.
inline constexpr int notepad_text_count = 9;

struct SheetRecord {
    ModelFormat format = ModelFormat::ver081;
    // Empty: the sheet has no background picture.
    QString background_path;
};

// One slider that shows an attribute (the empty slider has no record).
struct SliderRecord {
    int save_id = 0;
    int attribute_index = 0;
    int position = 1; // 1..70
    int locked = 0;
    int member_role = -1; // the number of a MemberRole, or one kept as read
    int show_values = 0; // absent in ver07 (read as 0)
    double start = 0;
    double minimum = 0;
    double maximum = 0;
    double value = 0;
    // Only for objects whose attribute 0 is discrete: the EVENTUAL flag and,
    // when set, the probabilities of values 0..m (m = maximum truncated).
    bool eventual = false;
    std::vector<double> probabilities;
};

struct ObjectRecord {
    int id = 0;
    bool library = false; // an entity read from an entity library
    QString source; // entity file path (library) or prototype name (built-in)
    int x = 0;
    int y = 0;
    // Attribute 0's type of the object's prototype (1 numeric, 2 discrete,
    // 3 plain picture, 5 abstract text): decides which fields the record has.
    int kind = 0;
    // Sliders including the empty slider; 0 for plain pictures and abstract
    // objects.
    int slider_count = 0;
    QString text; // abstract objects only
    std::vector<SliderRecord> sliders; // slider_count - 1 records (or none)
};

// A condition text that is stored behind a 0/1 flag.
using FlaggedText = std::optional<QString>;

// Relation kinds as the records see them (the sheet relation's `kind`).
inline constexpr int record_kind_semi_quantitative = 1;
inline constexpr int record_kind_logical = 2;
inline constexpr int record_kind_link = 3;
inline constexpr int record_kind_logical_result = 4;
inline constexpr int record_kind_user_function = 30;
inline constexpr int record_kind_functional = 31;

// Type codes that open each kind block.
inline constexpr int block_semi_quantitative = 1;
inline constexpr int block_link = 2;
inline constexpr int block_user_function = 3;
inline constexpr int block_functional = 4;
inline constexpr int block_logical = 5;

struct SemiQuantitativeBlock {
    int inverted = 0;
    int has_constant_slider = 0;
    // The constant slider's save id, or the constant's value truncated.
    int constant = 0;
    std::array<double, 3> scale{};
    FlaggedText activation;
    FlaggedText deactivation;
    int result_linked = 0;
};

struct UserFunctionBlock {
    int inverted = 0;
    FlaggedText formula;
    QString member0_name;
    QString member1_name;
    FlaggedText activation;
    FlaggedText deactivation;
    QStringList further_names; // at most 7
};

struct FunctionalBlock {
    int inverted = 0;
    int coefficient_count = 0;
    std::array<int, 4> coefficients{};
    FlaggedText activation;
};

struct LogicalBlock {
    int result_linked = 0;
    // When result_linked: one flag per member, 1 when that member is the
    // result of another logical relation.
    std::vector<int> member_is_result;
};

struct RelationRecord {
    int file_id = 0;
    QString name; // prototype name
    int x = 0;
    int y = 0;
    int kind = 0; // decides the kind block (none for other kinds)
    std::optional<SemiQuantitativeBlock> semi_quantitative;
    std::optional<UserFunctionBlock> user_function;
    std::optional<FunctionalBlock> functional;
    std::optional<LogicalBlock> logical;
    // Labelled links only (kind 3 other than the two plain links).
    std::optional<QString> label;
    // Save ids (sliders), ids (objects) or file ids (relations).
    std::vector<int> members;
};

// The names of the two qualitative links that carry no label.
bool link_has_label(const QString& relation_name);

struct ModelRecords {
    SheetRecord sheet;
    std::vector<ObjectRecord> objects;
    std::vector<RelationRecord> relations;
    std::array<QString, notepad_text_count> notepad;
};

} // namespace tessary
