#pragma once
// Messages to the user as modal message boxes.

#include "platform/notifier.h"

class QWidget;

namespace tessary {

class MessageBoxNotifier final : public Notifier {
public:
    explicit MessageBoxNotifier(QWidget* parent = nullptr)
        : parent_(parent)
    {
    }
    void set_parent(QWidget* parent) { parent_ = parent; }

    Answer show(const QString& text, const QString& caption, Buttons buttons, Icon icon) override;

private:
    QWidget* parent_;
};

} // namespace tessary
