#include "UvoTexts.h"

namespace
{
UvoTextSource g_source = nullptr;

// The plug-in's own English texts by id; the language packs translate them.
const char* const kTexts[] = {
    "Update contact list", // 0
    "@ Home", // 1
    "@ Work", // 2
    "Away", // 3
    "Connection", // 4
    "Depression", // 5
    "Do not disturb", // 6
    "Evil", // 7
    "Free for chat", // 8
    "Invisible for all", // 9
    "Invisible", // 10
    "Lunch", // 11
    "Not available", // 12
    "Occupied", // 13
    "Offline", // 14
    "Online", // 15
    "Privacy status", // 16
    "Visible for all", // 17
    "Visible only for visible list", // 18
    "Visible for all except invisible list", // 19
    "Visible only for contact list", // 20
    "Invisible for all", // 21
    "Add to visible list", // 22
    "Remove from vis. list", // 23
    "Add to invis. list", // 24
    "Remove from invis. list", // 25
    "Add to ignore list", // 26
    "Remove from ignore list", // 27
    "Status picture", // 28
    "Name", // 29
    "Description", // 30
    "Request x-status", // 31
    "Request authorization", // 32
    "Authorization request", // 33
    "Enter request reason", // 34
    "Please authorize my request.", // 35
    "Accepted your authorization", // 36
    "Declined your authorization", // 37
    "Authorization request: ", // 38
    "Authorization", // 39
    "Accept", // 40
    "Decline", // 41
    "Ignore", // 42
    "Add contact", // 43
    "Add to contact list", // 44
    "Add contact", // 45
    "Account name", // 46
    "Contact name", // 47
    "Group", // 48
    "Account", // 49
    "Password", // 50
    "Show password", // 51
    "Save password", // 52
    "Connection", // 53
    "Host", // 54
    "Port", // 55
    "Move servers", // 56
    "Keep connection alive", // 57
    "Automatically update contact list", // 58
    "Auto-switch privacy status", // 59
    "Additional", // 60
    "Show standard icon for all contacts", // 61
    "Show x-status in status bar", // 62
    "Show privacy status in status bar", // 63
    "Show clients icons", // 64
    "Request typing notification", // 65
    "General", // 66
    "Home", // 67
    "Work", // 68
    "Company", // 69
    "Phones", // 70
    "Personal", // 71
    "Originally from", // 72
    "Interests", // 73
    "About", // 74
    "Account name", // 75
    "Display name", // 76
    "First name", // 77
    "Last name", // 78
    "Email", // 79
    "Country", // 80
    "City", // 81
    "State", // 82
    "Zip", // 83
    "Street", // 84
    "Company name", // 85
    "Div/dept", // 86
    "Occupation", // 87
    "Position", // 88
    "Web site", // 89
    "Home phone", // 90
    "Home fax", // 91
    "Cellular", // 92
    "Work phone", // 93
    "Work fax", // 94
    "Gender", // 95
    "Age", // 96
    "Marital status", // 97
    "Home page", // 98
    "Birthday", // 99
    "Languages", // 100
    "About", // 101
    "Note on user", // 102
    "By Uvo#", // 103
    "By Email", // 104
    "Global 1", // 105
    "Global 2", // 106
    "Search by Uvo#:", // 107
    "Search by Email:", // 108
    "Global search:", // 109
    "Nickname", // 110
    "Language", // 111
    "Keywords", // 112
    "Online only", // 113
    "Socket connect error", // 114
    "Please enter account data", // 115
    "Server pause", // 116
    "Item not found", // 117
    "Item already exist", // 118
    "Error adding item", // 119
    "Can't add item (limit of this type of items exceeded)", // 120
    "Trying to add Uvo contact to AIM list", // 121
    "Contact is authorization required", // 122
    "Invalid UIN or password", // 123
    "Service temporarily unavailable", // 124
    "Unknown error", // 125
    "Incorrect UIN or password, re-enter", // 126
    "Mismatch UIN or password, re-enter", // 127
    "Internal client error (bad input to authorizer)", // 128
    "Invalid account", // 129
    "Deleted account", // 130
    "Expired account", // 131
    "No access to database", // 132
    "No access to resolver", // 133
    "Invalid database fields", // 134
    "Bad database status", // 135
    "Bad resolver status", // 136
    "Internal error", // 137
    "Service temporarily offline", // 138
    "Suspended account", // 139
    "DB send error", // 140
    "DB link error", // 141
    "Reservation map error", // 142
    "Reservation link error", // 143
    "The users num connected from this IP has reached the maximum", // 144
    "The users num connected from this IP has reached the maximum (reservation)", // 145
    "Rate limit exceeded (reservation). Please try to reconnect in a few minutes", // 146
    "User too heavily warned", // 147
    "Reservation timeout", // 148
    "You are using an older version of Zav. Upgrade required", // 149
    "You are using an older version of Zav. Upgrade recommended", // 150
    "Rate limit exceeded. Please try to reconnect in a few minutes", // 151
    "Can't register on the Uvo network. Reconnect in a few minutes", // 152
    "Invalid SecurID", // 153
    "Account suspended because of your age (age < 13)", // 154
    "Your account used on another computer", // 155
    "Server error", // 156
    "OK", // 157
    "Cancel", // 158
};
const unsigned int kTextCount = sizeof(kTexts) / sizeof(kTexts[0]);
static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == 159, "one text per id");

