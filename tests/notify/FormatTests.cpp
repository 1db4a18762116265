// The message text as bubble markup: escaping, line breaks and smiley images.
#include <gtest/gtest.h>
#include "Notifications.h"
#include <string>

namespace
{

std::wstring W(const CZavString& s)
{
    CZavString copy(s);
    return copy.c_str();
}

// The path goes in as given, so a caller must pass it already escaped, as the expected tag for
// b&r.gif does.
std::wstring Tag(const std::wstring& path)
{
    return L"<img src=\"file:\\\\" + path + L"\" style=\"vertical-align:middle\" border=\"0\" />";
}

CBubbleSmiley Smiley(const wchar_t* path, std::initializer_list<const wchar_t*> codes)
{
    CBubbleSmiley s;
    s.m_strPath = CZavString(path);
    for (const wchar_t* code : codes)
        s.m_codes.Add(CZavString(code));
    return s;
}

TEST(FormatBubbleText, Table)
{
    // The order of the pack matters, since codes are tried in that order. "img" and "br" are also
    // names of tags the formatter itself writes, and "<3" and ";)" meet characters that escaping
    // adds or changes.
    CZavArray<CBubbleSmiley> pack;
    pack.Add(Smiley(L"C:\\s\\smile.gif", {L":)", L":-)"}));
    pack.Add(Smiley(L"C:\\s\\img.gif", {L"img"}));
    pack.Add(Smiley(L"C:\\s\\heart.gif", {L"<3"}));
    pack.Add(Smiley(L"C:\\s\\wink.gif", {L";)"}));
    pack.Add(Smiley(L"C:\\s\\b&r.gif", {L"br"}));
    const std::wstring smile = Tag(L"C:\\s\\smile.gif"), img = Tag(L"C:\\s\\img.gif"),
                       heart = Tag(L"C:\\s\\heart.gif"), wink = Tag(L"C:\\s\\wink.gif"), br = Tag(L"C:\\s\\b&amp;r.gif");
    // In the row with seven codes the limit of five images is used up by ":)" alone: it is
    // replaced across the whole text before ":-)" gets a turn, so the third code and the last stay
    // text. In "&) ;)" escaping gives "&amp;) ;)", where the first ";)" is the end of a reference
    // and must not become a wink.
    struct Case
    {
        const char* name;
        std::wstring text;
        bool smilies;
        std::wstring html;
    } cases[] = {
        {"plain", L"hello", true, L"hello"},
        {"two lines", L"one\r\ntwo", true, L"one<br>two"},
        {"lone CR and LF stay", L"a\rb\nc", true, L"a\rb\nc"},
        {"seven codes give five images", L":) :) :-) :) :) :) :)", true,
         smile + L" " + smile + L" :-) " + smile + L" " + smile + L" " + smile + L" :)"},
        {"first codes first, in pack order", L"img :) img", true, img + L" " + smile + L" " + img},
        {"code inside an inserted tag left alone", L":) x img", true, smile + L" x " + img},
        {"code inside a <br> left alone", L"a\r\nb br", true, L"a<br>b " + br},
        {"sender's tag is text", L"<img src=\"file:\\\\C:\\evil.gif\">", true,
         L"&lt;" + img + L" src=&quot;file:\\\\C:\\evil.gif&quot;&gt;"},
        {"sender's tag without smilies", L"<img src=\"file:\\\\C:\\evil.gif\">", false,
         L"&lt;img src=&quot;file:\\\\C:\\evil.gif&quot;&gt;"},
        {"sender's reference stays text", L"&lt;", false, L"&amp;lt;"},
        {"escaped code matches", L"I <3 you", true, L"I " + heart + L" you"},
        {"a code never cuts a reference", L"&) ;)", true, L"&amp;) " + wink},
        {"no pack, no images", L":) <3", false, L":) &lt;3"},
        {"Cyrillic", L"Привет :)", true, L"Привет " + smile},
    };
    // A null pack turns images off, while escaping and line breaks still apply.
    for (const Case& c : cases)
        EXPECT_EQ(c.html, W(FormatBubbleText(CZavString(c.text.c_str()), c.smilies ? &pack : nullptr))) << c.name;
}

TEST(FormatBubbleText, EmptyCodesAndEmptyPack)
{
    CZavArray<CBubbleSmiley> pack;
    EXPECT_EQ(L"a :) b", W(FormatBubbleText(CZavString(L"a :) b"), &pack)));
    // An empty code would match at every position, so it has to be skipped and the text come back
    // unchanged.
    pack.Add(Smiley(L"C:\\s\\x.gif", {L""}));
    EXPECT_EQ(L"a :) b", W(FormatBubbleText(CZavString(L"a :) b"), &pack)));
}

TEST(EscapeBubbleText, EveryMarkupCharacter)
{
    // The apostrophe stays as it is, and the ampersands of the new references are not escaped
    // again.
    EXPECT_EQ(L"&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt; '", W(EscapeBubbleText(CZavString(L"<a href=\"x\">&</a> '"))));
}

} // namespace
