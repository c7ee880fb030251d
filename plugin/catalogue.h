/*
 * Holds constexpr tables that describe prototypes as plain data. For the functional relations and
 * the frames, a row's position is its family number: the constructor receives that number, looks
 * up the row and takes size, string id and bitmap ids from it. The per-family instance records are
 * arrays of the same length, indexed by the same number. Inserting or moving a row therefore
 * changes what existing family numbers mean. The constants are inline, so several sources can
 * include them without duplicate definitions.
 */
#pragma once
// The fixed tables of primset: every class's display name (string id),
// size and bitmap ids, in the order of the exports. The display names are
// persistent keys (models find prototypes by name), so they never change.

#include <array>

namespace primset {

struct FunctionalFamily {
    int string_id;
    const char* name;
    // The constructor of FunctionalRelation sets this many coefficients to 1. It does not read the
    // -1, because family 0 takes the branch for a typed formula.
    int coefficient_count; // 0..4; -1 for the user's own formula
    // One id serves twice: the first instance loads it as its icon, the second as the picture the
    // family shares.
    int bitmap_id; // icon and picture
};

inline constexpr int function_symbol_width = 55;
inline constexpr int function_symbol_height = 45;
inline constexpr int function_picture_width = 56;
inline constexpr int function_picture_height = 46;

// The order is tied to the switch in FunctionalRelation::get_formula, which picks the formula by
// position. Row 5, for example, has 3 coefficients because case 5 writes a*x^2+b*x+c. A moved row
// needs its case moved with it, and a changed count must match the coefficients that the case
// reads.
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
    // Inset of the text on all four sides. Row 0 is 116 by 47 with margin 8, which leaves 100 by
    // 31 for the text. Twice the margin must stay below both width and height.
    int margin;
    int icon_id;
    int picture_id;
};

// The length of this table also sizes the array of shared pictures, so a new row gets its own
// record. Numbers outside the table fall back to row 0.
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

namespace primset {

// The semi-quantitative relations: y follows x with one free constant a.
struct SemiQuantitativeFamily {
    int string_id;
    const char* name;
    const char* formula;
    int constant_scale;
    int icon_id;
    int picture_id;
};

inline constexpr int relation_symbol_size = 35;

// The named positions after the table point into it by number and must follow any row that moves.
// In row 2 the term (x-x) cancels, so y equals y0 for any finite x although x still occurs in the
// formula.
inline constexpr std::array<SemiQuantitativeFamily, 12> semi_quantitative_families{{
    {4001, "Αναλογία_", "y=a*x", 0, 247, 248},
    {4000, "Αντίστροφη αναλογία_", "y=a/x", 1, 251, 252},
    {4012, "Ανάλογο Σταθερό", "y=y0+(x-x)", 0, 250, 249},
    {1058, "Μεγαλώνει-Μικραίνει", "y=a-x", 3, 283, 284},
    {1032, "Τετράγωνο", "y=a*x^2", 0, 255, 256},
    {1033, "Αντίστροφο τετράγωνο", "y=a/x^2", 2, 253, 254},
    {1052, "Ρίζα", "y=a*sqrt(x)", 0, 257, 258},
    {1056, "Ημιτονοειδής_", "y=a*sin(x)", 0, 259, 260},
    {1053, "Συνημιτονοειδής_", "y=a*cos(x)", 0, 265, 261},
    {1055, "Λογαριθμική_", "y=a*log(x)", 0, 266, 262},
    {1054, "Εκθετική_", "y=a*exp(x)", 0, 267, 263},
    {1057, "Νιοστή_", "y=x^a", 0, 268, 264},
}};
// Positions with a special shape: the constant relation has a fourth
// member y0, and "increase-decrease" copies no caption into its clones.
inline constexpr int semi_quantitative_constant = 2;
// Row 3, y=a-x: with a = 10, raising x from 3 to 4 lowers y from 7 to 6.
inline constexpr int semi_quantitative_increase_decrease = 3;
inline constexpr int semi_quantitative_proportional = 0;

// Qualitative links: lines between objects, some with a label.
struct LinkFamily {
    int string_id;
    const char* name;
    const char* kind_word;
    int members;
    bool dotted;
    bool labelled;
    int width;
    int height;
    int icon_id;
    int picture_id;
};

// The kind word does not identify a row: eight rows share "Generic-Cont" and differ in their
// member count, 2 to 9. Use the name or the string id to tell them apart.
inline constexpr std::array<LinkFamily, 13> link_families{{
    {4010, "Απλή διακεκομμένη", "Generic-DotLine", 2, true, false, 16, 22, 142, 144},
    {4011, "Απλή σύνδεση", "Generic-ContLine", 2, false, false, 16, 22, 143, 144},
    {1059, "Orange1", "Generic-ContLine", 2, false, false, 35, 35, 285, 286},
    {1060, "Orange2", "Generic-ContLine", 2, false, false, 35, 35, 287, 288},
    {4008, "Λεκτική διακεκομμένη", "Generic-Dot", 2, true, true, 127, 50, 133, 6007},
    {4007, "Λεκτική σύνδεση 2", "Generic-Cont", 2, false, true, 127, 50, 5007, 6007},
    {4020, "Λεκτική σύνδεση 3", "Generic-Cont", 3, false, true, 127, 50, 226, 6007},
    {4019, "Λεκτική σύνδεση 4", "Generic-Cont", 4, false, true, 127, 50, 221, 6007},
    {4018, "Λεκτική σύνδεση 5", "Generic-Cont", 5, false, true, 127, 50, 222, 6007},
    {4017, "Λεκτική σύνδεση 6", "Generic-Cont", 6, false, true, 127, 50, 223, 6007},
    {4016, "Λεκτική σύνδεση 7", "Generic-Cont", 7, false, true, 127, 50, 224, 6007},
    {4015, "Λεκτική σύνδεση 8", "Generic-Cont", 8, false, true, 127, 50, 225, 6007},
    {4014, "Λεκτική σύνδεση 9", "Generic-Cont", 9, false, true, 127, 50, 220, 6007},
}};
inline constexpr const char* link_label_start = "διπλό κλικ εδώ";

// Logical relations: the symbols of rules in logical modelling.
struct LogicalFamily {
    int string_id;
    const char* name;
    const char* formula;
    int members;
    const char* first_label;
    // Null in the rows with one member, so test it before building a string from it.
    const char* second_label;
    int free_result;
    int width;
    int height;
    int icon_id;
    int picture_id;
};

inline constexpr std::array<LogicalFamily, 6> logical_families{{
    {4002, "ΑΝ", "IF", 1, "1st Testing", nullptr, 1, 33, 33, 271, 277},
    {4003, "ΤΟΤΕ", "THEN", 1, "1st Testing", nullptr, 1, 33, 33, 276, 278},
    {1051, "Διαφορετικά", "ELSE", 1, "1st Testing", nullptr, 1, 33, 33, 273, 279},
    {4005, "ΚΑΙ", "and", 2, "ΚΑΙ", "AND2", 0, 33, 49, 274, 282},
    {4004, "Ή", "or", 2, "Ή", "OR2", 0, 33, 49, 272, 280},
    {4006, "ΟΧΙ", "not", 1, "ΟΧΙ", nullptr, 0, 33, 49, 275, 281},
}};

} // namespace primset
