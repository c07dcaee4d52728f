// The reference programs the door is measured against: modes of the
// benchmark binary itself, started again with one of these options.
//   --waiter MS   polls standard input without blocking, sleeping MS
//                 milliseconds between looks, and echoes what it reads
//   --copy FILE   writes FILE to standard output as fast as it can
//   --pager FILE  the same, but after every 21 lines writes the page prompt
//                 and blocks until a key arrives, then a form feed: the
//                 least a paging display can do
#pragma once

namespace bench {

// Runs a reference mode named by argv and returns its exit status, or -1
// when argv names none.
int RunReference(int argc, char** argv);

}  // namespace bench
