// Runs a piece of code in a forked child under a seccomp filter that allows no
// system call but the final exit: any other call kills the child with SIGSYS.
// Proves that real-time code makes no system call at all, glibc wrappers or not.
#pragma once

#include <functional>
#include <string>

namespace no_syscalls {

// How the child ended: "ok", or what killed it or the code it exited with.
// `prepare` runs before the filter (it may allocate and call the system),
// `body` under it.
std::string RunWithoutSystemCalls(const std::function<void()>& prepare, const std::function<void()>& body);

}  // namespace no_syscalls
