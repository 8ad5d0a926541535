/*
 * Maps each paper size to its width and height in points, and rounds doubles to integers with
 * halves going to even.
 */
#include "reports/TNPTypes.h"

#include <cmath>

TNPPaper PaperOf(TNPPageSize size)
{
    switch (size) {
    case psA4tate:
        return {596, 842};
    case psA4yoko:
        return {842, 596};
    case psA3tate:
        return {842, 1192};
    case psA3yoko:
        return {1192, 842};
    case psB4tate:
        return {730, 1033};
    case psB4yoko:
        return {1033, 730};
    }
    // Unlisted values give A4 portrait.
    return {596, 842};
}

int RoundHalfEven(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode rounds halves to even
}
