// What the commands of tavrin-cli share beyond the Commands class: pauses, word lists and small texts.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "bus/Reports.h"
#include "bus/Utf8.h"
#include "cockpit/CockpitFile.h"
#include "keyfile/KeyFile.h"

namespace cli {

constexpr const char* kTypeList = "encoder, switch, analog, keyboard, digital or display";

inline std::string Utf8(const std::wstring& text) { return bus::EncodeUtf8(std::u32string(text.begin(), text.end())); }

inline std::string ListOf(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
    return text;
}

using cockpit::KeyText;

}  // namespace cli
