#pragma once
// Watches the sheet objects of the entity on trial: each time the attribute
// states of one of them form another combination (a slider moved), that
// object's pairs go to the entity editor, so that its grid follows the sheet.

#include "run/sheet_model.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace tessary {

class TrialWatch {
public:
    using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;
    using Send = std::function<void(const Pairs&)>;

    TrialWatch(SheetModel& model, Send send);

    // The entity on trial; an empty GUID stops the watch.
    void watch(const QString& guid);
    const QString& guid() const { return guid_; }
    // Sends the pairs of every trial object whose combination changed since
    // the last look; returns how many were sent.
    int look();

private:
    SheetModel* model_;
    Send send_;
    QString guid_;
    std::map<unsigned, Pairs> last_; // by object serial
};

} // namespace tessary
