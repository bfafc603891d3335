#!/usr/bin/env python3
"""Writes the screens before play into content/: the main menu, the mode and
level selection, the garage, the options panel (a template the main menu and
the pause screen open, and the Options scene that opens it by itself), and the
"Store Links" settings.

Built with the gameplay script's helpers, from the gameplay scene it wrote: the
level grid gets one button per level of content/scenes/GamePlay.json and the
garage shows the same tractor templates. Re-run it after the gameplay scene
changes its levels or tractors: python3 tools/make_menu_content.py
Each screen gets its ad objects from the gameplay script's table as it is
written, so no ads-only run is needed afterwards.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_gameplay_content import (FULL, MENU_MUSIC, ROOT, TRACTORS, call, label, look_at, mesh, music, obj,  # noqa: E402
                                   panel, plated, rect, save, scene_ads, sound_manager, ui)
from make_gameplay_content import flat_button as button  # noqa: E402

YELLOW = "#F2C230"
INK = "#202020"
SHADE = "#00000099"


def gameplay_counts():
    with open(os.path.join(ROOT, "scenes", "GamePlay.json")) as f:
        scene = json.load(f)

    def find(objects):
        for o in objects:
            for c in o.get("components", []):
                if c["type"] == "GameController":
                    return c
            found = find(o.get("children", []))
            if found:
                return found
        return None

    gc = find(scene["objects"])
    return len(gc["levelInfo"]), len(gc["vehicleArray"])


def canvas(children, sort=0):
    # Behind everything, a clear full-screen image that takes the pointer: it opens the screen's focus
    # layer, so the keys and the pad move among the buttons while the 3D backdrop shows through.
    backdrop = panel("Screen Backdrop", FULL, "#00000000")
    return obj("Canvas", comps=[{"type": "Canvas", "sortOrder": sort},
                                {"type": "CanvasScaler", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
               children=[backdrop] + children) | {"rect": FULL}


def coins_badge(extra=None):
    # The balance in the top right corner: a coin and the amount.
    children = [ui("Coin", rect([0, 0.5], [60, 0], [64, 64]), [{"type": "Image", "sprite": "disc", "color": YELLOW}]),
                label("Coins Text", rect([0, 0.5], [230, 0], [260, 80]), "0", 52, "#FFFFFF", "MiddleLeft")]
    # Darker than the other shades: the spent amount floats over it in red.
    return panel("Coins", rect([1, 1], [-230, -70], [400, 100]), "#000000CC", children + (extra or []))


def dialog(name, text, buttons, height=460):
    # A card over a dimmed screen; hidden until its screen shows it.
    card = panel("Card", rect([0.5, 0.5], [0, 0], [960, height]), "#FFF8E1",
                 [label("Text", rect([0.5, 1], [0, -150], [860, 220]), text, 48, INK)] + buttons)
    return panel(name, FULL, "#000000A0", [card], active=False)


def plain_scenery(ground):
    return [mesh("Ground", "plane", [0, 0, 0], [400, 1, 400], ground),
            obj("Sun", rot=[-45, -30, 0], comps=[{"type": "DirectionalLight", "color": "#FFF1DC", "intensity": 1.1}]),
            obj("Render Settings", comps=[{"type": "RenderSettings", "skybox": "Sky Day", "ambientLight": "#8A96A8",
                                           "fogColor": "#C9DCEB", "fogStart": 60, "fogEnd": 260}])]


def services():
    """What every menu screen has besides its own screen: sounds, analytics and the back key's exit
    dialog (quit from the main menu, back to it from the others)."""
    return [sound_manager(),
            obj("Analytics", comps=[{"type": "AnalyticsEventsHandler", "isToShowLogs": False}]),
            obj("Back Handler", comps=[{"type": "Vantrel.GameBackHandler", "exitDialogTemplate": "Exit Dialog"}])]


def save_scene(name, objects):
    # Every menu screen plays the menu music; the screen's ads go last, where the gameplay script's
    # --ads-only run puts them too.
    save("scenes", name, {"name": name, "objects": objects + [music(MENU_MUSIC)] + scene_ads(name)})


# ---- main menu -------------------------------------------------------------

def main_menu():
    mm = "Main Menu"
    trees = []
    for i in range(14):
        a = math.radians(200 + i * 11)
        r = 26 + (i % 3) * 6
        trees.append(obj("Tree %d" % i, [round(r * math.cos(a), 2), 0, round(r * math.sin(a) - 8, 2)],
                         scale=[1, 1 + (i % 4) * 0.15, 1], template="Tree"))
    backdrop = obj("Backdrop", children=plain_scenery("#6FA04A") + [
        mesh("Track", "plane", [2, 0.01, -6], [7, 1, 60], "#9C8462", rot=[0, 20, 0]),
        obj("Tractor", [0, 0, 0], [0, 60, 0], template="Tractor_Red"),
        obj("Barn", [-9, 0, -24], [0, 25, 0], template="Barn"),
        obj("Hay Bales", [7, 0, -6], [0, -20, 0], template="Hay_Bales"),
        obj("Woods", children=trees)])
    # The tractor stands right of the buttons, side on, with the barn behind it.
    eye = [-3.5, 2.2, 9.5]
    camera = obj("Camera", eye, look_at(eye, [-4.2, 2.4, -2]), comps=[{"type": "Camera", "fieldOfView": 50}])

    def menu_button(name, r, text, op, size=40, color=YELLOW):
        return button(name, r, text, [call(mm, "Vantrel.MainMenuButtonHandler", op)], color, INK, size)

    side = [("Rate", "Rate us", "rateUsButtonPressed"), ("More Games", "More games", "moreAppsButtonPressed"),
            ("Privacy", "Privacy", "privacyPolicyButtonPressed")]
    options_button = button("Options", rect([0, 0], [190, 455], [300, 90]), "Options", [open_options()],
                            "#FFFFFFDD", INK, 36)
    ui_objects = [
        # Low enough to stay clear of the coin badge in the corner.
        plated(label("Title", rect([0.5, 1], [0, -190], [1400, 200]),
                     "<color=#F2C230>TRACTOR</color> <color=#FFFFFF>FARM DRIVE</color>", 110), "#000000CC"),
        coins_badge(),
        # Both clear of the bottom banner (100 units high).
        menu_button("Play", rect([0.5, 0], [0, 360], [460, 140]), "PLAY", "startLevelSelection", 64),
        menu_button("Garage", rect([0.5, 0], [0, 200], [360, 100]), "Garage", "startGarage", 44, "#E8741E"),
    ]
    ui_objects.append(options_button)
    for i, (name, text, op) in enumerate(side):
        ui_objects.append(menu_button(name, rect([0, 0], [190, 340 - i * 115], [300, 90]), text, op, 36, "#FFFFFFDD"))
    ui_objects.append(dialog("Welcome Dialog", "", [
        button("Claim", rect([0.5, 0], [0, 100], [360, 110]), "Claim",
               [call("Welcome Bonus", "Vantrel.WelcomeBonus", "ClaimWelcomeBonus")], YELLOW, INK, 48)]))
    save_scene("MainMenu", [backdrop, camera, canvas(ui_objects), options_opener()] + services() + [
        obj("Coin Manager", comps=[{"type": "Vantrel.CoinManager", "coinsTextArray": [],
                                    "coinsTextWithCountingAnim": ["Canvas/Coins/Coins Text"], "OnCoinsUpgrade": []}]),
        obj(mm, comps=[{"type": "Vantrel.MainMenuButtonHandler"}]),
        obj("Welcome Bonus", comps=[{"type": "Vantrel.WelcomeBonus", "showWelcomeBonus": True,
                                     "welcomeBonusDialog": "Canvas/Welcome Dialog",
                                     "WelcomeBonusDialogText": "Canvas/Welcome Dialog/Card/Text",
                                     "coinsGiftOnWelcome": 500}])])


# ---- mode and level selection ---------------------------------------------

def padlock(size):
    # A padlock of plain shapes: the shackle's two posts and top bar over the body.
    s = size
    dark = "#303030"
    steel = "#D0D0D0"
    return ui("Padlock", rect([0.5, 0.5], [0, -0.08 * s], [s, s]), children=[
        ui("Post L", rect([0.5, 0.5], [-0.22 * s, 0.2 * s], [0.1 * s, 0.36 * s]), [{"type": "Image", "color": steel}]),
        ui("Post R", rect([0.5, 0.5], [0.22 * s, 0.2 * s], [0.1 * s, 0.36 * s]), [{"type": "Image", "color": steel}]),
        ui("Bar", rect([0.5, 0.5], [0, 0.38 * s], [0.54 * s, 0.1 * s]), [{"type": "Image", "color": steel}]),
        ui("Body", rect([0.5, 0.5], [0, -0.12 * s], [0.7 * s, 0.5 * s]), [{"type": "Image", "color": YELLOW}]),
        ui("Keyhole", rect([0.5, 0.5], [0, -0.12 * s], [0.1 * s, 0.2 * s]), [{"type": "Image", "color": dark}])])


def level_button(i, x, y):
    lm = "Level Manager"
    # The shade dims the tile; the number shows again over it in white, so a locked level still reads.
    lock = ui("Lock", FULL, [{"type": "Image", "color": "#1A1A1A99"},
                             {"type": "Button", "onClick": [call(lm, "Vantrel.LevelManager", "lockedLevelPressed")]}],
              [label("Number", FULL, str(i + 1), 84, "#FFFFFF"),
               ui("Place", rect([1, 0], [-42, 48], [64, 64]), children=[padlock(64)])], active=False)
    return ui("Level %d" % (i + 1), rect([0.5, 0.5], [x, y], [220, 180]),
              [{"type": "Image", "color": YELLOW},
               {"type": "Button", "onClick": [call(lm, "Vantrel.LevelManager", "selectLevel", i)]}],
              # The lock stays the second child; the best stars won show under the number.
              [label("Number", FULL, str(i + 1), 84, INK), lock,
               plated(label("Stars", rect([0.5, 0], [0, 28], [200, 44]), "", 40, "#FFFFFF"))])


def level_selection(levels):
    sm = "Selection"
    columns = min(5, max(1, levels))
    rows = (levels + columns - 1) // columns
    grid = []
    for i in range(levels):
        c, r = i % columns, i // columns
        grid.append(level_button(i, (c - (columns - 1) / 2) * 260, ((rows - 1) / 2 - r) * 220))

    def sel_button(name, r, text, op, size=44, color=YELLOW, children=None):
        b = button(name, r, text, [call(sm, "Vantrel.SelectionScreensManager", op)], color, INK, size)
        b["children"] += children or []
        return b

    free_lock = ui("Free Lock", FULL, [{"type": "Image", "color": "#1A1A1A99", "raycastTarget": False}],
                   # The padlock above the mode's name and the hint below it, neither over the name.
                   [ui("Lock Place", rect([0.5, 1], [0, -75], [100, 100]), children=[padlock(100)]),
                    label("Hint", rect([0.5, 0], [0, 50], [500, 60]), "Win 5 levels", 36)],
                   active=False)
    mode_panel = ui("Mode Panel", FULL, children=[
        label("Heading", rect([0.5, 1], [0, -150], [1200, 120]), "Choose a mode", 80),
        sel_button("Levels", rect([0.5, 0.5], [-300, -20], [500, 360]), "LEVELS", "showLevelSelectionPanel", 72),
        sel_button("Free Drive", rect([0.5, 0.5], [300, -20], [500, 360]), "FREE DRIVE", "startFreeMode", 64,
                   "#6FA04A", [free_lock]),
        sel_button("Back", rect([0, 1], [150, -80], [220, 90]), "Back", "backToMainMenu", 40, "#FFFFFFDD")])
    level_panel = ui("Level Panel", FULL, active=False, children=[
        label("Heading", rect([0.5, 1], [0, -130], [1200, 120]), "Choose a level", 80),
        ui("Grid", rect([0.5, 0.5], [0, -40], [1400, 760]), children=grid),
        sel_button("Back", rect([0, 1], [150, -80], [220, 90]), "Back", "showGameModePanel", 40, "#FFFFFFDD")])
    notice = dialog("Notice", "Win 5 levels to open the free drive.", [
        sel_button("OK", rect([0.5, 0], [0, 100], [300, 110]), "OK", "NoticeOkButton", 48)])
    save_scene("LevelSelection", [
        obj("Camera", comps=[{"type": "Camera"}]),
        canvas([panel("Background", FULL, "#2E6B3A"), mode_panel, level_panel, notice])] + services() + [
        obj(sm, comps=[{"type": "Vantrel.SelectionScreensManager", "levelToUnlockForFreeMode": 5,
                        "noticeScreen": "Canvas/Notice", "levelSelectionPanel": "Canvas/Level Panel",
                        "gameModePanel": "Canvas/Mode Panel", "freeModeLock": "Canvas/Mode Panel/Free Drive/Free Lock"}]),
        obj("Level Manager", comps=[{"type": "Vantrel.LevelManager", "levelSelectionType": "SimpleButtons",
                                     "simpleButtonsParent": "Canvas/Level Panel/Grid"}])])


# ---- garage ------------------------------------------------------------------

STAGE_SPACING = 14  # metres between the tractors on the stage


# What the garage's bars show of each tractor's handling: the label, the tuning field and the range
# the bar spans (an empty bar at the low end, a full one at the high end).
STATS = [("Speed", "topSpeedKmh", 25, 45), ("Pull", "engineForce", 5000, 13000),
         ("Turning", "maxSteerAngleDeg", 30, 45), ("Brakes", "brakeForce", 20000, 40000)]


def stat_share(handling, field, low, high):
    value = handling.get(field)
    assert value is not None, "every tractor's handling names its %s" % field
    return round(min(1.0, max(0.08, (value - low) / (high - low))), 3)


def stats_card(index, tractor):
    """The tractor's name and a bar per handling figure, shown while it is on show."""
    rows = []
    for i, (caption, field, low, high) in enumerate(STATS):
        y = -100 - 46 * i
        rows += [label(caption, rect([0, 1], [95, y], [150, 40]), caption, 30, "#FFFFFF", "MiddleLeft"),
                 panel(caption + " Bar", rect([0, 1], [320, y], [240, 22]), "#FFFFFF33", [
                     ui("Fill", {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                        [{"type": "Image", "color": YELLOW, "imageType": "Filled", "fillMethod": "Horizontal",
                          "fillAmount": stat_share(tractor["handling"], field, low, high)}])])]
    name = label("Name", rect([0.5, 1], [0, -42], [440, 56]), tractor["name"], 44, "#FFFFFF")
    # Under the back button and clear of the browse arrow below it.
    return panel("Tractor_%d" % (index + 1), rect([0, 1], [290, -310], [460, 260]), SHADE, [name] + rows,
                 active=False)


def garage(tractors):
    gm = "Garage Manager"
    # The gameplay scene was written from the same table: a count that differs means it is stale.
    assert tractors == len(TRACTORS), "run tools/make_gameplay_content.py first: its tractors differ"
    models = TRACTORS
    stage = obj("Stage", children=plain_scenery("#8C8C84") + [
        obj("Platform %d" % i, [i * STAGE_SPACING, 0, 0], children=[
            mesh("Disc", "cylinder", [0, 0.1, 0], [8, 0.2, 8], "#5A5A5A"),
            mesh("Rim", "cylinder", [0, 0.05, 0], [8.6, 0.1, 8.6], YELLOW)]) for i in range(len(models))] + [
        obj("Tractor_%d" % (i + 1), [i * STAGE_SPACING, 0.2, 0], [0, -30, 0], template=name)
        for i, name in enumerate(t["model"] for t in models)])
    eye = [0, 3.4, 9.5]
    rig = obj("Camera Rig", children=[obj("Camera", eye, look_at(eye, [0, 1.3, 0]),
                                          comps=[{"type": "Camera", "fieldOfView": 50}])])

    def g(name, r, text, op, size=44, color=YELLOW, children=None, active=None):
        b = button(name, r, text, [call(gm, "GarageManager", op)], color, INK, size)
        b["children"] += children or []
        if active is not None:
            b["active"] = active
        return b

    buy = g("Buy", rect([0.5, 0], [0, 130], [420, 130]), "0", "purchaseVehicle", 60, YELLOW, [
        ui("Coin", rect([0, 0.5], [70, 0], [60, 60]), [{"type": "Image", "sprite": "disc", "color": "#E8A21E"}]),
        plated(label("Caption", rect([0.5, 1], [0, 30], [420, 50]), "Buy", 40), SHADE)], active=False)
    # The price is the buy button's first child.
    buy["children"][0]["name"] = "Price"
    move_on = ui("Move On", rect([0.5, 0], [0, 130], [900, 130]), active=False, children=[
        g("Choose Level", rect([0.5, 0.5], [-230, 0], [420, 130]), "Choose level", "startLevelSelection", 48,
          "#FFFFFFDD"),
        g("Play", rect([0.5, 0.5], [230, 0], [420, 130]), "PLAY", "startGamePlay", 64)])
    swatches = [ui("Swatch %d" % i, rect([0.5, 0.5], [-210 + i * 140, -20], [110, 110]),
                   [{"type": "Image", "color": c},
                    {"type": "Button", "onClick": [call("Canvas/Colour Picker", "TractorPaint", "Paint", c)]}])
                for i, c in enumerate(["#C62828", "#2E7D32", "#1E5AA8", "#E8741E"])]
    picker = panel("Colour Picker", rect([1, 0.5], [-330, -40], [600, 300]), SHADE, [
        label("Heading", rect([0.5, 1], [0, -45], [560, 60]), "Paint", 44)] + swatches + [
        g("Close", rect([0.5, 0], [0, 40], [200, 60]), "Close", "toggleColorSelection", 32, "#FFFFFFDD")],
        active=False)
    picker["components"].append({"type": "TractorPaint"})
    ui_objects = [
        # Below the garage's top banner (100 units high).
        plated(label("Title", rect([0.5, 1], [0, -170], [1000, 120]), "GARAGE", 90), SHADE),
        coins_badge([label("Spent", rect([0.5, 0], [0, -50], [300, 70]), "", 48, "#FF8A80", active=False)
                     | {"components": [{"type": "Text", "text": "", "fontSize": 48, "color": "#FF8A80"},
                                       {"type": "Vantrel.AnimateText", "moveSpeed": 60}]}]),
        g("Back", rect([0, 1], [150, -80], [220, 90]), "Back", "backToMainMenu", 40, "#FFFFFFDD"),
        g("Previous", rect([0, 0.5], [120, 0], [140, 180]), "<", "selectCarPrevBtn", 96),
        g("Next", rect([1, 0.5], [-120, 0], [140, 180]), ">", "selectCarNextBtn", 96),
        g("Paint", rect([1, 0], [-170, 130], [240, 90]), "Paint", "toggleColorSelection", 40, "#FFFFFFDD"),
        obj("Stats", children=[stats_card(i, t) for i, t in enumerate(models)]) | {"rect": FULL},
        buy, move_on, picker,
        dialog("Purchase Dialog", "Buy this tractor?", [
            g("Yes", rect([0.5, 0], [-180, 100], [300, 110]), "Yes", "purchaseDialogYesBtn", 48),
            g("No", rect([0.5, 0], [180, 100], [300, 110]), "No", "purchaseDialogNoBtn", 48, "#FFFFFFDD")]),
        dialog("Not Enough Coins", "Not enough coins yet.\nWin levels to earn more.", [
            g("OK", rect([0.5, 0], [0, 100], [300, 110]), "OK", "notEnoughCoinsOkBtn", 48)]),
        dialog("Purchase Confirmation", "Tractor unlocked!", [
            g("OK", rect([0.5, 0], [0, 100], [300, 110]), "OK", "purchaseConfirmationDialogOkBtn", 48)]),
    ]
    save_scene("Garage", [stage, rig, canvas(ui_objects)] + services() + [
        obj("Coin Manager", comps=[{"type": "Vantrel.CoinManager", "coinsTextArray": ["Canvas/Coins/Coins Text"],
                                    "coinsTextWithCountingAnim": [], "animatedText": "Canvas/Coins/Spent",
                                    "OnCoinsUpgrade": []}]),
        obj(gm, comps=[{"type": "GarageManager",
                        "carsArray": [{"carModel": "Stage/Tractor_%d" % (i + 1), "price": t["price"],
                                       "statsCard": "Canvas/Stats/Tractor_%d" % (i + 1)}
                                      for i, t in enumerate(models)],
                        "totalCoinsText": "Canvas/Coins/Coins Text", "nextScreenButton": "Canvas/Move On",
                        "purchaseBtn": "Canvas/Buy", "purchaseDialog": "Canvas/Purchase Dialog",
                        "notEnoughCoinsDialog": "Canvas/Not Enough Coins",
                        "purchaseConfirmationDialog": "Canvas/Purchase Confirmation",
                        "colorPicker": "Canvas/Colour Picker", "rotatingCam": "Camera Rig"}])])


# ---- options ---------------------------------------------------------------

OPTIONS = "Options Panel"
OPTIONS_HANDLER = "Vantrel.OptionsScreen"
CARD = "#FFF8E1"
WHITE = "#FFFFFF"
# The pages and their rows, by the options file's keys (the game's table says how each row behaves).
OPTION_PAGES = [
    ("Sound", ["sound.master", "sound.effects", "sound.engine", "sound.music", "sound.mute"]),
    ("Graphics", ["graphics.preset", "graphics.render_scale", "graphics.shadows", "graphics.msaa", "graphics.fog",
                  "graphics.snow", "graphics.fullscreen", "graphics.window_size", "graphics.vsync",
                  "graphics.frame_cap"]),
    ("Controls", ["controls.scheme", "controls.steering_sensitivity", "controls.dead_zone",
                  "controls.invert_steering"]),
    ("Keys", None),
    ("Camera", ["camera.distance", "camera.height", "camera.swing"]),
    ("General", ["general.language", "general.text_size", "general.captions", "general.reduce_motion"]),
]
OPTION_LABELS = {
    "sound.master": "Master volume", "sound.effects": "Effects", "sound.engine": "Tractor engines",
    "sound.music": "Music", "sound.mute": "Mute", "graphics.preset": "Quality", "graphics.render_scale": "Render scale",
    "graphics.shadows": "Shadows", "graphics.msaa": "Anti-aliasing", "graphics.fog": "Fog",
    "graphics.snow": "Falling snow", "graphics.fullscreen": "Window mode", "graphics.window_size": "Window size",
    "graphics.vsync": "Vertical sync", "graphics.frame_cap": "Frame cap", "controls.scheme": "On-screen controls",
    "controls.steering_sensitivity": "Steering sensitivity", "controls.dead_zone": "Stick dead zone",
    "controls.invert_steering": "Invert steering", "camera.distance": "Distance", "camera.height": "Height",
    "camera.swing": "Swing speed", "general.language": "Language", "general.text_size": "Text size",
    "general.captions": "Captions", "general.reduce_motion": "Reduce motion"}
SLIDERS = {"sound.master", "sound.effects", "sound.engine", "sound.music", "graphics.render_scale",
           "controls.steering_sensitivity", "controls.dead_zone", "camera.distance", "camera.height", "camera.swing",
           "general.text_size"}
ACTIONS = [("throttle", "Throttle"), ("brake", "Brake / reverse"), ("steer_left", "Steer left"),
           ("steer_right", "Steer right"), ("handbrake", "Handbrake"), ("pause", "Pause"), ("menu_up", "Menu up"),
           ("menu_down", "Menu down"), ("menu_left", "Menu left"), ("menu_right", "Menu right"),
           ("confirm", "Confirm"), ("back", "Back")]
ROW_TOP = 330  # UI units above the card's middle
ROW_STEP = 64
ROW_X = 130  # the rows stand right of the tabs' column


def open_options():
    return call("Options", "Vantrel.OptionsOpener", "Open")


def options_opener(open_at_start=False, scene_on_close=""):
    # The panel is made from its template on the first open, so a scene that never shows it does not carry it.
    c = {"type": "Vantrel.OptionsOpener", "panelTemplate": OPTIONS}
    if open_at_start:
        c |= {"openAtStart": True, "sceneOnClose": scene_on_close}
    return obj("Options", comps=[c])


def page_of(key):
    for name, keys in OPTION_PAGES:
        if keys and key in keys:
            return name
    return "Keys"


def inset_rect(px):
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-2 * px, -2 * px]}


