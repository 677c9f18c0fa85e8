// Checks the committed frame set in assets/frames: the exact JPEG form the
// program relies on, the sizes, and that the phase groups animate smoothly.

#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Directory set at build time; every file below is read from it.
const std::string kFramesDir = ZENTIK_FRAMES_DIR;
// Pictures are numbered 1 to 31, image01.jpg to image31.jpg, and each must have a row in
// phases.tsv.
constexpr int kHolderCount = 31;

// Pixel size and JFIF density in dots per inch, the same on both axes, that one picture must have.
struct Expected {
    int width;
    int height;
    int dpi;
};

// What the program expects of the picture of holder ImageN.
Expected ExpectedFor(int holder)
{
    // Holders 10 to 18 are half size at 100 dpi and 21 has its own size; the rest are 900x600, at
    // 100 dpi up to 20 and 96 dpi from 22, e.g. 19 gives 900x600 at 100 and 25 gives 900x600 at
    // 96.
    if (holder >= 10 && holder <= 18) return {450, 300, 100};
    if (holder == 21) return {416, 352, 96};
    return {900, 600, holder <= 20 ? 100 : 96};
}

std::string FileName(int holder)
{
    // %02d pads, so holder 7 gives "image07.jpg"; sixteen bytes hold any two-digit name and its
    // terminator.
    char name[16];
    std::snprintf(name, sizeof name, "image%02d.jpg", holder);
    return name;
}

std::string PathOf(int holder) { return kFramesDir + "/" + FileName(holder); }

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    // A missing file gives an empty vector, which ReadHeader reports as "no SOI".
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// --- JPEG header reading ------------------------------------------------------

struct Component {
    // Component id and its horizontal and vertical sampling factors, as read from the frame
    // header.
    int id, h, v;
};

// Fields stay at -1 or empty when the file lacks the segment that sets them; error is set, and
// parsing stops, at the first structural problem.
struct JpegHeader {
    bool soi = false;
    bool eoi = false;
    bool jfifFirst = false;       // APP0 "JFIF\0" is the first segment
    int jfifMajor = -1, jfifMinor = -1, units = -1, xDensity = -1, yDensity = -1;
    std::vector<int> frameMarkers;   // every SOFn seen
    // APP0 to APP15 segments other than a JFIF APP0, e.g. EXIF data in APP1.
    std::vector<int> otherAppMarkers;
    int comCount = 0;
    int precision = -1, width = -1, height = -1;
    std::vector<Component> components;
    // Set when SOS is reached; parsing stops there because entropy-coded data follows.
    bool reachedScan = false;
    std::string error;
};

JpegHeader ReadHeader(const std::vector<std::uint8_t>& b)
{
    JpegHeader h;
    // Big-endian 16-bit read, the byte order of every JPEG length and size field.
    auto u16 = [&](std::size_t i) { return (b[i] << 8) | b[i + 1]; };
    // Fewer than 4 bytes, e.g. the empty vector from a missing file, fail here before any other
    // index is read.
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) {
        h.error = "no SOI";
        return h;
    }
    h.soi = true;
    // EOI is checked at the very last two bytes, so any trailing bytes after it fail the check.
    h.eoi = b[b.size() - 2] == 0xFF && b[b.size() - 1] == 0xD9;
    std::size_t i = 2;
    bool first = true;
    // Each pass needs a marker and its length, four bytes; a file that ends before SOS falls
    // through to "no scan found".
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) {
            h.error = "marker expected at offset " + std::to_string(i);
            return h;
        }
        const int marker = b[i + 1];
        // Any number of 0xFF fill bytes may precede a marker; each is skipped one byte at a time
        // until the real marker lines up.
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        // The length counts its own two bytes but not the marker, so the body is len - 2 bytes
        // from body.
        const std::size_t len = u16(i + 2);
        const std::size_t body = i + 4;
        // e.g. len 16 at i 2 gives body 6 and needs the file to reach byte 20.
        if (len < 2 || body + len - 2 > b.size()) {
            h.error = "segment runs past the end";
            return h;
        }
        // The compare runs over five bytes of the literal, including its terminating zero, so it
        // matches "JFIF\0"; len 16 is the full JFIF header with its length field.
        if (marker == 0xE0 && len >= 16 && std::equal(b.begin() + body, b.begin() + body + 5, "JFIF")) {
            // True only when this APP0 directly follows SOI; first turns false after any segment,
            // while fill bytes leave it unchanged.
            h.jfifFirst = first;
            h.jfifMajor = b[body + 5];
            h.jfifMinor = b[body + 6];
            h.units = b[body + 7];
            h.xDensity = u16(body + 8);
            h.yDensity = u16(body + 10);
        } else if (marker >= 0xE0 && marker <= 0xEF) {
            h.otherAppMarkers.push_back(marker);
        } else if (marker == 0xFE) {
            ++h.comCount;
        } else if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            h.frameMarkers.push_back(marker);
            // SOF body: precision byte, height and width as 16-bit values, component count, then
            // three bytes per component.
            h.precision = b[body];
            h.height = u16(body + 1);
            h.width = u16(body + 3);
            const int n = b[body + 5];
            // Each component is an id, a byte with the horizontal factor in the high nibble and
            // the vertical in the low, and a table byte left unread; e.g. 0x22 gives 2x2.
            for (int c = 0; c < n; ++c) {
                const std::size_t p = body + 6 + 3 * c;
                h.components.push_back({b[p], b[p + 1] >> 4, b[p + 1] & 0x0F});
            }
        } else if (marker == 0xDA) {
            h.reachedScan = true;
            return h;
        }
        first = false;
        // Any other segment, e.g. quantisation or Huffman tables, is skipped by its length.
        i = body + len - 2;
    }
    h.error = "no scan found";
    return h;
}

