// Test helpers: platform calls from the scripted record as short texts, so a
// screen's step order can be compared with a list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/scripted/scripted.h"

namespace described {

// "Op(arg,arg) text", with a picture's or a sound's handle shown as its
// file: "PutImage(0,82,DATA\\start1.png,1)".
inline std::string Describe(const scripted::Call& call) {
    bool named = call.op == "PutImage" || call.op == "StartSound" || call.op == "HaltSound";
    size_t handleArg = call.op == "PutImage" ? 2 : 0;
    std::string text = call.op + "(";
    for (size_t i = 0; i < call.args.size(); i++) {
        if (i) text += ",";
        text += named && i == handleArg ? call.text : std::to_string(call.args[i]);
    }
    text += ")";
    if (!named && !call.text.empty()) text += " " + call.text;
    return text;
}

// The recorded calls [from, to) as texts.
inline std::vector<std::string> Described(size_t from = 0, size_t to = SIZE_MAX) {
    std::vector<std::string> found;
    for (size_t i = from; i < scripted::calls.size() && i < to; i++)
        found.push_back(Describe(scripted::calls[i]));
    return found;
}

}  // namespace described
