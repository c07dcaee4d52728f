// The two spellings of "on" in the session record. Each switch keeps the
// one its field has always had, because the drop files and the framework's
// routines read and write it that way; 0 is off in both.
#pragma once

#include <cstdint>

namespace session {

// -1 on: AnsiMode, GraphicsMode, DisplayOn, PrinterOn, PageBell,
// CallerAlarm (BASIC's true, as the hosts' files write these switches).
inline constexpr int16_t kOn = -1;
// 1 on: LocalMode, ChatActive, HelpShown, SkipInputNewline, LiteralText.
inline constexpr int16_t kSet = 1;
inline constexpr int16_t kOff = 0;

constexpr bool IsOn(int16_t flag) { return flag == kOn; }
constexpr bool IsSet(int16_t flag) { return flag == kSet; }
constexpr int16_t OnOrOff(bool on) { return on ? kOn : kOff; }
constexpr int16_t SetOrClear(bool on) { return on ? kSet : kOff; }

}  // namespace session
