// The program's built-in English texts and its language controller.
#include "ProgramTexts.h"
#include "SkinControls.h"
#include "ZavFile.h"
#include "SkinBackground.h"
#include <commctrl.h>

namespace
{
// UTF-8, by text id.
const char* const kEnglish[ZAV_TEXT_COUNT] = {
    /*   0 */ "Offline",
    /*   1 */ "Connecting",
    /*   2 */ "Online",
    /*   3 */ "Invisible",
    /*   4 */ "Invisible for All",
    /*   5 */ "Free for Chat",
    /*   6 */ "Evil",
    /*   7 */ "Depression",
    /*   8 */ "@ Home",
    /*   9 */ "@ Work",
    /*  10 */ "Lunch",
    /*  11 */ "Away",
    /*  12 */ "Not Available",
    /*  13 */ "Occupied",
    /*  14 */ "Do not Disturb",
    /*  15 */ "Global status",
    /*  16 */ "Menu",
    /*  17 */ "Add/find users",
    /*  18 */ "My details",
    /*  19 */ "Show offline contacts",
    /*  20 */ "Hide offline contacts",
    /*  21 */ "Simple mode",
    /*  22 */ "Group mode",
    /*  23 */ "Preferences",
    /*  24 */ "About Zav",
    /*  25 */ "Quit Zav",
    /*  26 */ "Account",
    /*  27 */ "Open groups",
    /*  28 */ "Close groups",
    /*  29 */ "Create new group",
    /*  30 */ "Network settings",
    /*  31 */ "Group",
    /*  32 */ "Open groups",
    /*  33 */ "Close groups",
    /*  34 */ "Create new group",
    /*  35 */ "Rename group",
    /*  36 */ "Delete group",
    /*  37 */ "Contact",
    /*  38 */ "Send message",
    /*  39 */ "Contact details",
    /*  40 */ "Message history",
    /*  41 */ "Copy contact name",
    /*  42 */ "Rename contact",
    /*  43 */ "Delete contact",
    /*  44 */ "Move to group",
    /*  45 */ "General",
    /*  46 */ "Contact list",
    /*  47 */ "Events",
    /*  48 */ "History",
    /*  49 */ "Anti-spam",
    /*  50 */ "Alerts",
    /*  51 */ "Interface",
    /*  52 */ "Hardware",
    /*  53 */ "Accounts",
    /*  54 */ "Connection",
    /*  55 */ "Auto-connect on start",
    /*  56 */ "Show tray icon",
    /*  57 */ "Don't let device sleep",
    /*  58 */ "Full screen",
    /*  59 */ "Show status bar",
    /*  60 */ "Wide menus",
    /*  61 */ "Message window settings...",
    /*  62 */ "Mode:",
    /*  63 */ "Simple",
    /*  64 */ "Groups",
    /*  65 */ "Show only online contacts",
    /*  66 */ "Columns:",
    /*  67 */ "Don't show additional icons",
    /*  68 */ "Turn off events",
    /*  69 */ "Notify when contacts:",
    /*  70 */ "Sign on",
    /*  71 */ "Sign off",
    /*  72 */ "Options:",
    /*  73 */ "Disable tray icon blinking",
    /*  74 */ "Show tray messages",
    /*  75 */ "Don't show if status is Occupied or N/A",
    /*  76 */ "Don't show if Zav is active",
    /*  77 */ "Wake up device",
    /*  78 */ "Use led blinking indication",
    /*  79 */ "Save message history",
    /*  80 */ "Save message history for \"Not in list\"",
    /*  81 */ "Show history in messaging window",
    /*  82 */ "- Number of messages to show",
    /*  83 */ "Accept messages only from contacts in my list",
    /*  84 */ "Enable Anti-spam bot",
    /*  85 */ "Your anti-spam question:",
    /*  86 */ "The right answer to your question:",
    /*  87 */ "Your message after the right answer:",
    /*  88 */ "Sound on",
    /*  89 */ "Advanced sound engine",
    /*  90 */ "Volume:",
    /*  91 */ "Vibra on",
    /*  92 */ "Don't play if status is Occupied or N/A",
    /*  93 */ "Alerts...",
    /*  94 */ "- press to edit alerts",
    /*  95 */ "Skin/Icons:",
    /*  96 */ "Colors...",
    /*  97 */ "- press to edit colors",
    /*  98 */ "Smilies:",
    /*  99 */ "Turn off smilies",
    /* 100 */ "Scaled smilies",
    /* 101 */ "User interface language:",
    /* 102 */ "Blinking device:",
    /* 103 */ "Vibration device:",
    /* 104 */ "Auto",
    /* 105 */ "Proxy type",
    /* 106 */ "Server name",
    /* 107 */ "Port",
    /* 108 */ "Authentication (if needed)",
    /* 109 */ "User name",
    /* 110 */ "User password",
    /* 111 */ "Add",
    /* 112 */ "Settings",
    /* 113 */ "Enable",
    /* 114 */ "Disable",
    /* 115 */ "Delete",
    /* 116 */ " <empty>",
    /* 117 */ "Messages",
    /* 118 */ "Send",
    /* 119 */ "Smilies",
    /* 120 */ "Reply",
    /* 121 */ "Cut",
    /* 122 */ "Copy",
    /* 123 */ "Copy all",
    /* 124 */ "Paste",
    /* 125 */ "Quote",
    /* 126 */ "Edit",
    /* 127 */ "Clear dialog",
    /* 128 */ "Close tab",
    /* 129 */ "Settings",
    /* 130 */ "Smilies are turn off or not loaded yet",
    /* 131 */ "Editor",
    /* 132 */ "Replies",
    /* 133 */ "Controlling",
    /* 134 */ "Message formatting:",
    /* 135 */ "Show names",
    /* 136 */ "Show timestamp",
    /* 137 */ "Message from new line",
    /* 138 */ "Change head font...",
    /* 139 */ "Change subhead font...",
    /* 140 */ "Change text font...",
    /* 141 */ "Your display name:",
    /* 142 */ "- max line count",
    /* 143 */ "Send on Enter",
    /* 144 */ "Sending typing notifications (increased traffic)",
    /* 145 */ "- max smilies count in history",
    /* 146 */ "Compact mode of Select smilies dialog",
    /* 147 */ "Smilies bar:",
    /* 148 */ "Show Smilies bar",
    /* 149 */ "Show \"Send message\" button",
    /* 150 */ "Show \"Select smilies\" button",
    /* 151 */ "Predefined replies (one per line):",
    /* 152 */ "Send replies immediately",
    /* 153 */ "Placed in context menu",
    /* 154 */ "Hi",
    /* 155 */ "How are you?",
    /* 156 */ "Bye",
    /* 157 */ "Messaging history controlling:",
    /* 158 */ "Using follows cursor arrows for caret move:",
    /* 159 */ "Left/right",
    /* 160 */ "Up/down",
    /* 161 */ "Using volume buttons for scrolling",
    /* 162 */ "Soft keys:",
    /* 163 */ "Left key:",
    /* 164 */ "Right key:",
    /* 165 */ "Account name text",
    /* 166 */ "Account button",
    /* 167 */ "Account button gradient",
    /* 168 */ "Divider",
    /* 169 */ "Group name",
    /* 170 */ "Online counter in group",
    /* 171 */ "Online",
    /* 172 */ "Offline",
    /* 173 */ "Not in list",
    /* 174 */ "Focus",
    /* 175 */ "Focus gradient",
    /* 176 */ "Focus frame",
    /* 177 */ "Incoming events timestamp",
    /* 178 */ "Outgoing events timestamp",
    /* 179 */ "Message text",
    /* 180 */ "Custom status text",
    /* 181 */ "Highlighting",
    /* 182 */ "Highlight text",
    /* 183 */ "Link",
    /* 184 */ "History separator",
    /* 185 */ "Editing text",
    /* 186 */ "Dialog controls labels",
    /* 187 */ "Menu border",
    /* 188 */ "Menu background",
    /* 189 */ "Menu background gradient",
    /* 190 */ "Menu item text",
    /* 191 */ "Menu head text",
    /* 192 */ "Menu static item text",
    /* 193 */ "Menu highlite text",
    /* 194 */ "Menu select highlite",
    /* 195 */ "Menu check item highlite",
    /* 196 */ "Menu separator",
    /* 197 */ "Incoming message",
    /* 198 */ "Message sent",
    /* 199 */ "Contact online",
    /* 200 */ "Find text:",
    /* 201 */ "Whole word",
    /* 202 */ "Match case",
    /* 203 */ "Find >",
    /* 204 */ "Find <",
    /* 205 */ "Total: ",
    /* 206 */ "Refresh",
    /* 207 */ "Delete",
    /* 208 */ "Save as...",
    /* 209 */ "New version of Zav PDA (",
    /* 210 */ ") is available on the Zav PDA web site.",
    /* 211 */ "Status",
    /* 212 */ "Warning",
    /* 213 */ "Information",
    /* 214 */ "Zav PDA is a trademark of its authors. All other names are trademarks of their owners.",
    /* 215 */ "Result",
    /* 216 */ "Search",
    /* 217 */ "Stop",
    /* 218 */ "Nickname",
    /* 219 */ "First name",
    /* 220 */ "Last name",
    /* 221 */ "Email",
    /* 222 */ "Gender",
    /* 223 */ "M",
    /* 224 */ "F",
    /* 225 */ "Searching...",
    /* 226 */ "Clear",
    /* 227 */ "Please, click need tab for search and try again",
    /* 228 */ "OK",
    /* 229 */ "Cancel",
    /* 230 */ "Apply",
    /* 231 */ "Menu",
    /* 232 */ "Update",
    /* 233 */ "Close",
    /* 234 */ "Open",
    /* 235 */ "Hide",
    /* 236 */ "Minimize",
    /* 237 */ "Change",
    /* 238 */ "Default",
    /* 239 */ "Load",
    /* 240 */ "Save",
    /* 241 */ "Select",
    /* 242 */ "Font:",
    /* 243 */ "Size:",
    /* 244 */ "Bold",
    /* 245 */ "Italic",
    /* 246 */ "Underline",
    /* 247 */ "Strikethrough",
    /* 248 */ "AaBbCcDd",
    /* 249 */ "Name",
    /* 250 */ "Size",
    /* 251 */ "Date",
    /* 252 */ "Folder",
    /* 253 */ "Up One Level",
    /* 254 */ "Refresh",
    /* 255 */ "Show All Files",
    /* 256 */ "List View",
    /* 257 */ "Details View",
    /* 258 */ "R:",
    /* 259 */ "G:",
    /* 260 */ "B:",
    /* 261 */ "Choose from palette...",
    /* 262 */ "Alert on",
    /* 263 */ "Sound on",
    /* 264 */ "Sound file name:",
    /* 265 */ "Vibra code:",
};

// Borrowed pointer, set by SetProgramLang and deleted nowhere here. While it is null,
// GetProgramLang hands out its own fallback. Whoever owns an installed controller has to install
// another one, or null, before destroying it, because each text request goes through this pointer.
MUI::CZavWMMUI_Controller* s_pInstalled = nullptr;
// Null until SetProgramInstance is called; GetProgramInstance then falls back to the executable's
// module.
HINSTANCE s_hInstance = nullptr;

// The function given to SetProgramTextLookup. It goes through ProgramText, so the controller is
// looked up again on each call and a language switch is picked up without the callback having to
// remember which controller was current.
CZavString LookupForControls(int id)
{
    return ProgramText(id);
}
} // namespace

