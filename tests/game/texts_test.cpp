// Every text the game shows is held as code-page-932 bytes; each must decode
// to the Japanese (or ASCII) text it stands for.
#include <iconv.h>

#include <string>

#include <gtest/gtest.h>

#include "game/texts.h"

namespace {

// The text as UTF-8, or "<invalid>" when the bytes are not code page 932.
std::string FromCp932(const char* text) {
    // If no converter exists, a marker string is returned, so the comparison fails instead of the
    // test crashing.
    iconv_t converter = iconv_open("UTF-8", "CP932");
    if (converter == iconv_t(-1)) return "<no CP932 converter>";
    // Each CP932 byte becomes at most three UTF-8 bytes, so a buffer of four per byte never runs
    // short.
    std::string in(text), out(4 * in.size() + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    size_t done = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(converter);
    // A leftover input byte, such as a lone lead byte at the end, counts as invalid even when
    // iconv reports no error.
    if (done == size_t(-1) || inLeft != 0) return "<invalid>";
    // This shrinks the string to the bytes iconv actually wrote.
    out.resize(out.size() - outLeft);
    return out;
}

struct TextCase {
    const char* name;
    const char* cp932;
    const char* utf8;
};

// The empty staff-roll lines must decode to empty strings.
const TextCase TextCases[] = {
    {"score caption", TextScoreCaption, "スコア"},
    {"score format", TextScoreFormat, "%d点"},
    {"time caption", TextTimeCaption, "time"},
    {"time format", TextTimeFormat, "%d"},
    {"result score format", TextResultScoreFormat, "スコア　%d点でした～"},
    {"top tier 1", TextTopTier1, "すごい！高得点だよ！"},
    {"top tier 2", TextTopTier2, "少しお待ちください"},
    {"middle tier 1", TextMiddleTier1, "なかなかやりますね～"},
    {"middle tier 2", TextMiddleTier2, "その調子でがんばって！"},
    {"low tier 1", TextLowTier1, "モグラの上で左クリック"},
    {"low tier 2", TextLowTier2, "してね！がんばって！"},
    {"version", TextVersion, "Vre 1.0.1"},
    {"loading 0", TextLoading0, "Now Loading"},
    {"loading 1", TextLoading1, "Now Loading."},
    {"loading 2", TextLoading2, "Now Loading.."},
    {"loading 3", TextLoading3, "Now Loading..."},
    {"roll 0", StaffRollLines[0], " ～プログラム・グラフィック～"},
    {"roll 1", StaffRollLines[1], "           ヌビラ"},
    {"roll 2", StaffRollLines[2], "          ～音楽～"},
    {"roll 3", StaffRollLines[3], "         Orvalune"},
    {"roll 4", StaffRollLines[4], ""},
    {"roll 5", StaffRollLines[5], ""},
    {"roll 6", StaffRollLines[6], ""},
    {"roll 7", StaffRollLines[7], " プレイしてくれてありがとう！"},
};

TEST(Texts, EachDecodesFromCodePage932ToItsText) {
    // The case's name identifies which text failed to match.
    for (const TextCase& c : TextCases) EXPECT_EQ(FromCp932(c.cp932), c.utf8) << c.name;
}

}  // namespace
