#pragma once
// The hidden key game of the message loop: Ctrl+F and Ctrl+T arm it, Home
// then asks the joke question and disarms it. Display-free, so it is tested
// without windows; the frame feeds it every key press of the program.

#include <Qt>

namespace tessary {

class HiddenKeys {
public:
    // True when this key press should ask the joke question.
    bool press(int key, Qt::KeyboardModifiers modifiers);
    bool armed_f() const { return f_; }
    bool armed_t() const { return t_; }

private:
    bool f_ = false;
    bool t_ = false;
};

} // namespace tessary