// Serves as the last argument of the fallback controller in GetProgramLang, so its signature has
// to stay the one that constructor takes. The false result is how a caller tells an unknown id
// from a text that happens to be empty.
bool ZavBuiltInText(int id, CZavString& text)
{
    // Ids index the table directly, so both ends are checked before the read: 265 gives "Vibra
    // code:", the last entry, while 266 and -1 are refused.
    if (id < 0 || id >= ZAV_TEXT_COUNT)
        return false;
    // The table holds narrow UTF-8 strings, so the code page has to be named here. With the
    // system's ANSI code page, an entry with characters outside ASCII would come out garbled.
    text = CZavString(kEnglish[id], CP_UTF8);
    return true;
}

// An installed controller wins; otherwise the fallback is built on the first call that needs it
// and the same object is returned from then on. It stays in place while another controller is
// installed, so going back with SetProgramLang(nullptr) does not build it again. Callers must not
// delete the result in either case.
MUI::CZavWMMUI_Controller* GetProgramLang()
{
    if (s_pInstalled)
        return s_pInstalled;
    // Built once, lives for the process: every window may ask for a text at any time.
    static MUI::CZavWMMUI_Controller* fallback = new MUI::CZavWMMUI_Controller(
        GetAppDir() + CZavString(L"Langs\\"), CZavString(L"Zav_"), CZavString(L"English"), ZavBuiltInText);
    // Registered on this path too, because a program that never calls SetProgramLang would
    // otherwise leave the lookup unset. It runs on each call that reaches the fallback, which
    // merely sets the same function again.
    SetProgramTextLookup(LookupForControls);
    return fallback;
}

