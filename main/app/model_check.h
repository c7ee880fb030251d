#pragma once
// "Check my model" in modelling mode 1: the pupil's model compared with the
// subject's reference model, the verdict and hints in a panel beside the
// sheet that never blocks it, the parts a hint names selected on the sheet.
// The first check of a set of hints gives them in general; asking again
// without a change names the parts.

#include "feedback/model_comparison.h"

#include <QDockWidget>
#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QMainWindow;

namespace tessary {

class Palettes;
class SheetModel;

class ModelCheck final {
public:
    struct Hooks {
        std::function<void(const QString& key, const QStringList& parts)> record; // the history
        std::function<void()> refresh; // redraw the sheet
    };
    ModelCheck(QMainWindow& window, SheetModel& model, Palettes& palettes, Hooks hooks);

    // Takes the reference model beside the subject's rule file; false when
    // the subject has none.
    bool set_reference(const QString& rule_file, const QString& title);
    bool has_reference() const { return !reference_.isEmpty(); }
    // Compares and shows; false when a model could not be read for it.
    bool check();
    QDockWidget* panel() const { return panel_; }
    QString verdict_shown() const;
    QString hints_shown() const;

private:
    QMainWindow* window_;
    SheetModel* model_;
    Palettes* palettes_;
    Hooks hooks_;
    QString reference_;
    QString title_;
    std::vector<HintClass> last_classes_;
    QDockWidget* panel_ = nullptr;
    QLabel* verdict_ = nullptr;
    QLabel* hints_ = nullptr;
};

} // namespace tessary
