/*
 * Shows one message box per library problem, in the order given, with the title and icon chosen by
 * its kind.
 */
#include "app/library_problems.h"

#include "platform/language.h"
#include "platform/notifier.h"

namespace tessary {

void report_library_problems(const std::vector<LibraryProblem>& problems, Notifier& notifier)
{
    for (const LibraryProblem& problem : problems) {
        if (problem.kind == LibraryProblem::NoLibrariesFolder) {
            notifier.show(
                library_problem_text(problem), QStringLiteral("ERROR"), Notifier::Buttons::Ok, Notifier::Icon::Error);
            continue;
        }
        // A picture that could not be written keeps the "Advice" title but gets the error icon.
        notifier.show(library_problem_text(problem), text(QStringLiteral("Advice")), Notifier::Buttons::Ok,
            problem.kind == LibraryProblem::PictureNotWritten ? Notifier::Icon::Error : Notifier::Icon::Warning);
    }
}

} // namespace tessary