// Takes effect for texts requested from now on. Strings already fetched through ProgramText are
// separate copies, and dialog items already filled by SetItemText are not refreshed here, so open
// windows keep the old language until their texts are set again.
void SetProgramLang(MUI::CZavWMMUI_Controller* controller)
{
    // Stored before the lookup is registered, so a text requested through the lookup from that
    // point on already comes from the new controller.
    s_pInstalled = controller;
    SetProgramTextLookup(LookupForControls);
}

// The common route to a text in the current language: the lookup for controls ends here as well.
// It returns a string by value, so the result stays valid after the controller is replaced.
CZavString ProgramText(int id)
{
    CZavString text;
    // Whether the id was found is not reported to the caller. The string starts out empty, so an
    // id that nothing fills in comes back as an empty text.
    GetProgramLang()->GetString(id, text);
    return text;
}

// The two numbers belong to different sets: itemId is the control's id in the dialog template,
// textId an index into the program's texts. Both are plain ints, so the compiler does not notice
// when they are swapped.
void SetItemText(HWND dialog, int itemId, int textId)
{
    MUI::CZavWMMUI_Controller::SetWinText(GetProgramLang(), dialog, itemId, textId);
}

HINSTANCE GetProgramInstance()
{
    // GetModuleHandleW(nullptr) names the executable of the process, even when this code runs
    // inside a DLL. If the dialog templates live in a DLL, SetProgramInstance has to be called
    // with that module before the first dialog is created.
    return s_hInstance ? s_hInstance : GetModuleHandleW(nullptr);
}

void SetProgramInstance(HINSTANCE instance)
{
    s_hInstance = instance;
}

// Looks the brush up on each call instead of keeping it, so a dialog that asks again while
// painting follows a change of skin. A background that exists but has no brush yet is treated like
// a missing one.
HBRUSH GetDialogBkBrush()
{
    CSkinBackground* background = CSkinBackground::GetCurrent();
    if (background && background->GetBrush())
        return background->GetBrush();
    // A stock object belongs to the system and needs no DeleteObject, so this branch leaves the
    // caller nothing to release.
    return static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

COLORREF GetDialogTextColor()
{
    // Text 186 in the table above is the label of this colour, so the number here and the order of
    // the skin's colours have to stay in step.
    return GetSkinColor(21);
}

// Has to run before the first dialog with a trackbar or list view is created: a template that
// names an unregistered window class makes the creation of the whole dialog fail.
void InitProgramControls()
{
    // The bar classes bring the trackbar and the list view classes also bring the header control.
    // The first field must hold the structure's size, or the call is refused.
    INITCOMMONCONTROLSEX init = {sizeof(init), ICC_BAR_CLASSES | ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&init);
}
