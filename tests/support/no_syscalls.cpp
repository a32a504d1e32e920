// The filter: a BPF program that allows exit_group and exit, kills on the rest.
#include "tests/support/no_syscalls.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace no_syscalls {
namespace {

// Exit codes the child reports its own failures with.
enum ChildExit : int { ChildDone = 0, NoNewPrivsRefused = 90, FilterRefused = 91 };

// The program loads the system call number, then jumps two instructions ahead to ALLOW on
// exit_group and one ahead on exit, and otherwise falls through to KILL_PROCESS; true when the
// kernel accepted it.
bool InstallFilter() {
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_exit_group, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_exit, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    // The length counts instructions, not bytes: five here.
    sock_fprog filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}

}  // namespace

std::string RunWithoutSystemCalls(const std::function<void()>& prepare, const std::function<void()>& body) {
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        prepare();
        // The kernel installs a filter for a process without privilege only after no-new-privs is
        // set; each refusal exits with its own code so the parent can tell them apart.
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) _exit(NoNewPrivsRefused);
        if (!InstallFilter()) _exit(FilterRefused);
        body();
        // Raw exit_group is one of the two allowed calls; exit() would run atexit handlers and
        // flush stdio, which can make other system calls.
        syscall(SYS_exit_group, ChildDone);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return "waitpid failed";
    if (WIFSIGNALED(status)) {
        return WTERMSIG(status) == SIGSYS ? "killed by SIGSYS: a system call" : std::string("killed by ") + strsignal(WTERMSIG(status));
    }
    switch (WEXITSTATUS(status)) {
    case ChildDone: return "ok";
    case NoNewPrivsRefused: return "PR_SET_NO_NEW_PRIVS refused";
    case FilterRefused: return "the seccomp filter was refused";
    default: return "exited with " + std::to_string(WEXITSTATUS(status));
    }
}

}  // namespace no_syscalls
