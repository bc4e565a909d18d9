#pragma once
// The library's backups while the program runs, on a worker thread so the window keeps
// answering: the day's archive at its first save, one at exit when the library changed
// since the newest archive, and at start the one an exit could not finish. A failure is
// told to the author once per run, on the GUI thread.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "backup/library_backup.h"
#include "base/gbk.h"

namespace moban {

class BackupRunner {
public:
    // window: gets kBackupDoneMessage when a backup ends (its handler calls OnDone).
    BackupRunner(HWND window, GbkString run);
    ~BackupRunner();
    BackupRunner(const BackupRunner&) = delete;
    BackupRunner& operator=(const BackupRunner&) = delete;

    // At start: removes what a killed or unfinished backup left, and makes that backup again.
    void Start();
    // After every save that wrote the chapter: the day's archive at the day's first save.
    void OnSaved();
    // At exit: a backup when the library changed since the newest archive, waited for at
    // most waitMs in all (a running one included). One not finished by then stops, leaving
    // its temporary archive, and the next start makes it.
    void Exit(DWORD waitMs);
    // kBackupDoneMessage: tells the author of a failure (once per run).
    void OnDone();

    bool Running() const;
    // Waits at most waitMs for the running backup; true when none is running.
    bool WaitIdle(DWORD waitMs);
    // The last finished backup's outcome (tests).
    std::optional<BackupOutcome> LastOutcome() const;

private:
    void Launch(BackupReason reason);
    void Work(BackupRequest request);
    void Tell(const BackupOutcome& outcome, HWND owner);

    HWND window_;
    GbkString run_;
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    mutable std::mutex mutex_;
    std::condition_variable idle_;
    bool running_ = false;
    std::optional<BackupReason> queued_;
    std::optional<BackupOutcome> finished_; // waiting for OnDone
    std::optional<BackupOutcome> last_;
    std::int64_t dailyDone_ = -1; // the day number the day's backup was asked for
    bool failureShown_ = false;
};

} // namespace moban
