"""Building blocks of the popup and HUD templates: UI elements as scene-data dictionaries.

Sizes and positions are canvas units of the 540 x 960 reference screen; y grows upward.
"""

INK = "#2A1F5C"
WHITE = "#FFFFFF"
BACKDROP = "#140A30B3"
CARD_TEXT = "#3C3F9E"


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor),
            "anchorMax": list(anchor_max or anchor), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return rect(size=(0, 0), anchor=(0, 0), anchor_max=(1, 1))


def node(name, components=(), children=(), active=True, **extra):
    out = {"name": name}
    if not active:
        out["active"] = False
    out.update(extra)
    if components:
        out["components"] = list(components)
    if children:
        out["children"] = list(children)
    return out


def image(name, sprite, pos=(0, 0), size=(100, 100), children=(), active=True, color=None,
          preserve=True, raycast=False, anchor=(0.5, 0.5), pivot=(0.5, 0.5), extra=()):
    img = {"type": "Image", "raycastTarget": raycast}
    if sprite:
        img["sprite"] = "sprites/" + sprite
        img["preserveAspect"] = preserve
    if color:
        img["color"] = color
    return node(name, [rect(pos, size, anchor, pivot=pivot), img, *extra], children, active)


def text(name, value, pos=(0, 0), size=(300, 60), font=32, color=WHITE, outline=INK,
         outline_width=3, align="MiddleCenter", active=True, extra=(), anchor=(0.5, 0.5)):
    t = {"type": "Text", "text": value, "fontSize": font, "color": color,
         "alignment": align}
    if outline:
        t["outlineColor"] = outline
        t["outlineWidth"] = outline_width
    return node(name, [rect(pos, size, anchor), t, *extra], active=active)


def counter(name, pos=(0, 0), size=(200, 60), font=36, **kw):
    """A Counter_ text: its object name selects the number it shows."""
    return text(name, "", pos, size, font, extra=[{"type": "Counter_"}], **kw)


def calls(*entries):
    out = []
    for entry in entries:
        target, method = entry[0], entry[1]
        call = {"target": target, "method": method}
        if len(entry) > 2:
            call["argument"] = entry[2]
        out.append(call)
    return out


def button(name, sprite, pos, size, label, on_click, font=38, children=(), active=True,
           label_color=WHITE):
    kids = []
    if label:
        kids.append(text("Label", label, (0, 4), (size[0] - 20, size[1] - 20), font,
                         label_color, INK, 3))
    kids.extend(children)
    return node(name, [rect(pos, size),
                       {"type": "Image", "sprite": "sprites/" + sprite, "preserveAspect": False},
                       {"type": "Button", "onClick": calls(*on_click)}], kids, active)


def close_button(panel_path, card_size, ribbon=False):
    x = card_size[0] / 2 - (14 if ribbon else 38)
    y = card_size[1] / 2 - (6 if ribbon else 40)
    return button("Close", "ui/close", (x, y), (66, 66), None, [(panel_path, "CloseMenu")])


def stars_row(y, size=96, lit=0, spacing=120, raise_middle=18):
    """Three star places "StarBg1..3" with the lit marks "Star1..3" on top."""
    out = []
    for i in range(3):
        x = (i - 1) * spacing
        yy = y + (raise_middle if i == 1 else 0)
        out.append(image("StarBg%d" % (i + 1), "ui/star_empty", (x, yy), (size, size)))
    for i in range(3):
        x = (i - 1) * spacing
        yy = y + (raise_middle if i == 1 else 0)
        out.append(image("Star%d" % (i + 1), "ui/star_filled", (x, yy), (size + 8, size + 8),
                         active=i < lit))
    return out


def popup(name, title, body, card_size=(480, 600), path_prefix="CanvasGlobal", close=True,
          controller="Animations/UI/PopupOpen", ribbon=None, extra_components=(),
          own_canvas=False, sorting_order=10, root_children=()):
    """A popup panel: a dimmed backdrop, the card "Image" with its title and `body`."""
    panel_path = path_prefix + "/" + name
    card_children = []
    if ribbon:
        card_children.append(image("Ribbon", "ui/" + ribbon, (0, card_size[1] / 2 - 14),
                                   (card_size[0] + 60, 130)))
        card_children.append(text("Title", title, (0, card_size[1] / 2 - 4), (380, 60), 42))
    else:
        card_children.append(text("Title", title, (0, card_size[1] / 2 - 40), (360, 60), 40))
    card_children.extend(body)
    if close:
        card_children.append(close_button(panel_path, card_size, bool(ribbon)))
    comps = []
    if own_canvas:
        comps += [{"type": "Canvas", "sortingOrder": sorting_order}, scaler()]
    else:
        comps.append(stretch())
    comps += [{"type": "AnimationManager"}, *extra_components,
              {"type": "Animator", "controller": controller, "unscaledTime": True}]
    children = [image("Backdrop", None, size=(0, 0), color=BACKDROP, raycast=True,
                      anchor=(0, 0), extra=()),
                image("Image", "ui/panel", (0, 0), card_size, card_children, preserve=False)]
    children[0]["components"][0] = stretch()
    children.extend(root_children)
    return node(name, comps, children, active=False)


