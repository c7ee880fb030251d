#pragma once
// The worksheet: one PDF that a teacher hands out or grades, with the
// sheet, the notepad's texts and, for every graph window, a plot of the
// values of the last run, drawn by the same renderer as the graph program.

#include "companions/run_trace.h"
#include "platform/status.h"

#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QPainter;
class QRectF;

namespace tessary {

struct WorksheetContent {
    QString title;
    // Draws the sheet into the given rectangle of the page.
    std::function<void(QPainter&, const QRectF&)> draw_sheet;
    // The notepad's fields: label and text; empty texts are left out.
    std::vector<std::pair<QString, QString>> fields;
    // The notepad's long texts: heading and text; empty ones are left out.
    std::vector<std::pair<QString, QString>> sections;
    std::vector<const RunTrace::Graph*> graphs;
    // Graph windows are open but no run was traced: the worksheet says so.
    bool graphs_without_values = false;
};

// Writes the worksheet as a PDF at `path`, whole or not at all.
Status write_worksheet(const QString& path, const WorksheetContent& content);

} // namespace tessary
