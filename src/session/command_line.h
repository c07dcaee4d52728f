// The items of the door's command line, kept in the session once read.
#pragma once

#include <cstdint>
#include <string>

namespace session {

// The configuration path (the first word, trimmed), the IRQ (from "/" and
// the digit after it, or from the environment's IRQ with "%IRQ%"), and
// whether it asks for the local test. The paths come upper-cased, as the
// Parts read them, and as written.
struct CommandLineItems {
  std::string configPath, configWritten;
  // A later word of a drop-file kind, or that looks like a file.
  std::string dropFilePath, dropFileWritten;
  int16_t irq = 0;
  bool local = false;
};

}  // namespace session
