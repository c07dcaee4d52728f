// The stack of input modes and the passes that drive its top one.
#include "lintel/input_state.h"

#include <utility>

namespace lintel {

void InputState::Push(std::unique_ptr<InputMode> mode) {
  InputMode* entering = mode.get();
  modes_.push_back(std::move(mode));
  entering->Enter(*this);
}

// A mode that is done goes, and the one below goes on from where it
// started it; that one may be done too.
void InputState::Run() {
  while (!modes_.empty()) {
    InputMode::Next next = modes_.back()->Pass(*this);
    while (next == InputMode::Next::kDone) {
      modes_.pop_back();
      if (modes_.empty()) return;
      next = modes_.back()->Returned(*this);
    }
  }
}

}  // namespace lintel
