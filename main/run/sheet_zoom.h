#pragma once
// The sheet's zoom: steps of 0.2 from 1.0, up to 1.6 and down to 0.6.
// Kept in tenths so that three steps up give exactly 1.6.

namespace tessary {

class SheetZoom {
public:
    double scale() const { return tenths_ / 10.0; }
    // False when the limit is reached and nothing changed.
    bool zoom_in()
    {
        if (tenths_ >= 15)
            return false;
        tenths_ += 2;
        return true;
    }
    bool zoom_out()
    {
        if (tenths_ <= 7)
            return false;
        tenths_ -= 2;
        return true;
    }
    void reset() { tenths_ = 10; }

private:
    int tenths_ = 10;
};

} // namespace tessary
