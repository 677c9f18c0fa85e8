#pragma once

// Whether a capture of a window on an enlarged screen is that window as drawn
// at its own pixels, enlarged.

#include <QImage>
#include <QRect>

#include <string>
#include <vector>

namespace enlargement {

struct Faults {
    // Screen pixels in a colour that none of the window pixels under them has.
    int foreign = 0;
    // Window pixels whose colour no screen pixel over them shows.
    int lost = 0;
    std::string first;  // the first fault, in words
    QImage map;         // the capture, foreign pixels in magenta, lost ones in cyan
};

// Compares the capture with the window drawn at scale 1. A screen pixel may
// lie over two window pixels in each direction, and shows the colour of one
// of them; at a whole scale each lies over one alone, and the capture must be
// an exact copy of the window with every pixel repeated. Inside the text
// areas (window pixels) text is drawn at the screen's own resolution: there a
// column that shows text, in either picture, is not compared.
Faults Compare(const QImage& window, const QImage& enlarged, double scale, const std::vector<QRect>& textAreas);

}  // namespace enlargement
