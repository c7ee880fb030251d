#pragma once
// The entity being defined in the editor: a named picture with attributes,
// each attribute divided into states, and entity states that attach a
// picture to a set of attribute states. Display-free; the editor's windows
// and the entity files work on this model.

#include <QString>

#include <cstdint>
#include <vector>

class QRandomGenerator;

namespace formwright {

enum class EntityKind { Plain, Simple, Logical };
enum class DataType { Integer, Real, Boolean, Char, String, Eventual, Discrete };

// The code a data type has in the editor ("INTEGER", "REAL", ...).
const char* data_type_code(DataType type);

inline constexpr std::uint32_t new_eventual_colour = 16744576; // FF8080
// Values a discrete attribute can keep in the main program.
inline constexpr int max_logical_values = 100;
// Beyond this the combinations of states no longer fit a picture table.
inline constexpr int max_states_per_attribute = 1000;
inline constexpr int max_attributes = 255;

struct AttributeState {
    int id = 0;
    double start = 0;
    double end = 0;
    QString name;
};

struct EventualValue {
    std::uint32_t colour = new_eventual_colour;
    QString name = QStringLiteral("-");
    QString value = QStringLiteral("1.0");
};

// Why an edit of the states was refused (the editor shows the message).
enum class EditResult {
    Done,
    SingleValuedState, // an INTEGER state [a, a] cannot be split
    OnlyState, // the last state of an attribute cannot be deleted
    TooManyStates, // the attribute is at its limit of states
    WouldInvert, // a real range too narrow to split
    BadIndex,
};

class Attribute {
public:
    // A new INTEGER attribute 0..100 with one state named `name` + "1".
    explicit Attribute(QString attribute_name);

    int next_state_id = 0;
    QString name;
    QString description;
    DataType type = DataType::Integer;
    std::vector<AttributeState> states;
    QString minimum = QStringLiteral("0");
    QString maximum = QStringLiteral("100");
    QString initial = QStringLiteral("0");
    QString unit;
    std::vector<EventualValue> eventual_values;

    // Halves state i into a new state at i and the old one at i + 1.
    EditResult split_state(int i);
    // A state [0, 1] with a fresh id and no name (readers set the rest).
    void append_state();
    // Removes state i, its neighbour taking over its range. Callers remove
    // the entity states that include it first (Entity::delete_state does).
    EditResult delete_state_only(int i);

    int index_of_state_id(int id) const;
    bool is_integer() const { return type == DataType::Integer; }
};

// One attribute state an entity state includes: attribute index and the
// state's id (ids stay put while states are split and deleted).
struct StateRef {
    int attribute = 0;
    int state_id = 0;
    bool operator==(const StateRef&) const = default;
};

struct EntityState {
    QString picture_path;
    std::uint32_t colour = 0;
    std::vector<StateRef> states; // grouped by attribute, in attribute order
};

class Entity {
public:
    // `attribute_label` numbers the default attribute names: "[label0]".
    static Entity new_plain();
    static Entity new_simple(const QString& attribute_label);
    static Entity new_logical(const QString& attribute_label);

    EntityKind kind = EntityKind::Plain;
    int attribute_counter = 0;
    QString name;
    QString picture_path;
    QString description;
    QString guid;
    std::vector<Attribute> attributes;
    std::vector<EntityState> entity_states;

    bool has_attributes() const { return kind != EntityKind::Plain; }
    bool is_logical() const { return kind == EntityKind::Logical; }

    Attribute& add_property(const QString& attribute_label);
    int index_of_property(const QString& attribute_name) const;
    Attribute* find_property(const QString& attribute_name);
    EntityState& add_entity_state(QString path, std::uint32_t colour);

    // Entity states that include the given state.
    std::vector<int> users_of(StateRef state) const;
    // Deletes the entity states that include the state, then the state.
    EditResult delete_state(int attribute, int state_index);
    // Deletes an attribute and the entity states that include any of its
    // states; the last attribute stays.
    bool delete_attribute(int attribute);
    // Redivides a numeric attribute into `count` states between the limits.
    EditResult repartition_states(int attribute, int count, double minimum, double maximum);

private:
    void remove_entity_states_with(StateRef state);
};

// A new GUID: 8 hex digits, "-", 4, "-", 4, then 16 more (34 characters).
QString new_guid();
bool is_valid_guid(const QString& guid);

// A random marking colour for an entity state: each channel below 255.
std::uint32_t random_state_colour(QRandomGenerator& random);

} // namespace formwright
