#pragma once
// Running a book export from the program: the export on a worker thread, and when it takes
// longer than half a second, a skinned progress window with a cancel button over the owner.
// The owner keeps answering (its messages are pumped) but takes no input until the export ends.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "export/book_export.h"

namespace moban {

// The formats of the save box, in its list's order; another format is one more entry.
enum class ExportFormat { TxtGbk, TxtUtf8, Epub };

struct ExportRequest {
    BookToExport book;
    GbkString outPath;
    ExportFormat format = ExportFormat::TxtGbk;
    ExportOptions options;
    GbkString author; // EPUB only
};

struct ExportReport {
    ExportResult result;
    bool forcedUtf8 = false; // GBK was asked for, but the book holds characters GBK lacks
};

// The writer of the request's format.
std::unique_ptr<BookWriter> MakeBookWriter(const ExportRequest& request);

// Runs the export and returns when it has ended (written, failed or cancelled).
ExportReport RunExport(HWND owner, const ExportRequest& request);
// The same over any work of `total` steps, run on the worker thread: the progress it is
// handed shows its steps and answers false once the author has cancelled.
using ExportWork = std::function<ExportReport(const ExportProgress& progress)>;
ExportReport RunExportWork(HWND owner, GbkView bookName, std::size_t total, const ExportWork& work);

// What the author is told afterwards (UTF-8): where it went, the chapters left out, the encoding.
std::string ExportReportText(const ExportRequest& request, const ExportReport& report);

// The progress window while it is shown, or nullptr; its cancel button's id.
HWND ExportProgressWindowHandle();
inline constexpr int kIdExport取消 = 101;
inline constexpr int kIdExport进度条 = 102;

} // namespace moban
