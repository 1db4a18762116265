#!/usr/bin/env python3
"""Writes the Uvo plug-in's eight reference lists ("code;name", UTF-16LE, CR LF, no BOM).

The codes are the ones the network's details and searches carry: countries by their
international telephone code (the North American countries other than the USA by the
network's own 1xx numbers), and the network's small numeric lists for the rest.
Usage: make_reference_lists.py OUT_DIR
"""
import os
import sys

COUNTRIES = [
    (1, "USA"), (101, "Anguilla"), (102, "Antigua"), (103, "Bahamas"), (104, "Barbados"), (105, "Bermuda"),
    (106, "British Virgin Islands"), (107, "Canada"), (108, "Cayman Islands"), (109, "Dominica"),
    (110, "Dominican Republic"), (111, "Grenada"), (112, "Jamaica"), (113, "Montserrat"), (114, "Nevis"),
    (115, "St. Kitts"), (116, "St. Vincent and the Grenadines"), (117, "Trinidad and Tobago"),
    (118, "Turks and Caicos Islands"), (120, "Puerto Rico"), (121, "St. Lucia"), (122, "US Virgin Islands"),
    (7, "Russia"), (20, "Egypt"), (27, "South Africa"), (30, "Greece"), (31, "Netherlands"), (32, "Belgium"),
    (33, "France"), (34, "Spain"), (36, "Hungary"), (39, "Italy"), (40, "Romania"), (41, "Switzerland"),
    (420, "Czech Republic"), (43, "Austria"), (44, "United Kingdom"), (45, "Denmark"), (46, "Sweden"),
    (47, "Norway"), (48, "Poland"), (49, "Germany"), (51, "Peru"), (52, "Mexico"), (53, "Cuba"),
    (54, "Argentina"), (55, "Brazil"), (56, "Chile"), (57, "Colombia"), (58, "Venezuela"), (60, "Malaysia"),
    (61, "Australia"), (62, "Indonesia"), (63, "Philippines"), (64, "New Zealand"), (65, "Singapore"),
    (66, "Thailand"), (81, "Japan"), (82, "Korea (South)"), (84, "Vietnam"), (86, "China"), (90, "Turkey"),
    (91, "India"), (92, "Pakistan"), (93, "Afghanistan"), (94, "Sri Lanka"), (95, "Myanmar"), (98, "Iran"),
    (212, "Morocco"), (213, "Algeria"), (216, "Tunisia"), (218, "Libya"), (220, "Gambia"), (221, "Senegal"),
    (233, "Ghana"), (234, "Nigeria"), (249, "Sudan"), (251, "Ethiopia"), (254, "Kenya"), (255, "Tanzania"),
    (256, "Uganda"), (260, "Zambia"), (263, "Zimbabwe"), (351, "Portugal"), (352, "Luxembourg"),
    (353, "Ireland"), (354, "Iceland"), (355, "Albania"), (356, "Malta"), (357, "Cyprus"), (358, "Finland"),
    (359, "Bulgaria"), (370, "Lithuania"), (371, "Latvia"), (372, "Estonia"), (373, "Moldova"),
    (374, "Armenia"), (375, "Belarus"), (376, "Andorra"), (377, "Monaco"), (378, "San Marino"),
    (380, "Ukraine"), (381, "Serbia"), (385, "Croatia"), (386, "Slovenia"), (387, "Bosnia and Herzegovina"),
    (389, "Macedonia"), (421, "Slovakia"), (423, "Liechtenstein"), (501, "Belize"), (502, "Guatemala"),
    (503, "El Salvador"), (504, "Honduras"), (505, "Nicaragua"), (506, "Costa Rica"), (507, "Panama"),
    (591, "Bolivia"), (593, "Ecuador"), (595, "Paraguay"), (598, "Uruguay"), (852, "Hong Kong"),
    (853, "Macau"), (855, "Cambodia"), (856, "Laos"), (880, "Bangladesh"), (886, "Taiwan"), (961, "Lebanon"),
    (962, "Jordan"), (963, "Syria"), (964, "Iraq"), (965, "Kuwait"), (966, "Saudi Arabia"), (967, "Yemen"),
    (968, "Oman"), (971, "United Arab Emirates"), (972, "Israel"), (973, "Bahrain"), (974, "Qatar"),
    (976, "Mongolia"), (977, "Nepal"), (992, "Tajikistan"), (993, "Turkmenistan"), (994, "Azerbaijan"),
    (995, "Georgia"), (996, "Kyrgyzstan"), (998, "Uzbekistan"), (9999, "Other"),
]