// --- pixels ---------------------------------------------------------------------

QImage Load(int holder)
{
    // A missing or undecodable file gives a null QImage, and converting it keeps it null.
    QImage img(QString::fromStdString(PathOf(holder)));
    // RGB888 stores three bytes a pixel, as MeanDiff and the scan-line loops below index them.
    return img.convertToFormat(QImage::Format_RGB888);
}

// Mean absolute difference per channel (0..255), sampling every Step-th
// pixel in both directions.
double MeanDiff(const QImage& a, const QImage& b, int step = 1)
{
    // Pictures of different sizes count as fully different, 255.
    if (a.size() != b.size()) return 255.0;
    double sum = 0;
    long count = 0;
    for (int y = 0; y < a.height(); y += step) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        for (int x = 0; x < a.width(); x += step) {
            // Every sampled pixel adds three channel differences; e.g. step 2 on 900x600 samples
            // 450x300 pixels.
            for (int c = 0; c < 3; ++c) sum += std::abs(pa[3 * x + c] - pb[3 * x + c]);
            count += 3;
        }
    }
    return sum / count;
}

// --- the phase table ------------------------------------------------------------

struct TableRow {
    std::string view;
    std::optional<double> phase;
};

std::map<std::string, TableRow> ReadTable()
{
    std::map<std::string, TableRow> rows;
    // Expected layout: a header line, then per line the file, view and phase separated by tabs.
    std::ifstream in(kFramesDir + "/phases.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string file, view, phase;
        std::getline(fields, file, '\t');
        std::getline(fields, view, '\t');
        std::getline(fields, phase, '\t');
        TableRow row{view, std::nullopt};
        // "-" means the picture has no phase; anything else must parse as a number, or std::stod
        // throws and fails the test.
        if (phase != "-") row.phase = std::stod(phase);
        // A file listed twice keeps its last row, so rows.size() counts distinct files.
        rows[file] = row;
    }
    return rows;
}

// --- tests ----------------------------------------------------------------------

class EachPicture : public ::testing::TestWithParam<int> {};

TEST_P(EachPicture, IsBaselineJfifWithHalfResolutionChromaAndNoMetadata)
{
    const int holder = GetParam();
    const Expected want = ExpectedFor(holder);
    const JpegHeader h = ReadHeader(ReadBytes(PathOf(holder)));

    // ASSERT stops here on a parse error, since the fields below would only hold their defaults.
    ASSERT_TRUE(h.error.empty()) << FileName(holder) << ": " << h.error;
    EXPECT_TRUE(h.soi);
    EXPECT_TRUE(h.eoi) << "file must end with EOI";
    EXPECT_TRUE(h.jfifFirst) << "JFIF APP0 must be the first segment";
    EXPECT_EQ(h.jfifMajor, 1);
    EXPECT_EQ(h.jfifMinor, 1);
    EXPECT_EQ(h.units, 1) << "density in dots per inch";
    EXPECT_EQ(h.xDensity, want.dpi);
    EXPECT_EQ(h.yDensity, want.dpi);
    // Exactly one SOF0; a progressive or second frame marker would also show up in frameMarkers.
    EXPECT_EQ(h.frameMarkers, std::vector<int>{0xC0}) << "exactly one baseline frame (SOF0)";
    EXPECT_TRUE(h.otherAppMarkers.empty()) << "APPn besides JFIF: " << h.otherAppMarkers.size();
    EXPECT_EQ(h.comCount, 0);
    EXPECT_EQ(h.precision, 8);
    EXPECT_EQ(h.width, want.width);
    EXPECT_EQ(h.height, want.height);
    // ASSERT before indexing, so a greyscale file fails instead of reading past the vector.
    ASSERT_EQ(h.components.size(), 3u);
    // Luma at 2x2 against chroma at 1x1 is 4:2:0, chroma at half resolution both ways.
    EXPECT_EQ(h.components[0].h, 2);
    EXPECT_EQ(h.components[0].v, 2);
    for (int c = 1; c < 3; ++c) {
        EXPECT_EQ(h.components[c].h, 1) << "component " << c;
        EXPECT_EQ(h.components[c].v, 1) << "component " << c;
    }
}