def row_name(text, height, size):
    return label("Name", rect([0, 0.5], [250, 0], [500, height]), text, size, INK, "MiddleLeft")


def option_row(key, i):
    # Name, then "<", the value (on a bar for numbers) and ">": left and right step along the row.
    path = OPTIONS + "/Screen/Card/Pages/%s/" % page_of(key) + key
    value = [label("Value", FULL, "", 36, INK)]
    if key in SLIDERS:
        # Behind the number, a bar filled as far as the value goes.
        value.insert(0, ui("Bar", inset_rect(4), [{"type": "Image", "color": YELLOW, "raycastTarget": False,
                                                   "imageType": "Filled", "fillMethod": "Horizontal"}]))
    return ui(key, rect([0.5, 0.5], [ROW_X, ROW_TOP - i * ROW_STEP], [1240, 56]),
              [{"type": "Vantrel.OptionRow", "option": key}], [
                  row_name(OPTION_LABELS[key], 56, 36),
                  button("Previous", rect([0.5, 0.5], [90, 0], [80, 56]), "<",
                         [call(path, "Vantrel.OptionRow", "Previous")], YELLOW, INK, 40),
                  panel("Value Box", rect([0.5, 0.5], [330, 0], [360, 56]), WHITE, value),
                  button("Next", rect([0.5, 0.5], [570, 0], [80, 56]), ">",
                         [call(path, "Vantrel.OptionRow", "Next")], YELLOW, INK, 40)])


