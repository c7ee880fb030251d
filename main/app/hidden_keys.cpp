/*
 * Arms on Ctrl+F and Ctrl+T in either order, ignoring other keys in between; Home without plain
 * Ctrl then fires once and disarms both.
 */
#include "app/hidden_keys.h"

namespace tessary {

bool HiddenKeys::press(int key, Qt::KeyboardModifiers modifiers)
{
    const bool control = (modifiers & Qt::ControlModifier) && !(modifiers & (Qt::AltModifier | Qt::MetaModifier));
    if (control && key == Qt::Key_F)
        f_ = true;
    else if (control && key == Qt::Key_T)
        t_ = true;
    else if (key == Qt::Key_Home && !control && f_ && t_) {
        f_ = false;
        t_ = false;
        return true;
    }
    return false;
}

} // namespace tessary
