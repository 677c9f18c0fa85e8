/*
 * Checks HandleKey, which applies one key code to a ViewState. Esc gives Quit. The six step
 * characters write one of the four step commands into n. Space moves gh to the next view. The
 * table test starts every case from the same state and checks that only n or gh changes, while l,
 * k and the passed code stay as they were. The other tests check that a later command overwrites
 * an earlier one, that Esc touches nothing, and that gh returns to 0 after three spaces.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/key_commands.h"

namespace zentik {
namespace {

struct KeyCase {
    std::int16_t code;
    KeyEffect effect;
    std::int16_t n;   // n after the key, from a state where n is 1
    std::int16_t gh;  // gh after the key, from view 0
};

TEST(HandleKey, KeyTable)
{
    // Codes 27+256 and '+'+256 share their low byte with Esc and '+' yet do nothing, so HandleKey
    // must compare the whole 16-bit code and not only its low byte.
    const std::vector<KeyCase> cases = {
        {27, KeyEffect::Quit, 1, 0},
        {'-', KeyEffect::None, step::kRunBackward, 0},
        {'+', KeyEffect::None, step::kRunForward, 0},
        {',', KeyEffect::None, step::kRunForward, 0},
        {'/', KeyEffect::None, step::kStopOrStepBack, 0},
        {'*', KeyEffect::None, step::kStopOrStepForward, 0},
        {'.', KeyEffect::None, step::kStopOrStepForward, 0},
        {' ', KeyEffect::None, 1, 1},
        // Just outside the run of command characters, and other keys: nothing.
        {41, KeyEffect::None, 1, 0},
        {48, KeyEffect::None, 1, 0},
        {'a', KeyEffect::None, 1, 0},
        {'Z', KeyEffect::None, 1, 0},
        {'5', KeyEffect::None, 1, 0},
        {13, KeyEffect::None, 1, 0},
        {0, KeyEffect::None, 1, 0},
        {-1, KeyEffect::None, 1, 0},
        {static_cast<std::int16_t>(27 + 256), KeyEffect::None, 1, 0},
        {static_cast<std::int16_t>('+' + 256), KeyEffect::None, 1, 0},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE("code " + std::to_string(c.code));
        // k is set as a float so that std::get<float> below would throw if HandleKey replaced it
        // with the integer alternative.
        ViewState s;
        s.n = step::kRunning;
        s.l = 4;
        s.k = 123.0f;
        const std::int16_t code = c.code;
        EXPECT_EQ(HandleKey(s, code), c.effect);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(s.n, c.n);
        EXPECT_EQ(s.gh, c.gh);
        EXPECT_EQ(s.l, 4);
        EXPECT_EQ(std::get<float>(s.k), 123.0f);
    }
}

TEST(HandleKey, EscapeLeavesTheStateAlone)
{
    ViewState s;
    s.gh = 2;
    s.n = step::kRunForward;
    EXPECT_EQ(HandleKey(s, kEscape), KeyEffect::Quit);
    EXPECT_EQ(s.gh, 2);
    EXPECT_EQ(s.n, step::kRunForward);
}

TEST(HandleKey, LaterCommandReplacesEarlierAndSpaceKeepsIt)
{
    ViewState s;
    s.n = step::kRunning;
    HandleKey(s, '-');
    HandleKey(s, '+');
    HandleKey(s, ' ');
    EXPECT_EQ(s.n, step::kRunForward);
    EXPECT_EQ(s.gh, 1);
}

TEST(HandleKey, SpaceCyclesTheViews)
{
    ViewState s;
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        HandleKey(s, ' ');
        seen.push_back(s.gh);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
}

}  // namespace
}  // namespace zentik
