// The session's switches read and set as bools, one reader and one setter
// per meaning. Each knows how its field spells "on" (-1 or 1, see flags.h),
// so a 1-on field can never be tested or set as a -1 switch or the other
// way round.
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

// Setters, in the same order. The fields keep their spelling, which the
// drop files' write-back copies out.
inline void SetSendsAnsi(Session& s, bool on) { s.AnsiMode = OnOrOff(on); }
inline void SetInColour(Session& s, bool on) { s.GraphicsMode = OnOrOff(on); }
inline void SetDisplayShown(Session& s, bool on) { s.DisplayOn = OnOrOff(on); }
inline void SetPrinterLogged(Session& s, bool on) { s.PrinterOn = OnOrOff(on); }
inline void SetPageBellRings(Session& s, bool on) { s.PageBell = OnOrOff(on); }
inline void SetCallerAlarmOn(Session& s, bool on) { s.CallerAlarm = OnOrOff(on); }

inline void SetLocal(Session& s, bool on) { s.LocalMode = SetOrClear(on); }
inline void SetInChat(Session& s, bool on) { s.ChatActive = SetOrClear(on); }
inline void SetLegendShown(Session& s, bool on) { s.HelpShown = SetOrClear(on); }
inline void SetSkipsNewline(Session& s, bool on) { s.SkipInputNewline = SetOrClear(on); }
inline void SetLiteralNext(Session& s, bool on) { s.LiteralText = SetOrClear(on); }

}  // namespace session
