#pragma once
// Things of a model being read, found by the running id the file gives
// them. A file written here numbers objects, sliders and relations from 0
// without gaps, so the ids index a vector: a lookup is one load instead of
// a walk through a hash table that a large model no longer keeps in cache.
// Ids outside the expected range (negative, or a file of scattered
// numbers) go to a hash, so any file is still read.

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tessary {

template <typename T> class IdIndex {
public:
    // Ids 0..expected-1 are kept in the vector.
    explicit IdIndex(std::size_t expected)
        : dense_(expected)
    {
    }

    // False, and nothing changed, when the id is taken.
    bool insert(int id, const T& value)
    {
        if (std::optional<T>* slot = dense_slot(id)) {
            if (slot->has_value()) {
                return false;
            }
            *slot = value;
            return true;
        }
        return sparse_.emplace(id, value).second;
    }

    // Null when the id is not taken.
    const T* find(int id) const
    {
        if (id >= 0 && static_cast<std::size_t>(id) < dense_.size()) {
            const std::optional<T>& slot = dense_[static_cast<std::size_t>(id)];
            return slot ? &*slot : nullptr;
        }
        const auto it = sparse_.find(id);
        return it != sparse_.end() ? &it->second : nullptr;
    }

    bool contains(int id) const { return find(id) != nullptr; }

private:
    std::optional<T>* dense_slot(int id)
    {
        return id >= 0 && static_cast<std::size_t>(id) < dense_.size() ? &dense_[static_cast<std::size_t>(id)]
                                                                       : nullptr;
    }

    std::vector<std::optional<T>> dense_;
    std::unordered_map<int, T> sparse_;
};

} // namespace tessary