OCCUPATIONS = list(enumerate([
    "Academic", "Administrative", "Art/Entertainment", "College Student", "Computers", "Community & Social",
    "Education", "Engineering", "Financial Services", "Government", "High School Student", "Home",
    "Providing Help", "Law", "Managerial", "Manufacturing", "Medical/Health", "Military",
    "Non-Government Organization", "Professional", "Retail", "Retired", "Science & Research", "Sports",
    "Technical", "University Student", "Web Building"], start=1)) + [(99, "Other Services")]

LANGUAGES = list(enumerate([
    "Arabic", "Bhojpuri", "Bulgarian", "Burmese", "Cantonese", "Catalan", "Chinese", "Croatian", "Czech",
    "Danish", "Dutch", "English", "Esperanto", "Estonian", "Farsi", "Finnish", "French", "Gaelic", "German",
    "Greek", "Hebrew", "Hindi", "Hungarian", "Icelandic", "Indonesian", "Italian", "Japanese", "Khmer",
    "Korean", "Lao", "Latvian", "Lithuanian", "Malay", "Norwegian", "Polish", "Portuguese", "Romanian",
    "Russian", "Serbian", "Slovak", "Slovenian", "Somali", "Spanish", "Swahili", "Swedish", "Tagalog",
    "Tatar", "Thai", "Turkish", "Ukrainian", "Urdu", "Vietnamese", "Yiddish", "Yoruba", "Afrikaans",
    "Bosnian", "Persian", "Albanian", "Armenian", "Punjabi", "Chamorro", "Mongolian", "Mandarin",
    "Taiwanese", "Macedonian", "Sindhi", "Welsh", "Azerbaijani", "Kurdish", "Gujarati", "Tamil",
    "Belorussian"], start=1))

INTERESTS = list(enumerate([
    "Art", "Cars", "Celebrity Fans", "Collections", "Computers", "Culture & Literature", "Fitness", "Games",
    "Hobbies", "Providing Help", "Internet", "Lifestyle", "Movies/TV", "Music", "Outdoor Activities",
    "Parenting", "Pets/Animals", "Religion", "Science/Technology", "Skills", "Sports", "Web Design",
    "Nature and Environment", "News & Media", "Government", "Business & Economy", "Mystics", "Travel",
    "Astronomy", "Space", "Clothing", "Parties", "Women", "Social science", "60's", "70's", "80's", "50's",
    "Finance and corporate", "Entertainment", "Consumer electronics", "Retail stores", "Health and beauty",
    "Media", "Household products", "Mail order catalog", "Business services", "Audio and visual",
    "Sporting and athletic", "Publishing", "Home automation"], start=100))

GROUPS = list(enumerate([
    "Alumni Org.", "Charity Org.", "Club/Social Org.", "Community Org.", "Cultural Org.", "Fan Clubs",
    "Fraternity/Sorority", "Hobbyists Org.", "International Org.", "Nature and Environment Org.",
    "Professional Org.", "Scientific/Technical Org.", "Self Improvement Group", "Spiritual/Religious Org.",
    "Sports Org.", "Support Org.", "Trade and Business Org.", "Union", "Volunteer Org."], start=200)) + \
    [(299, "Other")]

PAST = list(enumerate(["Elementary School", "High School", "College", "University", "Military",
                       "Past Work Place", "Past Organization"], start=300)) + [(399, "Other")]

GENDER = [(1, "Female"), (2, "Male")]

MARITAL = [(10, "Single"), (11, "Close relationships"), (12, "Engaged"), (20, "Married"), (30, "Divorced"),
           (31, "Separated"), (40, "Widowed")]

FILES = {"countries.txt": COUNTRIES, "occupations.txt": OCCUPATIONS, "languages.txt": LANGUAGES,
         "interests.txt": INTERESTS, "groups.txt": GROUPS, "pastbg.txt": PAST, "gender.txt": GENDER,
         "maritalstatus.txt": MARITAL}


def write(path, rows):
    codes = [c for c, _ in rows]
    names = [n for _, n in rows]
    assert len(set(codes)) == len(codes) and len(set(names)) == len(names), path
    text = "".join("%d;%s\r\n" % (c, n) for c, n in rows)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(text.encode("utf-16-le"))
    os.replace(tmp, path)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    os.makedirs(sys.argv[1], exist_ok=True)
    for name, rows in FILES.items():
        write(os.path.join(sys.argv[1], name), rows)


if __name__ == "__main__":
    main()
