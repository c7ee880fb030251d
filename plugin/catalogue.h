#pragma once
// The fixed tables of primset: every class's display name (string id),
// size and bitmap ids, in the order of the exports. The display names are
// persistent keys (models find prototypes by name), so they never change.

#include <array>

namespace primset {

struct FunctionalFamily {
    int string_id;
    const char* name;
    int coefficient_count; // 0..4; -1 for the user's own formula
    int bitmap_id; // icon and picture
};

inline constexpr int function_symbol_width = 55;
inline constexpr int function_symbol_height = 45;
inline constexpr int function_picture_width = 56;
inline constexpr int function_picture_height = 46;

inline constexpr std::array<FunctionalFamily, 16> functional_families{{
    {4022, "Συνάρτηση", -1, 246},
    {1037, "Αναλογία", 1, 232},
    {1043, "Αντίστροφη Αναλογία", 1, 239},
    {1036, "Παραβολή", 1, 231},
    {1045, "Α βαθμού Γραμμική", 2, 240},
    {1046, "Πολυώνυμο β βαθμού", 3, 242},
    {1048, "Πολυώνυμο γ βαθμού", 4, 241},
    {1050, "Τετραγωνική Ρίζα", 0, 245},
    {1042, "Ημιτονοειδής", 0, 244},
    {1041, "Συνημιτονοειδής", 0, 243},
    {1038, "Εφαπτόμενη", 0, 233},
    {1039, "Λογάριθμος", 0, 234},
    {1040, "Εκθετική", 0, 235},
    {1047, "Ομογραφική", 4, 236},
    {1044, "ax^3", 1, 237},
    {1049, "Νιοστή Δύναμη", 1, 238},
}};

struct AbstractFamily {
    int string_id;
    const char* name;
    int width;
    int height;
    int margin;
    int icon_id;
    int picture_id;
};

inline constexpr std::array<AbstractFamily, 9> abstract_families{{
    {1013, "Πλαίσιο 1", 116, 47, 8, 160, 163},
    {1012, "Πλαίσιο 2", 113, 42, 5, 159, 162},
    {1011, "Πλαίσιο 3", 113, 42, 4, 158, 161},
    {1019, "Σ. Πλαίσιο 1", 116, 49, 7, 175, 172},
    {1018, "Σ. Πλαίσιο 2", 115, 44, 5, 174, 171},
    {1017, "Σ. Πλαίσιο 3", 112, 40, 4, 173, 170},
    {1016, "Συννεφάκι 1", 116, 62, 16, 166, 169},
    {1015, "Συννεφάκι 2", 114, 57, 12, 165, 168},
    {1014, "Συννεφάκι 3", 112, 52, 8, 164, 167},
}};

inline constexpr int abstract_icon_width = 64;
inline constexpr int abstract_icon_height = 36;

inline constexpr int clock_string_id = 1000;
inline constexpr const char* clock_name = "Ρολόι";
inline constexpr int chronometer_string_id = 1035;
inline constexpr const char* chronometer_name = "Χρονόμετρο";

} // namespace primset
