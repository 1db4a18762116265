#!/usr/bin/env python3
"""Draws the Uvo plug-in's data folder: its 76 icons, the client pictures and the client
identification rules (Clients/Clients.cfg, UTF-16LE with CR LF lines).

usage: make_uvo_data.py OUTPUT_FOLDER
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Zav", "gui", "data"))
import make_skin_data as skin  # noqa: E402
from make_skin_data import Box, Canvas, Disc, Line, Poly, Ring, rgb, fade, write_png  # noqa: E402

ICONS = [
    "uvo_status_offline.png", "uvo_status_aim_offline.png", "uvo_status_connecting.png", "uvo_status_online.png",
    "uvo_status_zav_online.png", "uvo_status_aim_online.png", "uvo_status_invisible.png", "uvo_status_ifa.png",
    "uvo_status_free4chat.png", "uvo_status_evil.png", "uvo_status_depression.png", "uvo_status_at_home.png",
    "uvo_status_at_work.png", "uvo_status_lunch.png", "uvo_status_away.png", "uvo_status_na.png",
    "uvo_status_occupied.png", "uvo_status_dnd.png", "uvo_status_not_in_list.png", "uvo_status_aim_not_in_list.png",
    "uvo_xstatus_mode.png", "uvo_xstatus_none.png", "uvo_xstatus_angry.png", "uvo_xstatus_duck.png",
    "uvo_xstatus_tired.png", "uvo_xstatus_party.png", "uvo_xstatus_beer.png", "uvo_xstatus_thinking.png",
    "uvo_xstatus_eating.png", "uvo_xstatus_tv.png", "uvo_xstatus_friends.png", "uvo_xstatus_coffee.png",
    "uvo_xstatus_music.png", "uvo_xstatus_business.png", "uvo_xstatus_camera.png", "uvo_xstatus_funny.png",
    "uvo_xstatus_phone.png", "uvo_xstatus_games.png", "uvo_xstatus_college.png", "uvo_xstatus_shopping.png",
    "uvo_xstatus_sick.png", "uvo_xstatus_sleeping.png", "uvo_xstatus_surfing.png", "uvo_xstatus_@.png",
    "uvo_xstatus_engineering.png", "uvo_xstatus_typing.png", "uvo_xstatus_china1.png", "uvo_xstatus_china2.png",
    "uvo_xstatus_china3.png", "uvo_xstatus_china4.png", "uvo_xstatus_china5.png", "uvo_xstatus_de1.png",
    "uvo_xstatus_de2.png", "uvo_xstatus_de3.png", "uvo_xstatus_ru_search.png", "uvo_xstatus_ru_love.png",
    "uvo_xstatus_ru_journal.png", "uvo_priv_st_vis4all.png", "uvo_priv_st_vis4vis.png",
    "uvo_priv_st_vis4all_except_invis.png", "uvo_priv_st_vis4cl.png", "uvo_priv_st_invis4all.png",
    "uvo_in_vislist.png", "uvo_in_invislist.png", "uvo_in_ignorelist.png", "uvo_authorization_required.png",
    "uvo_add_contact.png", "uvo_authorization_request.png", "uvo_add_to_vis.png", "uvo_add_to_invis.png",
    "uvo_add_to_ignore.png", "uvo_authorization_accept.png", "uvo_authorization_decline.png", "uvo_proto.png",
    "uvo_opt_connect.png", "uvo_opt_additional.png",
]
assert len(ICONS) == 76

# The flower of the network: five petals around a centre.
PETAL = rgb("2EB82E")
PETAL_D = rgb("14661A")


def flower(c, petal=PETAL, edge=PETAL_D, centre=rgb("E02020"), dx=0, dy=0, r=3.2, spread=4.2):
    for k in range(5):
        a = -math.pi / 2 + k * 2 * math.pi / 5
        c.outlined(Disc(8 + dx + spread * math.cos(a), 8 + dy + spread * math.sin(a), r), petal, edge)
    c.fill(Disc(8 + dx, 8 + dy, 2.4), centre)


def badge(c, colour, edge):
    """A small disc at the lower right, marking a variant."""
    c.outlined(Disc(12.5, 12.5, 3.2), colour, edge)


def letter_a(c, colour):
    c.fill(Line([(10.5, 15), (12.5, 10), (14.5, 15)], 1.2), colour)
    c.fill(Line([(11.3, 13.2), (13.7, 13.2)], 1.0), colour)


def eye(c, open_=True, colour=skin.BLUE, edge=skin.BLUE_D):
    c.outlined(Poly([(1, 8), (4, 4.5), (8, 3.5), (12, 4.5), (15, 8), (12, 11.5), (8, 12.5), (4, 11.5)]),
               skin.WHITE if open_ else rgb("D8D8D8"), edge)
    if open_:
        c.outlined(Disc(8, 8, 3), colour, edge)
        c.fill(Disc(8, 8, 1.3), skin.BLACK)
    else:
        c.fill(Line([(2, 14), (14, 2)], 1.6), skin.RED)


def person_mark(c, colour):
    c.outlined(Disc(6, 5, 3), skin.SKIN, skin.PERSON_D)
    c.outlined(Box(1.5, 9, 10.5, 15, 3), colour, skin.PERSON_D)


def plus(c, colour=skin.GREEN, edge=skin.GREEN_D):
    c.outlined(Box(9, 11, 16, 14), colour, edge)
    c.outlined(Box(11, 9, 14, 16), colour, edge)


def draw_status(index):
    c = Canvas()
    base = {0: skin.status_offline, 2: skin.status_connecting, 3: skin.status_online, 6: skin.status_invisible,
            7: skin.status_ifa, 8: skin.status_freeforchat, 9: skin.status_evil, 10: skin.status_depression,
            11: skin.status_at_home, 12: skin.status_at_work, 13: skin.status_lunch, 14: skin.status_away,
            15: skin.status_na, 16: skin.status_occupied, 17: skin.status_dnd}
    if index in (0, 3):
        flower(c, PETAL if index == 3 else rgb("C8C8C8"), PETAL_D if index == 3 else skin.GREY_D,
               rgb("E02020") if index == 3 else rgb("8A8A8A"))
    elif index in base:
        base[index](c)
    elif index == 1:  # AIM offline
        skin.status_offline(c)
        letter_a(c, skin.GREY_D)
    elif index == 4:  # a client of the program's own family
        flower(c)
        badge(c, skin.BLUE, skin.BLUE_D)
    elif index == 5:  # AIM online
        skin.status_online(c)
        letter_a(c, skin.YELLOW_D)
    elif index in (18, 19):  # not in the list
        c.outlined(Disc(8, 8, 7), rgb("E8E8E8"), skin.GREY_D)
        c.fill(Ring(8, 6.5, 2.6, 1.5, math.pi, 2.6 * math.pi), skin.GREY_D)
        c.fill(Box(7.2, 8.8, 8.8, 10.5), skin.GREY_D)
        c.fill(Disc(8, 12.6, 1.0), skin.GREY_D)
        if index == 19:
            letter_a(c, skin.BLUE_D)
    return c


# One colour and one small figure per x-status, so neighbours never look alike.
XS_COLOURS = [skin.RED, skin.YELLOW, skin.BLUE, skin.PURPLE, skin.ORANGE, skin.TEAL, skin.BROWN, skin.GREEN]
XS_DARK = [skin.RED_D, skin.YELLOW_D, skin.BLUE_D, skin.PURPLE_D, skin.ORANGE_D, skin.TEAL_D, skin.BROWN_D,
           skin.GREEN_D]


def draw_xstatus(index):
    c = Canvas()
    if index == 0:  # the x-status button itself
        c.outlined(Box(1.5, 1.5, 14.5, 14.5, 3), rgb("FFF2B0"), skin.YELLOW_D)
        c.fill(Line([(4.5, 4.5), (11.5, 11.5)], 2), skin.ORANGE_D)
        c.fill(Line([(11.5, 4.5), (4.5, 11.5)], 2), skin.ORANGE_D)
        return c
    if index == 1:  # none
        c.outlined(Disc(8, 8, 6.5), rgb("F0F0F0"), skin.GREY_D)
        c.fill(Line([(4, 12), (12, 4)], 1.6), skin.GREY_D)
        return c
    n = index - 2
    colour, dark = XS_COLOURS[n % 8], XS_DARK[n % 8]
    figure = n // 8
    if figure == 0:
        c.outlined(Disc(8, 8, 6.5), colour, dark)
    elif figure == 1:
        c.outlined(Box(2, 2, 14, 14, 3), colour, dark)
    elif figure == 2:
        c.outlined(Poly([(8, 1), (15, 8), (8, 15), (1, 8)]), colour, dark)
    elif figure == 3:
        pts = []
        for k in range(10):
            r = 7 if k % 2 == 0 else 3.2
            a = -math.pi / 2 + k * math.pi / 5
            pts.append((8 + r * math.cos(a), 8 + r * math.sin(a)))
        c.outlined(Poly(pts), colour, dark)
    else:
        c.outlined(Poly([(8, 1.5), (14.5, 14), (1.5, 14)]), colour, dark)
    # The row inside its figure: one to four pips.
    pips = n % 4 + 1
    for k in range(pips):
        c.fill(Disc(8 + (k - (pips - 1) / 2) * 2.6, 8.5, 1.0), fade(skin.WHITE, 230))
    return c


def draw_other(name):
    c = Canvas()
    if name == "uvo_priv_st_vis4all.png":
        eye(c)
    elif name == "uvo_priv_st_vis4vis.png":
        eye(c, colour=skin.GREEN, edge=skin.GREEN_D)
    elif name == "uvo_priv_st_vis4all_except_invis.png":
        eye(c, colour=skin.ORANGE, edge=skin.ORANGE_D)
    elif name == "uvo_priv_st_vis4cl.png":
        eye(c, colour=skin.PURPLE, edge=skin.PURPLE_D)
    elif name == "uvo_priv_st_invis4all.png":
        eye(c, open_=False, edge=skin.GREY_D)
    elif name == "uvo_in_vislist.png":
        c.outlined(Disc(8, 8, 5), skin.GREEN, skin.GREEN_D)
        c.fill(Disc(8, 8, 2), skin.WHITE)
    elif name == "uvo_in_invislist.png":
        c.outlined(Disc(8, 8, 5), rgb("D0D0D0"), skin.GREY_D)
        c.fill(Line([(4, 12), (12, 4)], 1.5), skin.RED)
    elif name == "uvo_in_ignorelist.png":
        c.outlined(Disc(8, 8, 6), skin.RED, skin.RED_D)
        c.fill(Box(4, 7, 12, 9), skin.WHITE)
    elif name == "uvo_authorization_required.png":
        c.outlined(Box(3, 7, 13, 14.5, 1.5), skin.YELLOW, skin.YELLOW_D)
        c.fill(Ring(8, 7, 3.4, 1.5, math.pi, 2 * math.pi), skin.GREY_D)
        c.fill(Disc(8, 10.5, 1.2), skin.BROWN_D)
    elif name == "uvo_add_contact.png":
        person_mark(c, skin.PERSON)
        plus(c)
    elif name == "uvo_authorization_request.png":
        person_mark(c, skin.PERSON)
        c.outlined(Disc(12.5, 12, 3.4), skin.YELLOW, skin.YELLOW_D)
        c.fill(Box(12, 10, 13, 12.5), skin.BROWN_D)
        c.fill(Disc(12.5, 13.8, 0.7), skin.BROWN_D)
    elif name == "uvo_add_to_vis.png":
        eye(c, colour=skin.GREEN, edge=skin.GREEN_D)
        plus(c)
    elif name == "uvo_add_to_invis.png":
        eye(c, open_=False, edge=skin.GREY_D)
        plus(c)
    elif name == "uvo_add_to_ignore.png":
        c.outlined(Disc(7, 7, 5.5), skin.RED, skin.RED_D)
        c.fill(Box(3.5, 6, 10.5, 8), skin.WHITE)
        plus(c)
    elif name == "uvo_authorization_accept.png":
        person_mark(c, skin.PERSON)
        c.fill(Line([(9, 12), (11.5, 14.5), (15.5, 9)], 1.8), skin.GREEN_D)
    elif name == "uvo_authorization_decline.png":
        person_mark(c, skin.PERSON)
        c.fill(Line([(10, 10), (15, 15)], 1.8), skin.RED)
        c.fill(Line([(15, 10), (10, 15)], 1.8), skin.RED)
    elif name == "uvo_proto.png":
        flower(c)
    elif name == "uvo_opt_connect.png":
        c.fill(Line([(2, 13), (6, 9)], 2), skin.GREY_D)
        c.outlined(Box(5, 5, 11, 11, 1.5), skin.BLUE, skin.BLUE_D)
        c.fill(Line([(10, 6), (14, 2)], 2), skin.GREY_D)
    elif name == "uvo_opt_additional.png":
        c.outlined(Ring(8, 8, 6, 3), skin.GREY, skin.GREY_D)
        for k in range(6):
            a = k * math.pi / 3
            c.fill(Disc(8 + 6.3 * math.cos(a), 8 + 6.3 * math.sin(a), 1.5), skin.GREY_D)
    return c


# Clients the rules recognise, with the leading bytes of what each announces (public
# identification strings of those programs) and a picture colour.
CLIENTS = [
    ("Zav PDA", ["5a6176"], skin.BLUE, skin.BLUE_D),
    ("Miranda IM", ["4d6972616e64614d"], skin.ORANGE, skin.ORANGE_D),
    ("QIP", ["563fc8090b6f41514950"], skin.GREEN, skin.GREEN_D),
    ("Kopete", ["4b6f7065746520494351"], skin.PURPLE, skin.PURPLE_D),
    ("Licq", ["4c69637120636c69656e74"], skin.RED, skin.RED_D),
    ("SIM", ["53494d20636c69656e74"], skin.TEAL, skin.TEAL_D),
    ("&RQ", ["265251696e73696465"], skin.BROWN, skin.BROWN_D),
    ("Trillian", ["97b12751243c4334ad22d6abf73f1409"], skin.YELLOW, skin.YELLOW_D),
    ("mICQ", ["6d49435120a920522e4b2e20"], skin.GREY, skin.GREY_D),
    ("Jimm", ["4a696d6d20"], rgb("3060A0"), rgb("183050")),
]


def client_picture(colour, edge, k):
    c = Canvas()
    c.outlined(Box(1.5, 2.5, 14.5, 11.5, 2), colour, edge)  # a screen
    c.fill(Box(4, 5, 12, 9), fade(skin.WHITE, 170))
    c.outlined(Box(5, 12, 11, 14.5, 1), rgb("D0D0D0"), skin.GREY_D)  # its stand
    for i in range(k % 3 + 1):
        c.fill(Disc(5.5 + i * 2.5, 7, 0.9), edge)
    return c


def write_clients(folder):
    os.makedirs(folder, exist_ok=True)
    lines = ["; Client identification rules of the Uvo plug-in.",
             "; One [section] a client; name=, protover=, dcinfo1..3= (hex), caps=[!]pattern, pattern,",
             "; nocaps=pattern, pic=file in this folder. Patterns are the leading bytes in hex.",
             "; The first section that matches wins; lines end with CR LF.", ""]
    for k, (name, caps, colour, edge) in enumerate(CLIENTS):
        pic = "client_%02d.png" % k
        write_png(os.path.join(folder, pic), client_picture(colour, edge, k))
        lines += ["[%s]" % name, "name=%s" % name, "caps=%s" % ", ".join(caps), "pic=%s" % pic, ""]
    text = "\r\n".join(lines) + "\r\n"
    with open(os.path.join(folder, "Clients.cfg"), "wb") as f:
        f.write(b"\xff\xfe" + text.encode("utf-16-le"))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for i, name in enumerate(ICONS):
        if i < 20:
            canvas = draw_status(i)
        elif i < 57:
            canvas = draw_xstatus(i - 20)
        else:
            canvas = draw_other(name)
        write_png(os.path.join(out, name), canvas)
    write_clients(os.path.join(out, "Clients"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
