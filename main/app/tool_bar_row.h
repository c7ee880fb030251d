#pragma once

// The row of the sheet's tool bars: each bar keeps the width of all its
// buttons, and bars that do not fit beside the others wrap into a next row,
// so that no button ever hides behind a tool bar's extension arrow.

#include <QLayout>

#include <memory>
#include <vector>

namespace tessary {

class ToolBarRowLayout final : public QLayout {
public:
    explicit ToolBarRowLayout(QWidget* parent, int spacing = 4);
    ~ToolBarRowLayout() override;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in rect (when place is true) and returns the height used.
    int arrange(const QRect& rect, bool place) const;

    std::vector<std::unique_ptr<QLayoutItem>> items_;
    int gap_;
};

} // namespace tessary
