/*
 * Paints a worksheet from top to bottom into an A4 PDF: title, sheet, notes, then graphs. The
 * steps share `top`, the height at which the next block starts; drawing moves it down and a new
 * page sets it back to the upper edge. The notes become HTML and then a text document that may run
 * over several pages, while a graph is kept whole on one. The bytes go through a QSaveFile, so the
 * target is replaced only by the commit at the end, after painter and PDF writer have finished.
 */
#include "app/worksheet.h"

#include "platform/language.h"
#include "plot/plot_renderer.h"

#include <QAbstractTextDocumentLayout>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <random>

namespace tessary {

namespace {

// The page is laid out in screen pixels, so that the plot renderer's pens
// and fonts come out as they do in the graph program's window.
constexpr int page_resolution = 96;

QString plain_html(const QString& text)
{
    // Escaping has to come first: after the replacement it would also escape the inserted break
    // tags and print them as text.
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// The notepad's texts as one document, laid out to the page's width.
void notes_html(const WorksheetContent& content, QString& html)
{
    // The two-argument arg() fills both places in one pass, so a "%2" typed into a label stays as
    // typed; chained calls would put the value there.
    for (const auto& [label, value] : content.fields) {
        if (!value.trimmed().isEmpty())
            html += QStringLiteral("<p><b>%1</b> %2</p>").arg(plain_html(label), plain_html(value));
    }
    for (const auto& [heading, value] : content.sections) {
        if (!value.trimmed().isEmpty())
            html += QStringLiteral("<h3>%1</h3><p>%2</p>").arg(plain_html(heading), plain_html(value));
    }
    if (content.graphs_without_values)
        html += QStringLiteral("<h3>%1</h3><p>%2</p>")
                    .arg(plain_html(text(QStringLiteral("Worksheet graph"))),
                        plain_html(text(QStringLiteral("Worksheet no values"))));
}

// Draws `document` from `top` on, starting new pages as it needs them;
// returns where the text ended on the last page.
qreal draw_flowing(QPdfWriter& pdf, QPainter& painter, QTextDocument& document, const QRectF& page, qreal top)
{
    // The width decides where lines wrap, so it must be set before the height is read.
    document.setTextWidth(page.width());
    const qreal total = document.size().height();
    qreal done = 0;
    // `done` counts the text already drawn, `top` the place on the current page. With a page 1000
    // high, `top` at 44 and 1500 of text, the first slice is 956; the second starts at 0 on a new
    // page, takes the other 544, and 544 is returned.
    while (done < total) {
        const qreal room = page.bottom() - top;
        // A strip lower than 40 pixels is left blank. The page itself must be higher than that, or
        // the loop would never advance.
        if (room < 40) {
            pdf.newPage();
            top = page.top();
            continue;
        }
        const qreal slice = std::min(room, total - done);
        painter.save();
        // Shifting up by `done` brings the next undrawn part of the document to `top`; the
        // rectangle below is in document coordinates and clips to this slice.
        painter.translate(page.left(), top - done);
        document.drawContents(&painter, QRectF(0, done, page.width(), slice));
        painter.restore();
        done += slice;
        top += slice;
        // A new page is started only when text is left, so the caller can go on below the last
        // slice.
        if (done < total) {
            pdf.newPage();
            top = page.top();
        }
    }
    return top;
}

// One graph: X is its first series, the others are plotted over it.
void draw_graph(QPainter& painter, const RunTrace::Graph& graph, const QRectF& area)
{
    std::vector<plot::Series> series;
    // The fixed seed restarts the sequence for each graph, so colours taken from it do not change
    // from one export to the next.
    std::mt19937 random(7);
    double x_from = INFINITY, x_to = -INFINITY, y_from = INFINITY, y_to = -INFINITY;
    for (std::size_t i = 0; i < graph.legends.size(); ++i) {
        plot::Series s;
        s.name = graph.legends[i];
        s.minimum = static_cast<float>(i < graph.minimum.size() ? graph.minimum[i] : 0);
        s.maximum = static_cast<float>(i < graph.maximum.size() ? graph.maximum[i] : 0);
        s.is_x = i == 0;
        s.shown = i > 0;
        s.colour = plot::series_colour(static_cast<int>(i) + 1, random);
        for (const std::vector<double>& row : graph.rows) {
            // Short rows and non-finite values count as 0, which keeps all series equally long.
            // That 0 also enters the range below: X values 5, NaN, 9 give 0 to 9.
            const double v = i < row.size() && std::isfinite(row[i]) ? row[i] : 0.0;
            s.values.push_back(static_cast<float>(v));
            if (i == 0) {
                x_from = std::min(x_from, v);
                x_to = std::max(x_to, v);
            } else {
                y_from = std::min(y_from, v);
                y_to = std::max(y_to, v);
            }
        }
        series.push_back(std::move(s));
    }
    // The pale yellow of the graph program's points shows badly on paper.
    for (plot::Series& s : series) {
        if (s.colour == QColor(255, 255, 32))
            s.colour = QColor(190, 160, 0);
    }
    const QSize size = area.size().toSize();
    const plot::PlotView view = plot::fitted_view(size, x_from, x_to, y_from, y_to);
    // `data` only points to `series`, so the vector must be complete by now and outlive the
    // painting.
    const plot::PlotData data{&series, 0, nullptr, false};
    painter.save();
    // The plot is painted from (0, 0), so the origin moves to the area's corner. The clip keeps
    // strokes off the caption and the next block, and restore() undoes both.
    painter.translate(area.topLeft());
    painter.setClipRect(QRectF(QPointF(0, 0), area.size()));
    plot::paint_plot(painter, size, view, data, plot::PlotPaintOptions{false, false});
    painter.restore();
}

} // namespace

Status write_worksheet(const QString& path, const WorksheetContent& content)
{
    const Status failed
        = Status::error(ErrorCode::WriteFailed, text(QStringLiteral("File not written")) + QLatin1Char(' ') + path);
    // Until commit() the output is in a temporary file; each early return drops it and leaves an
    // existing worksheet at `path` as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed;
    {
        // The block ends the lives of painter and writer, in that order, before the file is
        // committed.
        QPdfWriter pdf(&file);
        pdf.setTitle(content.title);
        pdf.setCreator(QStringLiteral("Tessary"));
        pdf.setResolution(page_resolution);
        pdf.setPageLayout(QPageLayout(
            QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&pdf))
            return failed;
        // Width and height exclude the margins, and (0, 0) is the corner inside them: about 680 by
        // 1009 pixels here.
        const QRectF page = QRectF(QPointF(0, 0), QSizeF(pdf.width(), pdf.height()));

        QFont heading = painter.font();
        heading.setPointSize(16);
        heading.setBold(true);
        painter.setFont(heading);
        painter.setPen(Qt::black);
        const QRectF title_area(page.left(), page.top(), page.width(), 36);
        painter.drawText(title_area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, content.title);
        qreal top = title_area.bottom() + 8;

        // The sheet takes at most half the page.
        if (content.draw_sheet) {
            const QRectF sheet_area(page.left(), top, page.width(), page.height() * 0.5);
            // The callback may change transform, clip or pen; save and restore keep that from the
            // frame and all that follows.
            painter.save();
            content.draw_sheet(painter, sheet_area);
            painter.restore();
            painter.setPen(QPen(Qt::gray, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(sheet_area);
            top = sheet_area.bottom() + 16;
        }

        QString html;
        notes_html(content, html);
        if (!html.isEmpty()) {
            QTextDocument notes;
            // The painter still has the bold 16 point title font, so size and weight are both set
            // again.
            QFont body = painter.font();
            body.setPointSize(10);
            body.setBold(false);
            notes.setDefaultFont(body);
            notes.setDocumentMargin(0);
            notes.setHtml(html);
            top = draw_flowing(pdf, painter, notes, page, top);
        }

        // One graph per half page.
        int graph_number = 0;
        for (const RunTrace::Graph* graph : content.graphs) {
            // Skipped before the number is raised, so the captions count without gaps; draw_graph
            // also relies on at least one row for its X range.
            if (graph == nullptr || graph->rows.empty())
                continue;
            // Covers the 28 pixels of caption and the plot, with 2 to spare. On an empty page 1000
            // high the first graph ends at 478 and the next starts at 494; 494 + 480 still fits,
            // so two share a page.
            const qreal needed = page.height() * 0.45 + 30;
            if (top + needed > page.bottom()) {
                pdf.newPage();
                top = page.top();
            }
            ++graph_number;
            QFont caption = painter.font();
            caption.setPointSize(12);
            caption.setBold(true);
            painter.setFont(caption);
            painter.setPen(Qt::black);
            QStringList legends;
            for (const QString& legend : graph->legends)
                legends << legend;
            painter.drawText(QRectF(page.left(), top, page.width(), 24), Qt::AlignLeft | Qt::AlignVCenter,
                text(QStringLiteral("Worksheet graph")) + QLatin1Char(' ') + QString::number(graph_number)
                    + QStringLiteral(": ") + legends.join(QStringLiteral(", ")));
            top += 28;
            const QRectF area(page.left(), top, page.width(), page.height() * 0.45);
            draw_graph(painter, *graph, area);
            top = area.bottom() + 16;
        }
        // Ending the painter writes the rest of the PDF, so a failure here must prevent the
        // commit.
        if (!painter.end())
            return failed;
    }
    return file.commit() ? Status() : failed;
}

} // namespace tessary
