/*
 * Checks a capture of a window on a scaled screen against the same window drawn at scale 1. It
 * counts screen pixels whose colour no window pixel beneath them has ("foreign") and window pixels
 * that no screen pixel over them shows ("lost"). The span helpers map one-dimensional pixel ranges
 * between the two grids. TextMask first marks the text-area columns where either picture varies
 * down the column, and both passes skip those columns. Faults are painted into a copy of the
 * capture, and the first foreign fault is described ahead of any lost one.
 */
#include "enlargement.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace enlargement {
namespace {

// A span of pixels, first to last.
using Span = std::pair<int, int>;

// The window pixels that a span of screen pixels lies over, in one direction.
Span Under(Span screen, double scale, int windowLength)
{
    // At scale 1.5, screen pixel 1 gives floor(0.67)=0 and ceil(1.33)-1=1, so it lies over window
    // pixels 0 and 1. Screen pixel 2 gives {1,1}. The result is clamped to the window.
    const int first = static_cast<int>(std::floor(screen.first / scale));
    const int last = static_cast<int>(std::ceil((screen.second + 1) / scale)) - 1;
    return {std::max(first, 0), std::min(last, windowLength - 1)};
}

// The screen pixels that lie over a span of window pixels, in one direction.
Span Over(Span window, double scale, int screenLength)
{
    // At scale 1.5, window pixel 1 gives floor(1.5)=1 and ceil(3)-1=2, so screen pixels 1 and 2
    // lie over it. The result is clamped to the screen.
    const int first = static_cast<int>(std::floor(window.first * scale));
    const int last = static_cast<int>(std::ceil((window.second + 1) * scale)) - 1;
    return {std::max(first, 0), std::min(last, screenLength - 1)};
}

// The screen pixels that lie wholly inside a span of window pixels.
Span WhollyInside(Span window, double scale)
{
    // Unclamped, and empty when first exceeds second. At scale 1.5, window span {1,1} gives
    // ceil(1.5)=2 and floor(3)-1=2, that is {2,2}.
    return {static_cast<int>(std::ceil(window.first * scale)),
            static_cast<int>(std::floor((window.second + 1) * scale)) - 1};
}

QRgb Colour(const QImage& image, int x, int y)
{
    // Alpha is dropped so that only RGB takes part in comparisons.
    return image.pixel(x, y) & 0xffffffu;
}

bool UniformColumn(const QImage& image, int x, Span rows)
{
    // Each row is compared with the first. A one-row or empty span counts as uniform.
    for (int y = rows.first + 1; y <= rows.second; ++y) {
        if (Colour(image, x, y) != Colour(image, x, rows.first)) return false;
    }
    return true;
}

// Marks, per window pixel, the columns of the text areas that show text.
std::vector<bool> TextMask(const QImage& window, const QImage& enlarged, double scale,
                           const std::vector<QRect>& textAreas)
{
    // Indexed as y * width + x, as isText in Compare reads it.
    std::vector<bool> text(static_cast<std::size_t>(window.width() * window.height()), false);
    for (const QRect& area : textAreas) {
        std::vector<bool> columns(static_cast<std::size_t>(window.width()), false);
        for (int x = area.left(); x <= area.right(); ++x) {
            // A window column that varies inside the area is treated as text.
            if (!UniformColumn(window, x, {area.top(), area.bottom()})) columns[static_cast<std::size_t>(x)] = true;
        }
        const Span rows = WhollyInside({area.top(), area.bottom()}, scale);
        const Span across = WhollyInside({area.left(), area.right()}, scale);
        for (int x = across.first; x <= across.second; ++x) {
            // A varying screen column is mapped back through Under, so at a fractional scale it
            // can mark two window columns.
            if (UniformColumn(enlarged, x, rows)) continue;
            const auto [first, last] = Under({x, x}, scale, window.width());
            for (int column = first; column <= last; ++column) columns[static_cast<std::size_t>(column)] = true;
        }
        // A marked column is excluded over the area's full height, not only where it varies.
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!columns[static_cast<std::size_t>(x)]) continue;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                text[static_cast<std::size_t>(y * window.width() + x)] = true;
            }
        }
    }
    return text;
}

std::string Describe(const char* what, int x, int y, QRgb colour)
{
    char text[96];
    // The output is truncated to 95 characters if the description is longer.
    std::snprintf(text, sizeof text, "%s at %d,%d: #%06x", what, x, y, colour);
    return text;
}

}  // namespace

Faults Compare(const QImage& window, const QImage& enlarged, double scale, const std::vector<QRect>& textAreas)
{
    // Both images are converted to the same format so that Colour values compare equal.
    const QImage own = window.convertToFormat(QImage::Format_RGB32);
    const QImage screen = enlarged.convertToFormat(QImage::Format_RGB32);
    const std::vector<bool> text = TextMask(own, screen, scale, textAreas);
    const auto isText = [&](int x, int y) { return text[static_cast<std::size_t>(y * own.width() + x)]; };
    Faults faults;
    faults.map = screen;

    // Foreign pass: a screen pixel is accepted if any window pixel under it has its colour, or if
    // any of them is text.
    for (int y = 0; y < screen.height(); ++y) {
        const Span rows = Under({y, y}, scale, own.height());
        for (int x = 0; x < screen.width(); ++x) {
            const Span columns = Under({x, x}, scale, own.width());
            const QRgb shown = Colour(screen, x, y);
            bool matched = false;
            bool overText = false;
            for (int wy = rows.first; wy <= rows.second; ++wy) {
                for (int wx = columns.first; wx <= columns.second; ++wx) {
                    matched = matched || Colour(own, wx, wy) == shown;
                    overText = overText || isText(wx, wy);
                }
            }
            if (matched || overText) continue;
            // The counter is incremented after the test, so only the first foreign pixel is
            // described.
            if (faults.foreign++ == 0) faults.first = Describe("screen pixel in a foreign colour", x, y, shown);
            faults.map.setPixel(x, y, qRgb(255, 0, 255));
        }
    }
    // Lost pass, which runs after the foreign pass so that faults.foreign is already final.
    for (int y = 0; y < own.height(); ++y) {
        const Span rows = Over({y, y}, scale, screen.height());
        for (int x = 0; x < own.width(); ++x) {
            if (isText(x, y)) continue;
            const Span columns = Over({x, x}, scale, screen.width());
            bool shown = false;
            for (int sy = rows.first; sy <= rows.second && !shown; ++sy) {
                for (int sx = columns.first; sx <= columns.second && !shown; ++sx) {
                    shown = Colour(screen, sx, sy) == Colour(own, x, y);
                }
            }
            if (shown) continue;
            // A lost pixel becomes the described fault only when no foreign pixel was found.
            if (faults.lost++ == 0 && faults.foreign == 0) {
                faults.first = Describe("window pixel lost", x, y, Colour(own, x, y));
            }
            // Cyan covers every screen pixel over the lost window pixel and can paint over earlier
            // magenta marks.
            for (int sy = rows.first; sy <= rows.second; ++sy) {
                for (int sx = columns.first; sx <= columns.second; ++sx) faults.map.setPixel(sx, sy, qRgb(0, 255, 255));
            }
        }
    }
    return faults;
}

}  // namespace enlargement