BINDING_TOP = 290
BINDING_STEP = 52


def binding_row(action, text, i):
    path = OPTIONS + "/Screen/Card/Pages/Keys/" + action
    return ui(action, rect([0.5, 0.5], [ROW_X, BINDING_TOP - i * BINDING_STEP], [1240, 46]),
              [{"type": "Vantrel.BindingRow", "action": action}], [
                  row_name(text, 46, 32),
                  button("Key", rect([0.5, 0.5], [160, 0], [300, 44]), "",
                         [call(path, "Vantrel.BindingRow", "RebindKey")], WHITE, INK, 30),
                  button("Pad", rect([0.5, 0.5], [480, 0], [300, 44]), "",
                         [call(path, "Vantrel.BindingRow", "RebindPad")], WHITE, INK, 30)])


def options_page(name, keys):
    if keys is not None:
        rows = [option_row(k, i) for i, k in enumerate(keys)]
        if name == "Controls":
            rows.append(label("Note", rect([0.5, 0.5], [ROW_X, ROW_TOP - 5 * ROW_STEP], [1240, 100]),
                              "The arrow keys and the left stick drive too, unless another action has them. "
                              "Keys and pad controls are on the Keys page.", 30, INK))
        return ui(name, FULL, children=rows)
    rows = [label("Keyboard", rect([0.5, 0.5], [ROW_X + 160, BINDING_TOP + 48], [300, 40]), "Keyboard", 30, INK),
            label("Pad", rect([0.5, 0.5], [ROW_X + 480, BINDING_TOP + 48], [300, 40]), "Pad", 30, INK)]
    rows += [binding_row(a, t, i) for i, (a, t) in enumerate(ACTIONS)]
    rows.append(button("Reset Controls", rect([0.5, 0.5], [-560, -395], [360, 70]), "Reset to defaults",
                       [call(OPTIONS, OPTIONS_HANDLER, "ResetControls")], WHITE, INK, 32))
    return ui(name, FULL, children=rows)


