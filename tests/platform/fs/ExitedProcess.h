#pragma once
// The id of a process that has already exited and been reaped: temporaries named after it belong to no writer.

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plotwave::testing {

inline pid_t ExitedProcessId() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
    return pid;
}

}  // namespace plotwave::testing