TEST_P(EachPicture, DecodesAtItsSize)
{
    const int holder = GetParam();
    const QImage img = Load(holder);
    ASSERT_FALSE(img.isNull()) << FileName(holder) << " does not decode";
    EXPECT_EQ(img.width(), ExpectedFor(holder).width);
    EXPECT_EQ(img.height(), ExpectedFor(holder).height);
}

// Range is half-open, so it runs holders 1 to 31, named Image1 to Image31.
INSTANTIATE_TEST_SUITE_P(Holders, EachPicture, ::testing::Range(1, kHolderCount + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Image" + std::to_string(info.param);
                         });

TEST(FrameSet, AllPicturesDiffer)
{
    std::vector<QImage> images;
    // Indexes are the holder minus one, hence FileName(i + 1) in the messages below.
    for (int holder = 1; holder <= kHolderCount; ++holder) images.push_back(Load(holder));
    for (int i = 0; i < kHolderCount; ++i) {
        for (int j = i + 1; j < kHolderCount; ++j) {
            // Pairs of different sizes are skipped; MeanDiff would give 255 for them anyway.
            if (images[i].size() != images[j].size()) continue;
            // Sampling every second pixel both ways, a quarter of them; a mean per channel of 0.5
            // or less counts as the same picture.
            EXPECT_GT(MeanDiff(images[i], images[j], 2), 0.5)
                << FileName(i + 1) << " and " << FileName(j + 1) << " look the same";
        }
    }
}

// A run of count consecutive holders from first that forms one closed loop of phases.
struct Cycle {
    const char* name;
    int first;
    int count;
};

// gtest prints the name in test names and failure messages instead of the struct's bytes.
void PrintTo(const Cycle& c, std::ostream* os) { *os << c.name; }

class PhaseCycle : public ::testing::TestWithParam<Cycle> {};

// Consecutive phases, the wrap from last to first included, must differ by
// comparable amounts. The amount varies with the blades' angle to the camera
// (a blade seen edge-on changes few pixels, one sweeping close to the camera
// many), so the bounds are relative to the median step. A repeated phase, or
// a wrap that lands on the first picture again, gives a step near zero; a
// phase rendered with another camera, sky or model gives one far above.
// The angles themselves are checked against the phase table below.
TEST_P(PhaseCycle, StepsAreComparableAcrossTheWrap)
{
    const Cycle cycle = GetParam();
    std::vector<QImage> images;
    for (int k = 0; k < cycle.count; ++k) images.push_back(Load(cycle.first + k));

    std::vector<double> steps;
    for (int k = 0; k < cycle.count; ++k) {
        // The modulo pairs the last phase with the first: with 9 pictures, step 8 compares holder
        // first+8 with first.
        steps.push_back(MeanDiff(images[k], images[(k + 1) % cycle.count]));
    }
    std::vector<double> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    // For an even count this is the upper median, e.g. with 10 steps sorted[5].
    const double median = sorted[sorted.size() / 2];
    std::ostringstream all;
    for (double s : steps) all << s << ' ';
    // Below 0.3 the rotors hardly move, and bounds relative to the median would say nothing.
    ASSERT_GT(median, 0.3) << "the rotors hardly move: " << all.str();
    for (int k = 0; k < cycle.count; ++k) {
        // e.g. with a median of 2.0 each step must lie strictly between 0.8 and 4.0.
        EXPECT_GT(steps[k], 0.4 * median) << "step " << k << " too small: " << all.str();
        EXPECT_LT(steps[k], 2.0 * median) << "step " << k << " too large: " << all.str();
    }
}

