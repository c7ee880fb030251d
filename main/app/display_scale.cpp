/*
 * Switches the application between its normal fonts and enlarged copies, and reads and stores that
 * choice in the settings. The normal fonts are captured once and each change starts from them, so
 * repeated calls do not add up. The current state is kept in large_text_on, from which
 * text_scale() answers.
 */
#include "app/display_scale.h"

#include "platform/settings.h"

#include <QApplication>
#include <QFont>

#include <utility>
#include <vector>

namespace tessary {

namespace {

const QString section = QStringLiteral("DISPLAY");
const QString key = QStringLiteral("LargeText");

// Styles and desktop themes give some kinds of widget fonts of their own
// (menus, message boxes, tool tips...); those grow with the rest.
constexpr const char* classes_with_own_fonts[] = {"QMenuBar", "QMenu", "QMessageBox", "QLabel", "QTipLabel",
    "QStatusBar", "QMdiSubWindowTitleBar", "QDockWidgetTitle", "QPushButton", "QCheckBox", "QRadioButton",
    "QToolButton", "QAbstractItemView", "QListView", "QHeaderView", "QListBox", "QMenuItem", "QComboMenuItem",
    "QComboLineEdit", "QSmallFont", "QMiniFont", "QTabBar", "QGroupBox", "QLineEdit", "QAbstractSpinBox"};

bool large_text_on = false;

struct NormalFonts {
    QFont application;
    std::vector<std::pair<const char*, QFont>> classes;
};

const NormalFonts& normal_fonts()
{
    // Filled on the first call only, so that call must come before any font is changed here.
    static const NormalFonts fonts = [] {
        NormalFonts normal{QApplication::font(), {}};
        for (const char* name : classes_with_own_fonts)
            normal.classes.emplace_back(name, QApplication::font(name));
        return normal;
    }();
    return fonts;
}

QFont enlarged(QFont font)
{
    // A font sized in pixels reports a point size of -1, hence the second branch. 10 points become
    // 15, and 13 pixels become 20 (19.5 rounded).
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * large_text_factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * large_text_factor));
    return font;
}

} // namespace

bool large_text_setting(const Settings& settings)
{
    return settings.read_int(section, key, 0) != 0;
}

bool store_large_text_setting(Settings& settings, bool on)
{
    return settings.write_int(section, key, on ? 1 : 0);
}

void apply_large_text(bool on)
{
    // Must stay ahead of setFont(), or enlarged fonts would be captured as the normal ones.
    const NormalFonts& normal = normal_fonts();
    large_text_on = on;
    QApplication::setFont(on ? enlarged(normal.application) : normal.application);
    // A class with a font of its own does not follow the application font, so each is set by name.
    for (const auto& [name, font] : normal.classes)
        QApplication::setFont(on ? enlarged(font) : font, name);
}

double text_scale()
{
    return large_text_on ? large_text_factor : 1.0;
}

} // namespace tessary