const wchar_t* const kIcons[] = {
    L"uvo_status_offline.png", // 0
    L"uvo_status_aim_offline.png", // 1
    L"uvo_status_connecting.png", // 2
    L"uvo_status_online.png", // 3
    L"uvo_status_zav_online.png", // 4
    L"uvo_status_aim_online.png", // 5
    L"uvo_status_invisible.png", // 6
    L"uvo_status_ifa.png", // 7
    L"uvo_status_free4chat.png", // 8
    L"uvo_status_evil.png", // 9
    L"uvo_status_depression.png", // 10
    L"uvo_status_at_home.png", // 11
    L"uvo_status_at_work.png", // 12
    L"uvo_status_lunch.png", // 13
    L"uvo_status_away.png", // 14
    L"uvo_status_na.png", // 15
    L"uvo_status_occupied.png", // 16
    L"uvo_status_dnd.png", // 17
    L"uvo_status_not_in_list.png", // 18
    L"uvo_status_aim_not_in_list.png", // 19
    L"uvo_xstatus_mode.png", // 20
    L"uvo_xstatus_none.png", // 21
    L"uvo_xstatus_angry.png", // 22
    L"uvo_xstatus_duck.png", // 23
    L"uvo_xstatus_tired.png", // 24
    L"uvo_xstatus_party.png", // 25
    L"uvo_xstatus_beer.png", // 26
    L"uvo_xstatus_thinking.png", // 27
    L"uvo_xstatus_eating.png", // 28
    L"uvo_xstatus_tv.png", // 29
    L"uvo_xstatus_friends.png", // 30
    L"uvo_xstatus_coffee.png", // 31
    L"uvo_xstatus_music.png", // 32
    L"uvo_xstatus_business.png", // 33
    L"uvo_xstatus_camera.png", // 34
    L"uvo_xstatus_funny.png", // 35
    L"uvo_xstatus_phone.png", // 36
    L"uvo_xstatus_games.png", // 37
    L"uvo_xstatus_college.png", // 38
    L"uvo_xstatus_shopping.png", // 39
    L"uvo_xstatus_sick.png", // 40
    L"uvo_xstatus_sleeping.png", // 41
    L"uvo_xstatus_surfing.png", // 42
    L"uvo_xstatus_@.png", // 43
    L"uvo_xstatus_engineering.png", // 44
    L"uvo_xstatus_typing.png", // 45
    L"uvo_xstatus_china1.png", // 46
    L"uvo_xstatus_china2.png", // 47
    L"uvo_xstatus_china3.png", // 48
    L"uvo_xstatus_china4.png", // 49
    L"uvo_xstatus_china5.png", // 50
    L"uvo_xstatus_de1.png", // 51
    L"uvo_xstatus_de2.png", // 52
    L"uvo_xstatus_de3.png", // 53
    L"uvo_xstatus_ru_search.png", // 54
    L"uvo_xstatus_ru_love.png", // 55
    L"uvo_xstatus_ru_journal.png", // 56
    L"uvo_priv_st_vis4all.png", // 57
    L"uvo_priv_st_vis4vis.png", // 58
    L"uvo_priv_st_vis4all_except_invis.png", // 59
    L"uvo_priv_st_vis4cl.png", // 60
    L"uvo_priv_st_invis4all.png", // 61
    L"uvo_in_vislist.png", // 62
    L"uvo_in_invislist.png", // 63
    L"uvo_in_ignorelist.png", // 64
    L"uvo_authorization_required.png", // 65
    L"uvo_add_contact.png", // 66
    L"uvo_authorization_request.png", // 67
    L"uvo_add_to_vis.png", // 68
    L"uvo_add_to_invis.png", // 69
    L"uvo_add_to_ignore.png", // 70
    L"uvo_authorization_accept.png", // 71
    L"uvo_authorization_decline.png", // 72
    L"uvo_proto.png", // 73
    L"uvo_opt_connect.png", // 74
    L"uvo_opt_additional.png", // 75
};
static_assert(sizeof(kIcons) / sizeof(kIcons[0]) == kUvoIconCount, "one file per position");
} // namespace

bool GetBuiltInText(int id, CZavString& text)
{
    if (id < 0 || static_cast<unsigned int>(id) >= kTextCount)
        return false;
    text = CZavString(kTexts[id], 65001u);
    return true;
}

const wchar_t* GetUvoIconFile(unsigned int position)
{
    return position < kUvoIconCount ? kIcons[position] : kIcons[kUvoIconCount - 1];
}

CZavString GetUvoText(unsigned int id)
{
    CZavString text;
    GetBuiltInText(static_cast<int>(id), text);
    if (g_source)
        g_source(id, text);
    return text;
}

void SetUvoTextSource(UvoTextSource source)
{
    g_source = source;
}
