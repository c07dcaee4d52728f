// The sysop's command shell.
#pragma once

namespace platform {

class Shell {
 public:
  virtual ~Shell() = default;
  // Runs the shell interactively on the sysop's terminal and waits for it.
  virtual void Run() = 0;
};

}  // namespace platform
