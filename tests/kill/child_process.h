/*
 * Wraps one spawned program so a test can start it from a path and arguments, poll it without
 * blocking, kill it, and collect its exit code. Only the constructor starts a process. started()
 * says whether that worked. The native branch reaps the exit status once and caches it in done_
 * and code_, so Running, Kill and Wait can be called repeatedly and in any order. The Windows
 * branch keeps the process handle open until destruction and queries it on each call.
 */
#pragma once
// A child process the kill tests start, poll and kill: posix_spawn natively, CreateProcess
// in the Windows tree. Its standard output goes nowhere; its errors reach the test's.
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

class Child {
public:
    Child(const std::string& cli, const std::vector<std::string>& args) {
#ifdef _WIN32
        // Every piece is wrapped in double quotes so that a path with spaces stays a single
        // argument.
        std::wstring line = L"\"" + Wide(cli) + L"\"";
        for (const std::string& a : args)
            line += L" \"" + Wide(a) + L"\"";
        // What the writer prints is not wanted here; its errors are.
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        // The handle is made inheritable so the child can take it as its standard output;
        // CreateProcessW below passes TRUE for inheritance.
        HANDLE nul =
            CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, nullptr);
        STARTUPINFOW si = {sizeof si};
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = nul;
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        PROCESS_INFORMATION pi;
        // line.data() gives a writable buffer because CreateProcessW may modify the command-line
        // string it is handed.
        BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
        // The child now holds its own inherited copy, so the parent's handle to NUL is no longer
        // needed.
        if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
        if (started) {
            // The thread handle is never used; only the process handle is kept for waits and the
            // exit code.
            CloseHandle(pi.hThread);
            process_ = pi.hProcess;
        }
#else
        std::vector<char*> argv;
        // posix_spawn takes non-const char pointers. cli and args must stay alive until the call
        // returns.
        argv.push_back(const_cast<char*>(cli.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // What the writer prints is not wanted here; its errors are.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Replaces descriptor 1 in the child with /dev/null; descriptor 2 is inherited unchanged.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, cli.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
#endif
    }
    bool started() const {
#ifdef _WIN32
        return process_ != nullptr;
#else
        return pid_ > 0;
#endif
    }
    bool Running() {
#ifdef _WIN32
        return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
#else
        if (done_) return false;
        int status;
        // With WNOHANG the call returns 0 while the child runs. Only a return equal to pid_ means
        // the status was reaped, and it is cached because a reaped child cannot be waited for
        // again.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            done_ = true;
            // A child ended by a signal, such as SIGKILL from Kill, reports -1 here. On Windows it
            // reports 137.
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return !done_;
#endif
    }
    // True when the process was still running and is now killed.
    bool Kill() {
#ifdef _WIN32
        // The short-circuit leaves a process that has already exited untouched and reports false;
        // the wait makes its file effects final before the caller looks.
        bool killed = Running() && TerminateProcess(process_, 137);
        WaitForSingleObject(process_, INFINITE);
        return killed;
#else
        bool killed = Running() && ::kill(pid_, SIGKILL) == 0;
        Wait();
        return killed;
#endif
    }
    int Wait() {
#ifdef _WIN32
        WaitForSingleObject(process_, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process_, &code);
        return static_cast<int>(code);
#else
        if (!done_) {
            int status;
            waitpid(pid_, &status, 0);
            done_ = true;
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return code_;
#endif
    }
    ~Child() {
#ifdef _WIN32
        if (process_) CloseHandle(process_);
#endif
    }

private:
#ifdef _WIN32
    static std::wstring Wide(const std::string& s) {
        // The first call, given no buffer, returns the number of wide characters needed; the
        // second call fills a string of exactly that size.
        int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
        std::wstring w(n, L'\0');
        MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
        return w;
    }
    HANDLE process_ = nullptr;
#else
    pid_t pid_ = -1;
    bool done_ = false;
    // Holds -1 until a status has been reaped, and stays -1 when the child did not exit normally.
    int code_ = -1;
#endif
};
