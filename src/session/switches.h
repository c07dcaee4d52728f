// The session's switches read as bools, one reader per meaning. Each knows
// how its field spells "on" (-1 or 1, see flags.h), so a 1-on field can
// never be tested as a -1 switch or the other way round.
#pragma once

#include "session/flags.h"
#include "session/session.h"

namespace session {

// -1 on.
inline bool SendsAnsi(const Session& s) { return IsOn(s.AnsiMode); }         // ANSI to the caller
inline bool InColour(const Session& s) { return IsOn(s.GraphicsMode); }      // coloured ANSI
inline bool DisplayShown(const Session& s) { return IsOn(s.DisplayOn); }     // the local screen
inline bool PrinterLogged(const Session& s) { return IsOn(s.PrinterOn); }    // printer log
inline bool PageBellRings(const Session& s) { return IsOn(s.PageBell); }     // page bell
inline bool CallerAlarmOn(const Session& s) { return IsOn(s.CallerAlarm); }  // caller alarm

// 1 on.
inline bool IsLocal(const Session& s) { return IsSet(s.LocalMode); }      // no port in use
inline bool InChat(const Session& s) { return IsSet(s.ChatActive); }      // a sysop chat runs
inline bool LegendShown(const Session& s) { return IsSet(s.HelpShown); }  // the key legend
inline bool SkipsNewline(const Session& s) { return IsSet(s.SkipInputNewline); }
inline bool LiteralNext(const Session& s) { return IsSet(s.LiteralText); }  // no colour codes

}  // namespace session
