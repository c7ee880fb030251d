#pragma once
// The combination grid's model: one row per group of attributes, one
// column per combination. The view asks only for the cells it shows, so a
// large grid costs nothing until it is scrolled to.

#include "entities/combinations.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QPixmap>

#include <optional>
#include <set>

namespace formwright {

class EditorTexts;

class CombinationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CombinationModel(const EditorTexts& texts, QObject* parent = nullptr);

    // Shows the combinations of `entity` (null clears the grid).
    void set_combinations(const Entity* entity, std::optional<Combinations> combinations);
    const Combinations* combinations() const { return combinations_ ? &*combinations_ : nullptr; }
    // Running index of the combination in a cell, or -1.
    int running_index(int row, int column) const;
    void set_highlight(std::set<std::pair<int, int>> cells);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(
        const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) const override;
    bool dropMimeData(
        const QMimeData* data, Qt::DropAction action, int row, int column, const QModelIndex& parent) override;

signals:
    // Picture files dropped on the cell (row, column) and the cells after it.
    void pictures_dropped(int row, int column, const QStringList& paths);

private:
    QPixmap thumbnail(const QString& path) const;
    QString hint(const Combination& combination) const;

    const EditorTexts& texts_;
    const Entity* entity_ = nullptr;
    std::optional<Combinations> combinations_;
    int columns_ = 0;
    std::set<std::pair<int, int>> highlight_;
    mutable QHash<QString, QPixmap> thumbnails_;
};

} // namespace formwright
