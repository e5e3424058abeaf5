// Every text the game shows, in Shift-JIS (code page 932) as the platform
// takes it, with the text and its sense beside it.
#pragma once

// clang-format off
// スコア  (heads-up caption: score)
constexpr const char TextScoreCaption[] = "\x83\x58\x83\x52\x83\x41";
// %d点  (heads-up score: N points)
constexpr const char TextScoreFormat[] = "%d\x93\x5f";
// time  (heads-up caption)
constexpr const char TextTimeCaption[] = "time";
// %d  (heads-up seconds left)
constexpr const char TextTimeFormat[] = "%d";
// スコア　%d点でした～  (result: your score was N points)
constexpr const char TextResultScoreFormat[] = "\x83\x58\x83\x52\x83\x41\x81\x40%d\x93\x5f\x82\xc5\x82\xb5\x82\xbd\x81\x60";
// すごい！高得点だよ！  (80 and more: great, a high score!)
constexpr const char TextTopTier1[] = "\x82\xb7\x82\xb2\x82\xa2\x81\x49\x8d\x82\x93\xbe\x93\x5f\x82\xbe\x82\xe6\x81\x49";
// 少しお待ちください  (please wait a moment)
constexpr const char TextTopTier2[] = "\x8f\xad\x82\xb5\x82\xa8\x91\xd2\x82\xbf\x82\xad\x82\xbe\x82\xb3\x82\xa2";
// なかなかやりますね～  (25 to 79: not bad at all)
constexpr const char TextMiddleTier1[] = "\x82\xc8\x82\xa9\x82\xc8\x82\xa9\x82\xe2\x82\xe8\x82\xdc\x82\xb7\x82\xcb\x81\x60";
// その調子でがんばって！  (carry on like that!)
constexpr const char TextMiddleTier2[] = "\x82\xbb\x82\xcc\x92\xb2\x8e\x71\x82\xc5\x82\xaa\x82\xf1\x82\xce\x82\xc1\x82\xc4\x81\x49";
// モグラの上で左クリック  (0 to 24: left-click on the moles,)
constexpr const char TextLowTier1[] = "\x83\x82\x83\x4f\x83\x89\x82\xcc\x8f\xe3\x82\xc5\x8d\xb6\x83\x4e\x83\x8a\x83\x62\x83\x4e";
// してね！がんばって！  (do your best!)
constexpr const char TextLowTier2[] = "\x82\xb5\x82\xc4\x82\xcb\x81\x49\x82\xaa\x82\xf1\x82\xce\x82\xc1\x82\xc4\x81\x49";

// The title screen's version text.
constexpr const char TextVersion[] = "Vre 1.0.1";

// The loading screen: one more dot as each stage finishes.
constexpr const char TextLoading0[] = "Now Loading";
constexpr const char TextLoading1[] = "Now Loading.";
constexpr const char TextLoading2[] = "Now Loading..";
constexpr const char TextLoading3[] = "Now Loading...";

// The staff roll, one line per 16-pixel row; leading spaces place them.
constexpr int StaffRollLineCount = 8;
constexpr const char* StaffRollLines[StaffRollLineCount] = {
    " \x81\x60\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x81\x45\x83\x4f\x83\x89\x83\x74\x83\x42\x83\x62\x83\x4e\x81\x60",  // ～プログラム・グラフィック～  (heading: programming and graphics)
    "           \x83\x6b\x83\x72\x83\x89",  // ヌビラ  (the author)
    "          \x81\x60\x89\xb9\x8a\x79\x81\x60",  // ～音楽～  (heading: music)
    "         Orvalune",  // Orvalune  (the music maker)
    "",  // (blank row)
    "",  // (blank row)
    "",  // (blank row)
    " \x83\x76\x83\x8c\x83\x43\x82\xb5\x82\xc4\x82\xad\x82\xea\x82\xc4\x82\xa0\x82\xe8\x82\xaa\x82\xc6\x82\xa4\x81\x49",  // プレイしてくれてありがとう！  (thanks for playing!)
};
// clang-format on

