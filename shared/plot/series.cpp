/*
 * Gives the counts 1 to 5 fixed colours and draws one for any other count, zero included, which
 * advances the caller's generator and so depends on earlier draws.
 */
#include "plot/series.h"

namespace tessary::plot {

QColor series_colour(int count, std::mt19937& random)
{
    switch (count) {
    case 1:
        return QColor(107, 157, 194);
    case 2:
        return QColor(183, 170, 215);
    case 3:
        return QColor(4, 172, 181);
    case 4:
        return QColor(255, 128, 64);
    case 5:
        return QColor(255, 255, 32);
    default: {
        std::uniform_int_distribution<int> red(0, 252), green(0, 153), blue(0, 252);
        return QColor(red(random), green(random), blue(random));
    }
    }
}

} // namespace tessary::plot
