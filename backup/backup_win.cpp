/*
 * Runs library backups on one worker thread at a time, with shared state guarded by mutex_. Start
 * launches an exit-reason backup when leftover temporary archives were removed, and OnSaved
 * launches at most one daily backup per local day. Work posts kBackupDoneMessage to the window;
 * OnDone then starts any queued backup and shows a kept warning. Exit waits for the running
 * backup, runs the exit backup, then cancels and joins. A warning box is shown at most once per
 * runner.
 */
#include "backup/backup_win.h"

#include <chrono>

#include "backup/backup_settings.h"
#include "base/codepage.h"
#include "base/settings_paths.h"
#include "services/app_messages_win.h"
#include "services/message_box_win.h"
#include "versions/local_clock.h"

namespace moban {

BackupRunner::BackupRunner(HWND window, GbkString run) : window_(window), run_(std::move(run)) {}

// cancel_ is set before joining, and the request hands the worker a pointer to it.
BackupRunner::~BackupRunner() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

bool BackupRunner::Running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

bool BackupRunner::WaitIdle(DWORD waitMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return !running_; });
}

std::optional<BackupOutcome> BackupRunner::LastOutcome() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
}

void BackupRunner::Start() {
    const GbkString folder = BackupFolder(run_, ColorIniPath(run_));
    if (RemoveTemporaryArchives(folder) > 0) Launch(BackupReason::Exit);
}

void BackupRunner::OnSaved() {
    const std::int64_t now = SecondsNow();
    const std::int64_t day = BackupDayNumber(BackupDateOf(now, LocalUtcOffset(now)));
    // dailyDone_ holds the local day of the last daily launch, so later saves on that day do
    // nothing.
    if (day == dailyDone_) return;
    dailyDone_ = day;
    Launch(BackupReason::Daily);
}

void BackupRunner::Launch(BackupReason reason) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) {
            // One at a time; an exit backup asked for meanwhile outranks a daily one.
            if (!queued_ || reason == BackupReason::Exit) queued_ = reason;
            return;
        }
        running_ = true;
    }
    if (worker_.joinable()) worker_.join(); // ended already: running_ was false
    const std::int64_t now = SecondsNow();
    BackupRequest request{run_, BackupFolder(run_, ColorIniPath(run_)), reason, now, LocalUtcOffset(now), &cancel_};
    // The request is copied into the thread and carries a pointer to cancel_, which the destructor
    // and Exit set.
    worker_ = std::thread([this, request] { Work(request); });
}

void BackupRunner::Work(BackupRequest request) {
    // Typing and painting go first; the backup takes what is left.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    BackupOutcome outcome = RunLibraryBackup(request);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
        last_ = outcome;
        // Only failures and partial backups are kept for telling; a clean outcome goes to last_
        // alone.
        if (outcome.kind == BackupOutcome::Failed || !outcome.unreadable.empty()) finished_ = outcome;
    }
    idle_.notify_all();
    // Never a SendMessage: the GUI thread may be waiting for this worker at exit.
    PostMessageW(window_, kBackupDoneMessage, 0, 0);
}

void BackupRunner::Tell(const BackupOutcome& outcome, HWND owner) {
    // After one box has been shown, no later outcome is told for as long as this runner lives.
    if (failureShown_) return;
    std::string text;
    if (outcome.kind == BackupOutcome::Failed) {
        text = outcome.problem;
    } else if (!outcome.unreadable.empty()) {
        text = "书库已备份，但以下文件无法读取，没有备份进去：";
        for (std::size_t i = 0; i < outcome.unreadable.size() && i < 10; ++i)
            text += "\r\n" + GbkToUtf8(outcome.unreadable[i]);
        if (outcome.unreadable.size() > 10) text += "\r\n……";
    } else {
        return;
    }
    failureShown_ = true;
    ShowSkinnedMessageBox(owner, text, MB_OK | MB_ICONWARNING, "备份", true);
}

void BackupRunner::OnDone() {
    std::optional<BackupOutcome> outcome;
    std::optional<BackupReason> next;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        outcome.swap(finished_);
        // The queue is taken only when nothing is running, since Launch would otherwise just queue
        // the request again.
        if (!running_) next.swap(queued_);
    }
    if (next) Launch(*next);
    if (outcome) Tell(*outcome, window_);
}

void BackupRunner::Exit(DWORD waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // Each wait gets what is left of the single waitMs budget, never less than 0.
    auto left = [&] {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        return static_cast<DWORD>(ms > 0 ? ms : 0);
    };
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_.reset();
    }
    // The running one first (its result would have come as a message the closing window
    // no longer gets), then the exit's own.
    if (WaitIdle(left())) {
        Launch(BackupReason::Exit);
        WaitIdle(left());
    }
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    std::optional<BackupOutcome> outcome;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        outcome.swap(finished_);
    }
    // The window is going: the box stands alone.
    if (outcome) Tell(*outcome, nullptr);
}

} // namespace moban