def scaler():
    return {"type": "CanvasScaler", "referenceResolution": [540, 960], "matchWidthOrHeight": 0}


# What each boost is called and does, as the boost information panel tells it.
BOOST_WORDS = {
    "Colorful_bomb": ("Colour bomb", "Chosen before a level: one piece starts as a colour bomb. "
                      "Swap it to clear every piece of one colour."),
    "Stripes": ("Stripes", "Chosen before a level: five pieces start striped. Each clears its "
                "row or column."),
    "Packages": ("Package", "Chosen before a level: five pieces start as packages. Each blasts "
                 "the cells around it."),
    "ExtraMoves": ("Extra moves", "Adds 5 moves at once, or 30 seconds on a timed level."),
    "ExtraTime": ("Extra time", "Adds 30 seconds at once, or 5 moves on a moves level."),
    "Bomb": ("Bomb", "Tap a piece to blow it up (not a colour bomb or an ingredient)."),
    "Hand": ("Free swap", "Your next swap stands even without a line and costs no move."),
    "Random_color": ("Colour change", "Tap a piece: the plain pieces around it get new colours."),
}


def boost_icon(name, boost_type, sprite, pos, label, size=96, with_plus=True, locked=False,
               info=True, priced=False):
    """A boost button as the wallet's BoostIcon expects it: "Indicator/Image/Check",
    "Indicator/Image/Count", "Indicator/Plus" and "Lock" (shown, with the indicator hidden,
    when `locked`). With `info`, an "i" badge "Info" at its top-left corner opens the boost's
    words, and so does holding the icon down (BoostInfoButton). A `priced` (in-level) icon also
    has "Price": a gem and its "Amount", shown while the player holds none of the boost."""
    indicator = node("Indicator", [rect((size * 0.34, -size * 0.34), (44, 44))], [
        node("Image", [rect((0, 0), (44, 44))], [
            image("Check", "ui/tick", (0, 0), (46, 46), active=False),
            node("Count", [rect((0, 0), (44, 44)),
                           {"type": "Image", "sprite": "sprites/ui/badge", "raycastTarget": False},
                           ], [text("Number", label, (0, 1), (44, 40), 24, WHITE, INK, 2)]),
        ]),
        image("Plus", "ui/plus", (0, 0), (46, 46), active=False),
    ], active=not locked)
    comps = [rect(pos, (size, size)),
             {"type": "Image", "sprite": "sprites/ui/slot", "preserveAspect": True},
             {"type": "Button", "onClick": calls((".", "ActivateBoost"))},
             # The count label the icon reads is the badge's number.
             {"type": "BoostIcon", "boostType": boost_type,
              "boostCount": "./Indicator/Image/Count/Number"}]
    kids = [image("Picture", sprite, (0, 2), (size - 26, size - 26)), indicator,
            image("Lock", "ui/lock", (0, 0), (size - 30, size - 30), active=locked)]
    if info:
        comps.append({"type": "BoostInfoButton"})
        badge = button("Info", "ui/info", (-size * 0.36, size * 0.36), (36, 36), None,
                       [(".", "ShowBoostInfo")])
        badge["components"].append({"type": "BoostInfoButton"})
        kids.append(badge)
    if priced:
        kids.append(price_tag(size))
    return node(name, comps, kids)


def price_tag(icon_size):
    """The gem price under an in-level boost icon: the gem and the number side by side."""
    return node("Price", [rect((0, -icon_size * 0.42), (72, 30)),
                          {"type": "Image", "sprite": "sprites/ui/badge", "preserveAspect": False,
                           "raycastTarget": False}], [
        image("Gem", "ui/gem", (-20, 0), (24, 24)),
        text("Amount", "", (12, 1), (40, 28), 20, WHITE, INK, 2, align="MiddleLeft"),
    ])