def options_object():
    # The tabs stand in a column at the left, so the arrows move straight along a row and up and down the
    # rows, and left from a row reaches the tabs.
    tabs = [button(name, rect([0.5, 0.5], [-640, 300 - i * 100], [250, 80]), name,
                   [call(OPTIONS, OPTIONS_HANDLER, "ShowPage", i)], WHITE, INK, 38)
            for i, (name, _) in enumerate(OPTION_PAGES)]
    # 880 units high on a canvas that always fits: at least 100 units stay free above and below, where the
    # top and bottom banners stand, from 4:3 to 21:9.
    card = panel("Card", rect([0.5, 0.5], [0, 0], [1600, 880]), CARD, [
        label("Title", rect([0.5, 1], [0, -55], [800, 80]), "Options", 60, INK),
        ui("Tabs", FULL, children=tabs),
        ui("Pages", FULL, children=[options_page(n, k) for n, k in OPTION_PAGES]),
        label("Status", rect([0.5, 0.5], [ROW_X, -335], [1240, 50]), "", 30, INK),
        button("Back", rect([0.5, 0.5], [ROW_X, -395], [300, 70]), "Back", [call(OPTIONS, OPTIONS_HANDLER, "Close")],
               YELLOW, INK, 40)])
    # Closed until opened: its full-screen backdrop then takes the pointer and the focus from what lies under it.
    screen = panel("Screen", FULL, "#000000C0", [card], active=False)
    return obj(OPTIONS, comps=[{"type": "Canvas", "sortOrder": 25},
                               {"type": "CanvasScaler", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5,
                                "shrinkToFit": True},
                               {"type": OPTIONS_HANDLER}],
               children=[screen]) | {"rect": FULL}


def options_panel():
    # Made over the main menu, the pause screen or the Options scene by their opener.
    save("templates", OPTIONS, {"name": OPTIONS, "object": options_object()})


def options_scene():
    # The panel on its own, over a plain field: it opens at once and closing goes to the main menu.
    save_scene("Options", [obj("Camera", comps=[{"type": "Camera"}]),
                           canvas([panel("Background", FULL, "#2E6B3A")]),
                           options_opener(True, "MainMenu"), sound_manager()])


def store_links():
    save("settings", "Store Links", {"type": "Vantrel.StoreLinks",
                                     "moreAppsPage": "https://play.google.com/store/apps/developer",
                                     "developerName": "Vantrel Games",
                                     "privacyPolicyPage": "https://vantrel.org/privacy-policy"})


if __name__ == "__main__":
    levels, tractors = gameplay_counts()
    main_menu()
    level_selection(levels)
    garage(tractors)
    options_panel()
    options_scene()
    store_links()