// Holders 1 to 9, 10 to 18 and 22 to 31.
INSTANTIATE_TEST_SUITE_P(Groups, PhaseCycle,
                         ::testing::Values(Cycle{"Perspective", 1, 9}, Cycle{"CloseUp", 10, 9},
                                           Cycle{"Front", 22, 10}),
                         [](const ::testing::TestParamInfo<Cycle>& info) { return info.param.name; });

TEST(PhaseTable, ListsEveryPictureWithItsView)
{
    const auto rows = ReadTable();
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kHolderCount));
    for (int holder = 1; holder <= kHolderCount; ++holder) {
        const auto it = rows.find(FileName(holder));
        ASSERT_NE(it, rows.end()) << FileName(holder) << " missing from phases.tsv";
        // Same split of holders as ExpectedFor, with 19, 20 and 21 told apart by name.
        const char* view = holder <= 9    ? "perspective"
                           : holder <= 18 ? "closeup"
                           : holder == 19 ? "title"
                           : holder == 20 ? "explanatory"
                           : holder == 21 ? "small-title"
                                          : "front";
        EXPECT_EQ(it->second.view, view) << FileName(holder);
    }
}

struct PhaseGroup {
    const char* name;
    int first;
    int count;
    // Degrees between consecutive phases of the group.
    double step;
};

void PrintTo(const PhaseGroup& g, std::ostream* os) { *os << g.name; }

class PhaseAngles : public ::testing::TestWithParam<PhaseGroup> {};

TEST_P(PhaseAngles, AdvanceByOneStepAndCloseAHalfTurn)
{
    const PhaseGroup g = GetParam();
    const auto rows = ReadTable();
    // 9 x 20 and 10 x 18 both make 180; the phases then run 0, 20 to 160 in the perspective group
    // and never reach 180, which would repeat phase 0.
    EXPECT_DOUBLE_EQ(g.step * g.count, 180.0) << "a two-bladed rotor repeats every half-turn";
    for (int k = 0; k < g.count; ++k) {
        const std::string file = FileName(g.first + k);
        ASSERT_TRUE(rows.count(file)) << file;
        ASSERT_TRUE(rows.at(file).phase.has_value()) << file;
        // EXPECT_DOUBLE_EQ allows only a few units in the last place, so the table must hold the
        // exact multiples, e.g. 40 and not 39.9.
        EXPECT_DOUBLE_EQ(*rows.at(file).phase, g.step * k) << file;
    }
}

// The close-up group has no entry here; its angles are tied to the perspective ones by the next
// test.
INSTANTIATE_TEST_SUITE_P(Groups, PhaseAngles,
                         ::testing::Values(PhaseGroup{"Perspective", 1, 9, 20.0},
                                           PhaseGroup{"Front", 22, 10, 18.0}),
                         [](const ::testing::TestParamInfo<PhaseGroup>& info) { return info.param.name; });

TEST(PhaseTable, EachCloseUpHasTheAngleOfItsPerspectivePhase)
{
    const auto rows = ReadTable();
    for (int k = 0; k < 9; ++k) {
        const std::string persp = FileName(1 + k), close = FileName(10 + k);
        ASSERT_TRUE(rows.count(persp) && rows.count(close)) << persp << " / " << close;
        ASSERT_TRUE(rows.at(close).phase.has_value()) << close;
        // Comparing the optionals also requires the perspective phase to be present, since an
        // empty one differs from the close-up's value.
        EXPECT_EQ(rows.at(close).phase, rows.at(persp).phase) << close << " vs " << persp;
    }
}

