// The message log against DrawTextW word wrapping of the same texts in the same font and
// width: appending and laying out, finding in the last message, copying the whole log.
#include <windows.h>
#include <string>
#include <vector>
#include "Bench.h"
#include "LogItems.h"
#include "MessageLog.h"
#include "MessageLogView.h"
#include "MessageWindowSettings.h"

namespace
{
// Builds 10000 fixed texts and times how long the log takes to add and lay them out, against
// DrawTextW measuring the same texts at the log's own width. The view left by the last append
// round is then used for the search and for the full copy. A second log with half the messages
// shows whether copying grows in step with the size. The views and the reference share one host
// window and one settings object.
std::vector<std::wstring> Texts(int n)
{
    const wchar_t* parts[] = {L"Привет, как дела? ", L"hello there, ", L"see www.example.com/page ",
                              L"всё хорошо, спасибо ", L"http://zav.example/a?b=c ", L"what about tomorrow? ",
                              L"завтра в восемь ", L"ok "};
    std::vector<std::wstring> texts;
    for (int i = 0; i < n; ++i)
    {
        std::wstring t;
        // Message i gets 2 to 6 parts, in steps of three through the table: message 1 takes parts
        // 7, 2 and 5. Since 3 and 8 share no factor, a message never repeats a part.
        for (int k = 0; k < 2 + i % 5; ++k)
            t += parts[(i * 7 + k * 3) % 8];
        texts.push_back(t);
    }
    return texts;
}

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcW(h, m, w, l);
}
}

int main()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"BenchLogHost";
    RegisterClassW(&wc);
    HWND host = CreateWindowExW(0, L"BenchLogHost", L"bench", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr,
                                nullptr, wc.hInstance, nullptr);
    // Without a window nothing can be measured; the program says so and still returns 0.
    if (!host)
    {
        printf("no display: the log benchmark needs a window\n");
        return 0;
    }
    CMessageWindowSettings settings(static_cast<Services::CSettingsStore*>(nullptr));
    settings.m_bMsgFromNewLine = 1;
    // Called before the reference selects m_hTextFont and before the first view gets these
    // settings.
    settings.CreateFonts();
    RECT rc = {0, 0, 240, 320};
    std::vector<std::wstring> texts = Texts(10000);
    // None of the parts contains this word, so it occurs in the last text alone.
    texts.back() += L" needleword";

    // DrawTextW: the same texts, font and width.
    CMessageLogView* probe = CMessageLogView::Create(host, rc, &settings, nullptr, 1);
    int width = probe->GetLog()->m_rect.right - probe->GetLog()->m_rect.left;
    delete probe;
    double drawText = Bench::Best(3, [&] {
        HDC dc = GetDC(host);
        HGDIOBJ old = SelectObject(dc, settings.m_hTextFont);
        for (const std::wstring& t : texts)
        {
            // Rebuilt for each text, because DT_CALCRECT writes the measured size into it. Nothing
            // is drawn.
            RECT r = {0, 0, width, 0};
            DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        }
        // The old font goes back in before the device context is released.
        SelectObject(dc, old);
        ReleaseDC(host, dc);
    });

    // Declared outside the timed body so that the last round's view survives for the search and
    // the copy.
    CMessageLogView* view = nullptr;
    double append = Bench::Best(3, [&] {
        // Does nothing in the first round, where view is null; later rounds free the previous log
        // within their time.
        delete view;
        view = CMessageLogView::Create(host, rc, &settings, nullptr, 1);
        // Building the entries is part of the measured append.
        CZavArray<CLogEntryInfo> infos(10000);
        for (const std::wstring& t : texts)
            infos.Add(CLogEntryInfo(0, 0, 22, CZavString(L"Bob"), CZavString(L"(12:00)"),
                                    CZavString(t.c_str(), static_cast<int>(t.size()))));
        view->AddEntries(infos);
    });
    Bench::Report("append and lay out 10000 messages", append, "DrawTextW word wrap", drawText);

    double find = Bench::Best(5, [&] { view->FindFirst(L"needleword", 1, 0); });
    Bench::Report("find in the last of 10000 messages", find, "DrawTextW word wrap", drawText);
    printf("find matched entry %d of %d\n", view->GetLog()->GetFindEntry(), view->GetLog()->GetCount());

    auto copyAll = [](CMessageLogView* v) {
        return Bench::Best(5, [&] {
            // Each round gets its own text and frees it, so none carries over to the next.
            wchar_t* text = NewLogText();
            v->GetText(text);
            FreeLogText(text);
        });
    };
    double copy10000 = copyAll(view);
    // The big log goes before the half-size one is built, so the two are never alive together.
    delete view;
    CMessageLogView* half = CMessageLogView::Create(host, rc, &settings, nullptr, 1);
    CZavArray<CLogEntryInfo> infos(5000);
    // The texts repeat their pattern every 40 messages, so the first 5000 hold half of the text,
    // apart from the added search word. Copying in linear time therefore gives a ratio near 2.
    for (int i = 0; i < 5000; ++i)
        infos.Add(CLogEntryInfo(0, 0, 22, CZavString(L"Bob"), CZavString(L"(12:00)"),
                                CZavString(texts[i].c_str(), static_cast<int>(texts[i].size()))));
    half->AddEntries(infos);
    double copy5000 = copyAll(half);
    delete half;
    Bench::Report("copy all of 10000 messages", copy10000, "copy all of 5000 (linear: 2)", copy5000);
    DestroyWindow(host);
    return 0;
}
