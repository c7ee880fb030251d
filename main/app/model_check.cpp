/*
 * Compares the pupil's sheet with a reference model file and shows the outcome in a dock.
 * set_reference() picks the file; check() saves the sheet to a temporary folder, opens that copy
 * and the reference as two separate models and compares them. The hints point at parts of the
 * copy, which are traced back by position to select the parts on the sheet. The kinds of hint from
 * the last check are remembered and decide how precise the next wording is.
 */
#include "app/model_check.h"

#include "documents/model_file.h"
#include "feedback/hint_wording.h"
#include "feedback/reference_model.h"
#include "library/palettes.h"
#include "platform/language.h"
#include "platform/notifier.h"
#include "run/sheet_model.h"

#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>

namespace tessary {

namespace {

// Questions are answered No: a copy made for a check asks nobody.
class QuietNotifier final : public Notifier {
public:
    Answer show(const QString&, const QString&, Buttons, Icon) override { return Answer::No; }
};

} // namespace

// Window, model and palettes are kept as plain pointers and must outlive this object.
ModelCheck::ModelCheck(QMainWindow& window, SheetModel& model, Palettes& palettes, Hooks hooks)
    : window_(&window)
    , model_(&model)
    , palettes_(&palettes)
    , hooks_(std::move(hooks))
{
}

bool ModelCheck::set_reference(const QString& rule_file, const QString& title)
{
    const QString path = reference_model_beside(rule_file);
    // On false nothing has changed yet: an earlier reference and its title stay in force.
    if (!QFileInfo(path).isFile())
        return false;
    reference_ = path;
    title_ = title;
    // Hints seen against the old reference must not count as a repeat, so the first check against
    // the new one is general again.
    last_classes_.clear();
    return true;
}

bool ModelCheck::check()
{
    // Both run on copies read from files: the pupil's sheet keeps its values.
    QTemporaryDir scratch;
    // Each early return comes before the panel or the selection is touched, so a failed check
    // leaves the last result showing.
    if (!scratch.isValid())
        return false;
    QuietNotifier quiet;
    SheetModel pupil(quiet);
    SheetModel reference(quiet);
    ModelSaveOptions save_options;
    // Only the model file itself is read back below, so the twin is not needed.
    save_options.write_xml_twin = false;
    ModelDocument document;
    const ModelPaths copy{scratch.filePath(QStringLiteral("pupil"))};
    if (!save_model(*model_, document, copy, save_options).ok)
        return false;
    ModelDocument read;
    if (!open_model(copy.model(), pupil, *palettes_, read).ok
        || !open_model(reference_, reference, *palettes_, read).ok)
        return false;
    // The hints carry addresses of objects inside pupil, which must therefore live until the
    // selection loops are done.
    const Comparison c = compare_models(pupil, reference);

    std::vector<HintClass> classes;
    for (const Hint& h : c.hints)
        classes.push_back(h.kind);
    // Kinds are compared in order and number: {A, B} after {A, B} gives the particular wording,
    // {A} or {B, A} the general one. An empty list is no repeat.
    const bool again = !classes.empty() && classes == last_classes_;
    last_classes_ = classes;
    QStringList lines;
    for (const Hint& h : c.hints)
        lines << hint_text(h, again ? HintLevel::Particular : HintLevel::General);

    // The copy keeps the order of objects and relations: the same places
    // on the pupil's sheet are selected.
    for (int i = 0; i < model_->objects().count(); ++i)
        model_->objects().get(i)->set_selected(false);
    for (int i = 0; i < model_->relations().count(); ++i)
        model_->relations().get(i)->set_selected(false);
    for (const Hint& h : c.hints)
        for (const void* part : h.pupil_parts) {
            // If a hint names the copy's object 3, object 3 of the sheet is selected. The second
            // bound keeps the index inside the sheet's own list.
            for (int i = 0; i < pupil.objects().count() && i < model_->objects().count(); ++i)
                if (pupil.objects().get(i) == part)
                    model_->objects().get(i)->set_selected(true);
            for (int i = 0; i < pupil.relations().count() && i < model_->relations().count(); ++i)
                if (pupil.relations().get(i) == part)
                    model_->relations().get(i)->set_selected(true);
        }

    // Built at the first completed check and reused afterwards; the window is its Qt parent and
    // deletes it.
    if (!panel_) {
        panel_ = new QDockWidget(text(QStringLiteral("Feedback"), QStringLiteral("CheckPanelTitle")), window_);
        panel_->setObjectName(QStringLiteral("check_panel"));
        auto* body = new QWidget(panel_);
        auto* layout = new QVBoxLayout(body);
        verdict_ = new QLabel(body);
        verdict_->setObjectName(QStringLiteral("check_verdict"));
        verdict_->setWordWrap(true);
        // Made without a parent because the scroll area takes ownership in setWidget().
        hints_ = new QLabel;
        hints_->setObjectName(QStringLiteral("check_hints"));
        hints_->setWordWrap(true);
        hints_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        // Long hints scroll rather than being cut off in a short dock.
        auto* scroll = new QScrollArea(body);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(hints_);
        layout->addWidget(verdict_);
        layout->addWidget(scroll, 1);
        body->setMinimumHeight(180);
        panel_->setWidget(body);
        panel_->setFocusPolicy(Qt::NoFocus);
        window_->addDockWidget(Qt::RightDockWidgetArea, panel_);
    }
    verdict_->setText(verdict_text(c.verdict));
    hints_->setText(lines.join(QLatin1Char('\n')));
    // Also brings the panel back when the user has closed it since the last check.
    panel_->show();
    // Either hook may be left empty, and calling an empty std::function throws.
    if (hooks_.refresh)
        hooks_.refresh();
    if (hooks_.record)
        hooks_.record(QStringLiteral("Check Model"), {title_, verdict_name(c.verdict)});
    return true;
}

QString ModelCheck::verdict_shown() const
{
    // Before the first completed check there is no label, and the answer is an empty string.
    return verdict_ ? verdict_->text() : QString();
}

QString ModelCheck::hints_shown() const
{
    return hints_ ? hints_->text() : QString();
}

} // namespace tessary