// The small title scene is the title scene at three fifths, cut to 416x352
// with more taken from the right than from the left.
TEST(SmallTitle, IsTheTitleReducedAndTrimmedMostlyAtTheRight)
{
    const QImage small = Load(21);
    // Three fifths of 900x600 is 540x360, inside which the 416x352 picture must be found.
    const QImage reduced = Load(19).scaled(540, 360, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(small.size(), QSize(416, 352));

    double best = 1e9;
    int bestX = -1, bestY = -1;
    // Tries every offset, 9 rows by 125 columns, comparing every fourth pixel of the green channel
    // only.
    for (int oy = 0; oy <= 360 - 352; ++oy) {
        for (int ox = 0; ox <= 540 - 416; ++ox) {
            double sum = 0;
            long count = 0;
            for (int y = 0; y < 352; y += 4) {
                const uchar* ps = small.constScanLine(y);
                const uchar* pr = reduced.constScanLine(y + oy);
                for (int x = 0; x < 416; x += 4) {
                    // Byte 1 of each RGB888 triple is green.
                    sum += std::abs(ps[3 * x + 1] - pr[3 * (x + ox) + 1]);
                    ++count;
                }
            }
            // The strict less-than keeps the first offset reached among equal scores.
            if (sum / count < best) {
                best = sum / count;
                bestX = ox;
                bestY = oy;
            }
        }
    }
    // A mean green difference below 6 of 255 at the best offset counts as the same scene.
    EXPECT_LT(best, 6.0) << "best match at " << bestX << "," << bestY;
    // bestX columns are cut at the left and 124 - bestX at the right; e.g. bestX 40 leaves 84 cut
    // at the right and passes.
    EXPECT_LT(bestX, (540 - 416) - bestX) << "more must be trimmed at the right than at the left";
}

struct Background {
    const char* name;
    int holder;
    bool black;  // else sky blue
};

void PrintTo(const Background& b, std::ostream* os) { *os << b.name; }

class Backgrounds : public ::testing::TestWithParam<Background> {};

// The top-right corner shows the background: black in the views on black,
// clear blue sky in the perspective view and the title scene.
TEST_P(Backgrounds, TopRightCornerShowsTheBackground)
{
    const Background bg = GetParam();
    const QImage img = Load(bg.holder);
    // Samples three pixels in from the right edge and two down from the top.
    const QColor c = img.pixelColor(img.width() - 3, 2);
    if (bg.black) {
        // Black means every channel below 12.
        EXPECT_LT(std::max({c.red(), c.green(), c.blue()}), 12) << FileName(bg.holder);
    } else {
        // Sky needs blue over 60 above red and over 20 above green, e.g. (90,160,220) passes.
        EXPECT_GT(c.blue(), c.red() + 60) << FileName(bg.holder);
        EXPECT_GT(c.blue(), c.green() + 20) << FileName(bg.holder);
    }
}

// The close-ups and the small title have no case here.
INSTANTIATE_TEST_SUITE_P(Views, Backgrounds,
                         ::testing::Values(Background{"Perspective", 1, false}, Background{"Title", 19, false}, Background{"Explanatory", 20, true},
                                           Background{"Front", 22, true}),
                         [](const ::testing::TestParamInfo<Background>& info) { return info.param.name; });

// The program shows a smaller picture over the lower right of the perspective
// phases (from x 498, y 346) and of the explanatory page. Only background may
// lie there: sky or cloud in the perspective view, black on the page.
struct CoveredArea {
    const char* name;
    int firstHolder;
    int lastHolder;
    bool black;  // else sky
};

void PrintTo(const CoveredArea& a, std::ostream* os) { *os << a.name; }

class UnderTheInset : public ::testing::TestWithParam<CoveredArea> {};

TEST_P(UnderTheInset, OnlyBackgroundIsCovered)
{
    const CoveredArea area = GetParam();
    constexpr int kLeft = 498, kTop = 346;
    constexpr int kAllowed = 40;  // stray pixels of antialiasing and JPEG ringing
    for (int holder = area.firstHolder; holder <= area.lastHolder; ++holder) {
        const QImage img = Load(holder);
        int foreign = 0;
        // The area runs from (498,346) to the bottom-right corner, on a 900x600 picture 402x254
        // pixels.
        for (int y = kTop; y < img.height(); ++y) {
            const uchar* p = img.constScanLine(y);
            for (int x = kLeft; x < img.width(); ++x) {
                const int r = p[3 * x], g = p[3 * x + 1], b = p[3 * x + 2];
                // On black every channel must stay below 40; in the sky view a pixel is clearly
                // blue (b above r+25 and above g) or light cloud with every channel above 150.
                const bool background = area.black
                                            ? std::max({r, g, b}) < 40
                                            : (b > r + 25 && b > g) || std::min({r, g, b}) > 150;
                if (!background) ++foreign;
            }
        }
        // Each picture is judged on its own, up to 40 foreign pixels.
        EXPECT_LE(foreign, kAllowed) << FileName(holder) << " shows something under the inset";
    }
}

// The perspective case covers holders 1 to 9, the explanatory case holder 20 alone.
INSTANTIATE_TEST_SUITE_P(Views, UnderTheInset,
                         ::testing::Values(CoveredArea{"Perspective", 1, 9, false},
                                           CoveredArea{"Explanatory", 20, 20, true}),
                         [](const ::testing::TestParamInfo<CoveredArea>& info) { return info.param.name; });

}  // namespace
