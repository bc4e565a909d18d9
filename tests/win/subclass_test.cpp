// The subclass chain: order, removal at any moment, and the window's own procedure back.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>

#include "services/subclass_win.h"

namespace moban {
namespace {

// Three message ids past WM_APP; Base answers each with 7 and passes every other message to
// DefWindowProcW.
constexpr UINT kProbe = WM_APP + 1;
constexpr UINT kRemoveSelf = WM_APP + 2;
constexpr UINT kNested = WM_APP + 3;

// Shared by all procedures: each layer appends its letter and Base appends "base;", so the string
// shows the order in which the chain ran.
std::string trace;

LRESULT CALLBACK Base(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == kProbe || msg == kRemoveSelf || msg == kNested) {
        trace += "base;";
        return 7;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Marks the trace with its ref as a letter; each also acts on one of the test messages.
LRESULT CALLBACK Layer(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id, DWORD_PTR ref) {
    // ref carries the character code given to AddSubclass, for example 'a'.
    if (msg == kProbe || msg == kRemoveSelf || msg == kNested) trace += static_cast<char>(ref);
    // Removal comes before CallNextSubclass, so the test checks that the chain still carries this
    // message on to the next layer and Base.
    if (msg == kRemoveSelf && id == wp) RemoveSubclass(hwnd, Layer, id);
    if (msg == kNested && id == wp && lp == 0) {
        // Re-entered from inside the chain: the inner message runs the whole chain, and
        // the outer one then goes on from where it was.
        trace += "(";
        SendMessageW(hwnd, kNested, wp, 1);
        trace += ")";
    }
    // Every layer forwards, so each message reaches Base and its 7 comes back out.
    return CallNextSubclass(hwnd, msg, wp, lp);
}

class SubclassTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Base;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"MobanSubclassTest";
        // On later SetUp calls the class is already registered; the result is ignored and the
        // existing class is used.
        RegisterClassW(&wc);
        hwnd =
            CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(hwnd, nullptr);
        trace.clear();
    }
    void TearDown() override {
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    }
    // Clears the trace first, and checks that Base's 7 comes back through every layer.
    std::string Send(UINT msg, WPARAM wp = 0) {
        trace.clear();
        LRESULT r = SendMessageW(hwnd, msg, wp, 0);
        EXPECT_EQ(r, 7);
        return trace;
    }
    WNDPROC Proc() const { return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)); }
    HWND hwnd = nullptr;
};

TEST_F(SubclassTest, NewestFirstAndRemovalInAnyOrderRestoresTheWindowProcedure) {
    ASSERT_TRUE(AddSubclass(hwnd, Layer, 1, 'a'));
    ASSERT_TRUE(AddSubclass(hwnd, Layer, 2, 'b'));
    ASSERT_TRUE(AddSubclass(hwnd, Layer, 3, 'c'));
    // Newest first: c, then b, then a.
    EXPECT_EQ(Send(kProbe), "cba"
                            "base;");
    // Adding again only changes the ref.
    ASSERT_TRUE(AddSubclass(hwnd, Layer, 2, 'B'));
    // Re-adding id 2 keeps its place in the chain and replaces only its letter.
    EXPECT_EQ(Send(kProbe), "cBabase;");
    EXPECT_TRUE(RemoveSubclass(hwnd, Layer, 2));
    // A second removal of the same id finds nothing and returns false.
    EXPECT_FALSE(RemoveSubclass(hwnd, Layer, 2));
    EXPECT_EQ(Send(kProbe), "cabase;");
    EXPECT_TRUE(RemoveSubclass(hwnd, Layer, 1));
    EXPECT_TRUE(RemoveSubclass(hwnd, Layer, 3));
    // With the last layer gone, the window procedure is Base again.
    EXPECT_EQ(Proc(), Base);
    EXPECT_EQ(Send(kProbe), "base;");
}

TEST_F(SubclassTest, AProcRemovingItselfFinishesTheMessageAndIsGoneAfterIt) {
    AddSubclass(hwnd, Layer, 1, 'a');
    AddSubclass(hwnd, Layer, 2, 'b');
    // b (id 2) removes itself yet passes the message on, so a and Base still run; the next message
    // skips b.
    EXPECT_EQ(Send(kRemoveSelf, 2), "babase;");
    EXPECT_EQ(Send(kProbe), "abase;");
    EXPECT_EQ(Send(kRemoveSelf, 1), "abase;");
    EXPECT_EQ(Proc(), Base);
}

TEST_F(SubclassTest, AMessageSentFromInsideTheChainRunsItWholeAndTheOuterOneGoesOn) {
    AddSubclass(hwnd, Layer, 1, 'a');
    AddSubclass(hwnd, Layer, 2, 'b');
    AddSubclass(hwnd, Layer, 3, 'c');
    // c and b run, b's nested send runs c b a base inside the brackets, and then the outer message
    // goes on at a.
    EXPECT_EQ(Send(kNested, 2), "cb(cbabase;)abase;");
}

TEST_F(SubclassTest, DestroyingTheWindowEndsItsChainSoANewWindowStartsClean) {
    AddSubclass(hwnd, Layer, 1, 'a');
    DestroyWindow(hwnd);
    // Destruction ended the chain, so the removal finds nothing.
    EXPECT_FALSE(RemoveSubclass(hwnd, Layer, 1));
    // Creates a new window in hwnd; its first message must show no layer left over.
    SetUp();
    EXPECT_EQ(Send(kProbe), "base;");
    AddSubclass(hwnd, Layer, 1, 'z');
    EXPECT_EQ(Send(kProbe), "zbase;");
}

TEST_F(SubclassTest, OnlyTheWindowsOwnThreadMaySubclassIt) {
    // Starts as true, so the check proves that the other thread's AddSubclass returned false.
    bool added = true;
    std::pair<HWND, bool*> args{hwnd, &added};
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* p) -> DWORD {
            auto* args = static_cast<std::pair<HWND, bool*>*>(p);
            *args->second = AddSubclass(args->first, Layer, 1, 'x');
            return 0;
        },
        &args, 0, nullptr);
    // Waiting before the check keeps args alive while the thread uses it and makes its write to
    // added visible.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_FALSE(added);
    EXPECT_EQ(Send(kProbe), "base;");
}

} // namespace
} // namespace moban
