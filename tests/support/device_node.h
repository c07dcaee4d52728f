// A character device of the test's own, in its scratch folder: a node with
// the null device's numbers, so that a fault that writes or replaces a
// device hits this node, never the machine's /dev/null. Only root may make
// one; elsewhere MakeDevice says no and the test leaves that case out.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

inline bool MakeDevice(const std::string& path) {
  return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
}
