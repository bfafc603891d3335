#!/usr/bin/env python3
"""Writes the gameplay scene, the screens around it and the models they use into content/.

This script is the source of those files: change a level, a tractor or a
model here, then run it and tools/make_menu_content.py (which builds the level
grid and the garage from what this one wrote), and commit the JSON with it. A
test rebuilds the content with both scripts and fails on any difference, so a
hand edit to the JSON does not survive. Run it from anywhere:
python3 tools/make_gameplay_content.py (with --ads-only it only places the ad
objects in the screens that exist).
"""
import json
import math
import os
import random
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
DARK = "#262626"


def save(folder, name, data):
    # Written without indentation or spaces: the game parses every scene at each load, and the gameplay
    # scene's layout was most of its bytes. Pretty-print a file with `python3 -m json.tool` to read it.
    with open(os.path.join(ROOT, folder, name + ".json"), "w") as f:
        json.dump(data, f, separators=(",", ":"))
        f.write("\n")


def obj(name, pos=None, rot=None, scale=None, comps=None, children=None, active=None, tag=None, template=None):
    o = {"name": name}
    if template:
        o["template"] = template
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    t = {}
    if pos is not None:
        t["position"] = pos
    if rot is not None:
        t["rotation"] = rot
    if scale is not None:
        t["scale"] = scale
    if t:
        o["transform"] = t
    if comps:
        o["components"] = comps
    if children:
        o["children"] = children
    return o


def look_at(eye, target):
    """Euler angles (degrees) that turn a camera at `eye` to face `target` (forward is -Z)."""
    dx, dy, dz = (target[i] - eye[i] for i in range(3))
    yaw = math.degrees(math.atan2(-dx, -dz))
    pitch = math.degrees(math.atan2(dy, math.hypot(dx, dz)))
    return [round(pitch, 1), round(yaw, 1), 0]


PAINT = 0.12  # glint of painted metal and glass


def mesh(name, kind, pos, scale, color, rot=None, emission=None, glint=None):
    c = {"type": "MeshRenderer", "mesh": kind, "color": color}
    if kind == "plane":
        c["castShadows"] = False  # flat on the ground: nothing beneath it to shade
    if emission:
        c["emission"] = emission
    if glint:
        c["glint"] = glint
    return obj(name, pos, rot, scale, [c])


def call(target, component, op, arg=None):
    c = {"target": target, "component": component, "call": op}
    if arg is not None:
        c["arg"] = arg
    return c


# ---- models -------------------------------------------------------------

def wheel(name, pos, diameter, width, hub):
    # A pivot the vehicle poses; its axle is the local x axis.
    return obj(name, pos, children=[
        mesh("Tire", "cylinder", [0, 0, 0], [diameter, width, diameter], DARK, rot=[0, 0, 90]),
        mesh("Hub", "cylinder", [0, 0, 0], [diameter * 0.45, width + 0.02, diameter * 0.45], hub, rot=[0, 0, 90],
             glint=PAINT)])


def tractor_model(body, accent, cab="#B8D4E6CC"):
    return [
        mesh("Body", "box", [0, 1.05, -0.35], [1.15, 0.8, 2.7], body, glint=PAINT),
        mesh("Hood Grille", "box", [0, 1.0, -1.71], [0.9, 0.6, 0.04], DARK),
        mesh("Cab", "box", [0, 2.05, 0.75], [1.45, 1.3, 1.35], cab, glint=PAINT),
        mesh("Cab Roof", "box", [0, 2.75, 0.75], [1.65, 0.12, 1.55], accent, glint=PAINT),
        mesh("Cab Post L", "box", [-0.7, 2.05, 0.1], [0.08, 1.3, 0.08], accent, glint=PAINT),
        mesh("Cab Post R", "box", [0.7, 2.05, 0.1], [0.08, 1.3, 0.08], accent, glint=PAINT),
        mesh("Exhaust", "cylinder", [0.38, 2.0, -1.15], [0.12, 1.3, 0.12], "#3A3A3A"),
        mesh("Fender L", "box", [-0.95, 1.75, 1.2], [0.55, 0.1, 1.6], body, glint=PAINT),
        mesh("Fender R", "box", [0.95, 1.75, 1.2], [0.55, 0.1, 1.6], body, glint=PAINT),
        mesh("Headlamp L", "box", [-0.3, 1.25, -1.72], [0.2, 0.14, 0.04], "#FFFDE0", emission=[0.9, 0.85, 0.6]),
        mesh("Headlamp R", "box", [0.3, 1.25, -1.72], [0.2, 0.14, 0.04], "#FFFDE0", emission=[0.9, 0.85, 0.6]),
        wheel("Wheel FL", [-0.9, 0.55, -1.2], 1.1, 0.38, accent),
        wheel("Wheel FR", [0.9, 0.55, -1.2], 1.1, 0.38, accent),
        wheel("Wheel RL", [-0.9, 0.85, 1.2], 1.7, 0.55, accent),
        wheel("Wheel RR", [0.9, 0.85, 1.2], 1.7, 0.55, accent)]


# The tractors, in the garage's order: the one table the gameplay scene, its towing models and the
# garage (stage, price, name and stat bars) are all written from; a new row is a new tractor.
# Each dearer one is better at everything: quicker off the line, faster, tighter and sharper.
# Handling is the vehicle's tuning (forces in N, speeds in km/h, the front wheels' lock in degrees);
# a price in coins of 0 is free. A level pays 1000 and the welcome bonus 500: the bonus buys the
# second tractor at once, the third takes two more wins and the fourth four more.
TRACTORS = [
    {"model": "Tractor_Red", "name": "Red Rookie", "body": "#C62828", "accent": "#F2C230", "price": 0,
     "handling": {"topSpeedKmh": 34, "engineForce": 8000, "maxSteerAngleDeg": 40, "brakeForce": 27000, "tyreGrip": 1.1}},
    {"model": "Tractor_Green", "name": "Green Grafter", "body": "#2E7D32", "accent": "#F2C230", "price": 500,
     "handling": {"topSpeedKmh": 36, "engineForce": 9200, "maxSteerAngleDeg": 41, "brakeForce": 30000, "tyreGrip": 1.15}},
    {"model": "Tractor_Blue", "name": "Blue Harvester", "body": "#1E5AA8", "accent": "#E0E0E0", "price": 2000,
     "handling": {"topSpeedKmh": 38, "engineForce": 10500, "maxSteerAngleDeg": 42, "brakeForce": 33000, "tyreGrip": 1.2}},
    {"model": "Tractor_Orange", "name": "Orange Titan", "body": "#E8741E", "accent": "#303030", "price": 4000,
     "handling": {"topSpeedKmh": 40, "engineForce": 12000, "maxSteerAngleDeg": 43, "brakeForce": 36000, "tyreGrip": 1.25,
                  "fourWheelDrive": True}},
]

CARS = [("Car_1", "#D9D9D9"), ("Car_2", "#C0392B"), ("Car_3", "#2471A3"), ("Car_4", "#F1C40F"), ("Car_5", "#7D3C98")]


def car_model(color):
    parts = [mesh("Body", "box", [0, 0.65, 0], [1.8, 0.6, 4.0], color, glint=PAINT),
             mesh("Cabin", "box", [0, 1.2, 0.2], [1.6, 0.55, 2.0], "#8FB3CC", glint=PAINT)]
    for n, x, z in (("FL", -0.85, -1.3), ("FR", 0.85, -1.3), ("RL", -0.85, 1.3), ("RR", 0.85, 1.3)):
        parts.append(mesh("Wheel " + n, "cylinder", [x, 0.35, z], [0.7, 0.25, 0.7], DARK, rot=[0, 0, 90]))
    return parts


def sign_model():
    return [mesh("Post L", "box", [-1.1, 1.2, 0], [0.12, 2.4, 0.12], "#777777"),
            mesh("Post R", "box", [1.1, 1.2, 0], [0.12, 2.4, 0.12], "#777777"),
            mesh("Board", "box", [0, 2.0, 0], [2.6, 1.2, 0.08], "#F4D03F"),
            mesh("Stripe", "box", [0, 2.0, -0.05], [2.2, 0.2, 0.02], "#333333")]


def tree(crown, top, trunk="#6B4A2B"):
    return [mesh("Trunk", "cylinder", [0, 1.0, 0], [0.35, 2.0, 0.35], trunk),
            mesh("Crown", "cone", [0, 3.1, 0], [2.4, 3.0, 2.4], crown),
            mesh("Crown Top", "cone", [0, 4.4, 0], [1.7, 2.2, 1.7], top)]


# A tree of the levels is solid: the trunk stops the tractor, and the crown is what the driving
# camera looks past (it climbs over it or comes in front of it rather than showing a wall of leaves).
# The shapes go on each placed tree, as the barn's do, so the menus' scenery stays drawing only.
TREE_SOLIDS = [{"type": "CylinderCollider", "center": [0, 1.0, 0], "radius": 0.2, "height": 2.0},
               {"type": "CylinderCollider", "center": [0, 3.4, 0], "radius": 0.9, "height": 3.6}]


def tree_template(name, crown, top):
    return {"name": name, "object": obj(name, tag="Scenery", children=tree(crown, top))}


def write_templates():
    for t in TRACTORS:
        save("templates", t["model"], {"name": t["model"], "object": obj(t["model"],
                                                                         children=tractor_model(t["body"], t["accent"]))})
    for name, color in CARS:
        save("templates", name, {"name": name, "object": obj(name, children=car_model(color))})
    save("templates", "Car", {"name": "Car", "object": obj("Car", children=car_model("#D9D9D9"))})
    save("templates", "Sign_Board", {"name": "Sign_Board", "object": obj("Sign_Board", children=sign_model())})
    save("templates", "Tree", tree_template("Tree", "#2F6B2F", "#3C8A3A"))
    save("templates", "Tree_Autumn", tree_template("Tree_Autumn", "#C0641E", "#D9912B"))
    save("templates", "Tree_Winter", tree_template("Tree_Winter", "#24503A", "#F2F5F7"))
    save("templates", "Hay_Bales", {"name": "Hay_Bales", "object": obj("Hay_Bales", tag="Scenery", children=[
        mesh("Bale A", "cylinder", [-0.8, 0.6, 0], [1.2, 1.4, 1.2], "#D8B45A", rot=[0, 0, 90]),
        mesh("Bale B", "cylinder", [0.8, 0.6, 0], [1.2, 1.4, 1.2], "#D8B45A", rot=[0, 0, 90]),
        mesh("Bale C", "cylinder", [0, 1.6, 0], [1.2, 1.4, 1.2], "#CFA84E", rot=[0, 0, 90])])})
    save("templates", "Checkpoint_Arch", {"name": "Checkpoint_Arch", "object": obj("Checkpoint_Arch", children=[
        mesh("Post L", "cylinder", [-3.2, 1.75, 0], [0.35, 3.5, 0.35], "#F5F5F5"),
        mesh("Post R", "cylinder", [3.2, 1.75, 0], [0.35, 3.5, 0.35], "#F5F5F5"),
        mesh("Banner", "box", [0, 3.6, 0], [6.8, 0.6, 0.2], "#1ABC9C", emission=[0.1, 0.6, 0.5]),
        mesh("Line", "plane", [0, 0.03, 0], [6.4, 1, 0.5], "#1ABC9C", emission=[0.1, 0.5, 0.4])])})


# ---- the gameplay scene -------------------------------------------------

def rect(anchor, pos, size, pivot=None):
    r = {"anchorMin": anchor, "anchorMax": anchor, "position": pos, "size": size}
    if pivot:
        r["pivot"] = pivot
    return r


def ui(name, r, comps=None, children=None, active=None, tag=None):
    o = obj(name, comps=comps, children=children, active=active, tag=tag)
    o["rect"] = r
    return o


def label(name, r, text, size=40, color="#FFFFFF", align="MiddleCenter", active=None, tag=None):
    return ui(name, r, [{"type": "Text", "text": text, "fontSize": size, "color": color, "alignment": align}],
              active=active, tag=tag)


def plated(node, color="#000000A0"):
    """A label on a dark plate of its own, for text that stands over the 3D view: white on the default
    plate reads at 4.5:1 or better over the brightest sky or snow."""
    node["components"].insert(0, {"type": "Image", "color": color, "raycastTarget": False})
    return node


def panel(name, r, color, children=None, active=None):
    return ui(name, r, [{"type": "Image", "color": color}], children, active)


CLICK = call("Sound Manager", "Vantrel.SoundManager", "playButtonClickSound")


# The music loops (tools/make_sounds): the menus share one, driving has its own; the game crossfades
# between them as the scenes change and keeps one playing through a scene that names none.
MENU_MUSIC = "music_menu"
DRIVE_MUSIC = "music_drive"


def music(clip, volume=0.45):
    return obj("Music", comps=[{"type": "MusicTrack", "clip": clip, "volume": volume, "fadeSeconds": 1.5}])


def sound_manager():
    """Every scene holds its own sound manager: the click and the event sounds."""
    return obj("Sound Manager", comps=[{"type": "Vantrel.SoundManager"}])


BACKING = "#101010C8"  # dark edge round every control: it stays visible on snow, night and bright sky
POP = {"type": "Vantrel.Utilities.OnClickCanvasButton", "onClick": []}


def inset(px):
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-2 * px, -2 * px]}


def button(name, r, text, calls, color="#F2C230", text_color="#202020", size=36):
    # Pedals and steer buttons are held, not pressed: they stay silent and do not pop.
    comps = [{"type": "Image", "color": BACKING}, {"type": "Button", "onClick": ([CLICK] + calls) if calls else []}]
    if calls:
        comps.append(dict(POP))
    return ui(name, r, comps, [
        ui("Face", inset(5), [{"type": "Image", "color": color, "raycastTarget": False}]),
        label("Label", {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, text, size, text_color)])


def flat_button(name, r, text, calls, color="#F2C230", text_color="#202020", size=36):
    """A menu or dialog button: a flat face with its label straight on it (the contrast check reads the
    pair). The screen's own handler plays the click; the button pops."""
    return ui(name, r, [{"type": "Image", "color": color}, {"type": "Button", "onClick": calls}, dict(POP)],
              [label("Label", {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, text, size, text_color)])


def fade_in(canvas="Canvas"):
    """Last on its canvas, so it covers everything: the scene opens from black."""
    return ui("Fade In", FULL, [{"type": "Image", "color": "#000000", "raycastTarget": False},
                                {"type": "SceneFadeIn", "image": canvas + "/Fade In", "seconds": 0.5}])


def glide(style):
    """Dialog cards slide in from one side each time they show."""
    return {"type": "Vantrel.Utilities.UiAnimationHandler", "animationStyle": style}


FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def gauge_frame(w, h):
    """A dark frame drawn over the gauge's edges and its label above it."""
    t = 4
    bars = [ui("Frame Top", rect([0.5, 1], [0, 0], [w + 2 * t, t], [0.5, 0]), [{"type": "Image", "color": "#101010"}]),
            ui("Frame Bottom", rect([0.5, 0], [0, 0], [w + 2 * t, t], [0.5, 1]), [{"type": "Image", "color": "#101010"}]),
            ui("Frame Left", rect([0, 0.5], [0, 0], [t, h], [1, 0.5]), [{"type": "Image", "color": "#101010"}]),
            ui("Frame Right", rect([1, 0.5], [0, 0], [t, h], [0, 0.5]), [{"type": "Image", "color": "#101010"}])]
    return bars + [plated(label("Gauge Label", rect([0.5, 1], [0, 26], [w, 40]), "Parking...", 30))]


def steering_wheel():
    """The on-screen wheel: a dark rim, a hub and three grips that go round as it turns."""
    W = "Canvas/Driving Controls/Steering Wheel"
    grips = [ui("Grip %d" % i, rect([0.5, 0.5], [0, 110], [46, 46]),
                [{"type": "Image", "color": "#F2C230", "sprite": "disc", "raycastTarget": False}]) for i in range(3)]
    return ui("Steering Wheel", rect([0, 0], [230, 200], [300, 300]),
              [{"type": "Image", "color": BACKING, "sprite": "disc"}, {"type": "SteeringWheelControl"},
               {"type": "SteeringWheelDrawing", "wheel": W, "grips": [W + "/Grip %d" % i for i in range(3)]}],
              [ui("Rim", inset(14), [{"type": "Image", "color": "#FFFFFF90", "sprite": "disc", "raycastTarget": False}]),
               ui("Well", inset(40), [{"type": "Image", "color": "#202020B0", "sprite": "disc", "raycastTarget": False}]),
               ui("Hub", rect([0.5, 0.5], [0, 0], [90, 90]),
                  [{"type": "Image", "color": "#F2C230", "sprite": "disc", "raycastTarget": False}])] + grips,
              active=False)


def hud():
    gc = "Game Controller"
    icons = [label(n, FULL, t, 26, "#202020", active=a) for n, t, a in
             (("Steer Icon", "Buttons", True), ("Tilt Icon", "Wheel", False), ("Arrow Icon", "Tilt", False))]
    hud_children = [
        panel("Timer Back", rect([0.5, 1], [0, -60], [260, 90]), "#000000A0", [
            label("Timer Text", FULL, "00:00", 56)]),
        # A light red on a near-black plate: pure red on a see-through one read at 1:1 over the sky.
        plated(label("Hurry", rect([0.5, 1], [0, -190], [500, 60]), "<color=#FF5A4A>Hurry up!</color>", 44,
                     active=False), "#000000E0"),
        plated(label("Checkpoint Counter", rect([0, 1], [190, -60], [320, 70]), "0 / 5", 44, tag="CheckpointCounter",
                     active=False)),
        ui("Parking Indicator", rect([0.5, 1], [0, -260], [520, 34]), [], gauge_frame(520, 34), active=False),
        button("Reset", rect([1, 1], [-120, -60], [180, 80]), "Reset", [call(gc, "GameController", "resetCar")]),
        ui("Control Switch", rect([1, 1], [-120, -160], [180, 80]),
           [{"type": "Image", "color": BACKING},
            {"type": "Button", "onClick": [CLICK, call("Controls", "CarControls", "changeControls")]}, dict(POP)],
           [ui("Face", inset(5), [{"type": "Image", "color": "#F2C230", "raycastTarget": False}])] + icons),
        panel("Objective Back", rect([0.5, 1], [0, -132], [760, 50]), "#000000A0", [
            label("Objective Line", FULL, "", 30)]),
    ]
    # The parking indicator is a filled image; its component list is written out here in full.
    hud_children[3]["components"] = [{"type": "Image", "color": "#2ECC71", "sprite": "white",
                                       "imageType": "Filled", "fillMethod": "Horizontal"}]
    assert hud_children[3]["name"] == "Parking Indicator"
    driving = [
        ui("Pedals", rect([1, 0], [-200, 170], [320, 260]), None, [
            button("Gas", rect([1, 0.5], [-80, 0], [150, 240]), "Gas", [], "#1E8449", "#FFFFFF"),
            button("Brake", rect([0, 0.5], [80, 0], [150, 160]), "Brake", [], "#C0392B", "#FFFFFF")]),
        ui("Steer Buttons", rect([0, 0], [230, 150], [400, 180]), None, [
            button("Left", rect([0, 0.5], [90, 0], [170, 170]), "<", [], "#FFFFFFB0", "#202020", 60),
            button("Right", rect([1, 0.5], [-90, 0], [170, 170]), ">", [], "#FFFFFFB0", "#202020", 60)]),
        steering_wheel(),
    ]
    dialogs = [
        panel("Objective Screen", FULL, "#000000A0", [
            ui("Card", rect([0.5, 0.5], [0, 0], [900, 420]), [{"type": "Image", "color": "#FDFEFE"}, glide("FromTop")], [
                label("Title", rect([0.5, 1], [0, -60], [800, 80]), "<color=#1E5AA8>Objective</color>", 56, "#202020"),
                label("Objective Text", rect([0.5, 0.5], [0, 10], [800, 160]), "Drive well!", 40, "#202020"),
                button("OK", rect([0.5, 0], [0, 70], [260, 90]), "OK",
                       [call(gc, "GameController", "objectiveOkClickListener")])])], active=False),
        outcome_dialog("Complete Dialog", "<color=#2ECC71>Level Complete!</color>\n+1000 coins"),
        outcome_dialog("Failed Dialog", "<color=red>Level failed!</color>"),
    ]
    return obj("Canvas", comps=[{"type": "Canvas", "sortOrder": 0},
                                {"type": "CanvasScaler", "referenceResolution": [1920, 1080],
                                 "matchWidthOrHeight": 0.5}],
               children=[ui("HUD", FULL, None, hud_children),
                         ui("Driving Controls", FULL, [{"type": "MobileControls",
                                                         "pedals": "Canvas/Driving Controls/Pedals",
                                                         "steerButtons": "Canvas/Driving Controls/Steer Buttons",
                                                         "steeringWheel": "Canvas/Driving Controls/Steering Wheel"}],
                            driving),
                         ui("Fader", FULL, [{"type": "Image", "color": "#000000", "raycastTarget": False},
                                            {"type": "BlackOutFadeInOut", "blackScreenImage": "Canvas/Fader"}])] +
               dialogs + [fade_in()]) | {"rect": FULL}


def guidance():
    """The way to the current goal: an arrow over the tractor and a beacon on the goal."""
    return obj("Guidance", comps=[{"type": "GuidanceMarker", "arrow": "Guidance/Arrow", "beacon": "Guidance/Beacon",
                                   "objectiveLine": "Canvas/HUD/Objective Back/Objective Line"}], children=[
        # Flat, lying on the air like a road arrow: the chase camera above and behind sees its top.
        obj("Arrow", active=False, children=[
            mesh("Head", "cone", [0, 0, -1.0], [1.6, 1.4, 0.3], "#F2C230", rot=[-90, 0, 0], emission=[0.5, 0.4, 0.05]),
            mesh("Shaft", "box", [0, 0, 0.2], [0.55, 0.2, 1.4], "#F2C230", emission=[0.5, 0.4, 0.05])]),
        obj("Beacon", active=False, children=[
            mesh("Pillar", "cylinder", [0, 6, 0], [0.35, 12, 0.35], "#F2C230", emission=[0.7, 0.55, 0.1]),
            mesh("Tip", "cone", [0, 12.8, 0], [1.4, 1.6, 1.4], "#F2C230", rot=[180, 0, 0], emission=[0.7, 0.55, 0.1])])])


def outcome_dialog(name, text):
    """The win or loss card. Silent: the result screen that follows plays the outcome's jingle, once."""
    card = label("Text", rect([0.5, 0.5], [0, 0], [1000, 200]), text, 72)
    card["components"].append(glide("FromBottom"))
    return panel(name, FULL, "#000000C0", [card], active=False)


def player_tractor(index, name, handling):
    path = "Tractors/Tractor_%d" % (index + 1)
    tuning = dict(handling)
    towables = [obj("Chain", [0, 0.9, 2.9], active=False,
                    comps=[{"type": "ObjectDefiner", "object_Type": "Chain"}],
                    children=[mesh("Links", "box", [0, 0, 0], [0.12, 0.12, 2.4], "#555555")])]
    for car, _ in CARS:
        towables.append(obj(car, [0, 0, 6.6], [0, 180, 0], active=False, template=car,
                            comps=[{"type": "ObjectDefiner", "object_Type": car}]))
    towables.append(obj("Sign_Boards", [0, 0, 5.0], active=False, template="Sign_Board",
                        comps=[{"type": "ObjectDefiner", "object_Type": "Sign_Boards"}]))
    return obj("Tractor_%d" % (index + 1), tag="Player", active=index == 0, comps=[
        {"type": "RigidBody", "mass": 3000},
        {"type": "BoxCollider", "center": [0, 1.15, -0.3], "size": [1.7, 1.2, 3.4]},
        {"type": "BoxCollider", "center": [0, 2.05, 0.75], "size": [1.45, 1.3, 1.35]},
        {"type": "VehicleController", "tuning": tuning,
         "frontLeftWheel": path + "/Model/Wheel FL", "frontRightWheel": path + "/Model/Wheel FR",
         "rearLeftWheel": path + "/Model/Wheel RL", "rearRightWheel": path + "/Model/Wheel RR",
         "gasButton": "Canvas/Driving Controls/Pedals/Gas", "brakeButton": "Canvas/Driving Controls/Pedals/Brake",
         "leftButton": "Canvas/Driving Controls/Steer Buttons/Left",
         "rightButton": "Canvas/Driving Controls/Steer Buttons/Right",
         "steeringWheel": "Canvas/Driving Controls/Steering Wheel"},
        {"type": "SteeringWheelRotation", "steerWheel": path + "/Cab Wheel", "RB": path},
        {"type": "TractorSounds"},
    ], children=[obj("Model", template=name),
                 obj("Cab Wheel", [0, 2.0, 0.35], [-60, 0, 0], children=[
                     mesh("Rim", "cylinder", [0, 0, 0], [0.5, 0.04, 0.5], "#303030"),
                     mesh("Spoke", "box", [0, 0.03, 0], [0.45, 0.03, 0.06], "#808080")]),
                 obj("Snow", active=False, comps=[{"type": "WeatherTypeDefiner", "weather_Type": "Snow_Falling"},
                                                  {"type": "SnowParticles", "count": 1800}])] + towables)


def scenery(kind, ground, tree_template, seed):
    random.seed(seed)
    trees = []
    for i in range(90):
        a = random.uniform(0, 2 * math.pi)
        r = random.uniform(45, 140)
        trees.append(obj("Tree %d" % i, [round(r * math.cos(a), 2), 0, round(r * math.sin(a) - 30, 2)],
                         scale=[1, round(random.uniform(0.8, 1.4), 2), 1], template=tree_template,
                         comps=TREE_SOLIDS))
    fences = [obj("Fence %d" % i, [-40 + 3.1 * i, 0, 22], template="Fence") for i in range(26)]
    return obj("Env_" + kind, active=False, children=[
        mesh("Ground", "plane", [0, 0.01, 0], [600, 1, 600], ground),
        mesh("Track", "plane", [0, 0.02, -40], [14, 1, 120], "#9C8462"),
        obj("Barn", [-34, 0, -62], [0, 40, 0], template="Barn",
            comps=[{"type": "BoxCollider", "center": [0, 2.5, 0], "size": [8, 5, 10]}]),
        obj("Hay Bales", [-36, 0, -22], [0, 20, 0], template="Hay_Bales",
            comps=[{"type": "BoxCollider", "center": [0, 1.1, 0], "size": [3.0, 2.2, 1.4]}]),
        # The tow pick-up sign: the towing cutscene takes it away with the load.
        obj("Tow Point", [-9, 0, 6], [0, 30, 0], template="Sign_Board",
            comps=[{"type": "ObjectDefiner", "object_Type": "Sign_Boards"}]),
        obj("Woods", children=trees), obj("Fence Line", children=fences)])


EDGE_GLOW = [1.0, 0.85, 0.25]  # the zone's edges light themselves: they read at night and round the tractor


def zone_edges(size):
    """Four glowing kerbs just inside the zone's sides, outside where a parked tractor stands."""
    w, d, t = size[0], size[1], 0.22
    return [mesh("Edge " + n, "box", [x, 0.06, z], [sx, 0.08, sz], "#FFE27A", emission=EDGE_GLOW)
            for n, x, z, sx, sz in (("Front", 0, -(d - t) / 2, w, t), ("Back", 0, (d - t) / 2, w, t),
                                    ("Left", -(w - t) / 2, 0, t, d), ("Right", (w - t) / 2, 0, t, d))]


def parking_zone(name, pos, size, events, image="Canvas/HUD/Parking Indicator", yaw=0):
    return obj(name, pos, [0, yaw, 0], comps=[
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [size[0], 3, size[1]]},
        {"type": "ParkingHandler", "comparingTag": "Player", "parkingImage": image, "ParkingCompleteEvent": events}],
        children=[mesh("Mark", "plane", [0, 0.04, 0], [size[0], 1, size[1]], "#F4D03F", emission=[0.25, 0.2, 0.0])] +
                 zone_edges(size) +
                 [mesh("Cone %d" % i, "cone", [sx * size[0] / 2, 0.4, sz * size[1] / 2], [0.5, 0.8, 0.5], "#E67E22")
                  for i, (sx, sz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1)))])


GC = "Game Controller"
# The world fades to black behind the outcome card over the 2 s before the next screen.
FADE = call("Canvas/Fader", "BlackOutFadeInOut", "fadeIn")
WIN = [call("Timer", "Timer", "StopTimer"), call(GC, "GameController", "LevelCompleted"), FADE]
LOSE = [call("Timer", "Timer", "StopTimer"), call(GC, "GameController", "levelFailed"), FADE]


def level_path(n):
    return "Levels/Level %d" % n


def to_world(origin, yaw, local):
    """A point `local` (x right, y up, z behind) of an object at `origin` turned `yaw` degrees about y."""
    c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    x, y, z = local
    return [round(origin[0] + c * x + s * z, 2), round(origin[1] + y, 2), round(origin[2] - s * x + c * z, 2)]


def heading(frm, to):
    """The yaw (degrees) of an object at `frm` facing `to`, both (x, z)."""
    return round(math.degrees(math.atan2(-(to[0] - frm[0]), -(to[1] - frm[1]))), 1)


def start(pos, yaw):
    return obj("Start", pos, [0, yaw, 0])


def checkpoint_chain(n, points, first_from, events=None, extra_calls=None):
    """A chain of checkpoint arches through `points` (x, z), each turned square to the way through it."""
    arches = []
    for i, (x, z) in enumerate(points):
        before = first_from if i == 0 else points[i - 1]
        # Square to the way through it, halfway between the leg in and the leg on, so a tractor
        # taking the bend meets the arch face-on, not side-on at the bend's outer edge.
        after = points[i + 1] if i + 1 < len(points) else (2 * x - before[0], 2 * z - before[1])
        legs = [(q[0] - p[0], q[1] - p[1]) for p, q in ((before, (x, z)), ((x, z), after))]
        through = [sum(leg[k] / math.hypot(*leg) for leg in legs) for k in (0, 1)]  # halfway between the legs
        way = (x - through[0], z - through[1])
        calls = [call(level_path(n) + "/Checkpoints", "Vantrel.Utilities.CheckPointCollectorManager",
                      "CheckpointCovered")] + (extra_calls or {}).get(i, [])
        arches.append(obj("Checkpoint %d" % (i + 1), [x, 0, z], [0, heading(way, (x, z)), 0], comps=[
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 2, 0], "size": [7, 4, 2.5]},
            {"type": "CollisionAndTriggerHandler", "isTriggerToBeCalled": True, "triggerCallBack": calls}],
            children=[obj("Arch", template="Checkpoint_Arch")]))
    return obj("Checkpoints", comps=[{"type": "Vantrel.Utilities.CheckPointCollectorManager",
                                      "checkPointCountTextTag": "CheckpointCounter",
                                      "lastCheckPointCompletionEvent": WIN if events is None else events}],
               children=arches)


def solid(name, pos, size, color, yaw=0, template=None):
    """A box the tractor bumps into: a wall, a parked car's body."""
    children = None if template else [mesh("Look", "box", [0, size[1] / 2, 0], size, color)]
    return obj(name, pos, [0, yaw, 0], template=template, children=children,
               comps=[{"type": "BoxCollider", "center": [0, size[1] / 2, 0], "size": size}])


def tow_cutscene(n, at, yaw, towed, later=None):
    """The towing intro: the model of the player's tractor where the drivable one stands, hooking up
    `towed`; two intro cameras; and the timed steps that end it in one frame (model hidden, driving
    camera and HUD back). `later` are further timed entries after the cutscene."""
    L = level_path(n)
    template = "Sign_Board" if towed == "Sign_Boards" else towed
    hitch = [0, 0, 5.0] if towed == "Sign_Boards" else [0, 0, 6.6]
    models = []
    for i, t in enumerate(TRACTORS):
        models.append(obj("Model Tractor %d" % (i + 1), at, [0, yaw, 0], active=False,
                          comps=[{"type": "VehiclesDefiner", "vehicle_Type": "Tractor_%d" % (i + 1)}],
                          children=[obj("Chain", [0, 0.9, 2.9], active=False,
                                        comps=[{"type": "ObjectDefiner", "object_Type": "Chain"}],
                                        children=[mesh("Links", "box", [0, 0, 0], [0.12, 0.12, 2.4], "#555555")]),
                                    obj("Model", template=t["model"]),
                                    obj("Load", hitch, [0, 180, 0], template=template)]))
    look = to_world(at, yaw, [0, 1.5, 2.5])
    eye1 = to_world(at, yaw, [-7, 4.5, -8])
    eye2 = to_world(at, yaw, [6, 3.0, 11])
    cams = [obj("Intro Start", active=False),
            obj("Intro Camera 1", eye1, look_at(eye1, look), active=False,
                comps=[{"type": "Camera", "fieldOfView": 50, "depth": 5}]),
            obj("Intro Camera 2", eye2, look_at(eye2, look), active=False,
                comps=[{"type": "Camera", "fieldOfView": 45, "depth": 5}]),
            obj("Intro End", active=False)]
    cut = L + "/Cutscene"
    # The cutscene ends in one bound event: model hidden, HUD and driving camera back together.
    # The intro's own last switch (5 s) comes after that event (4.2 s) and is dropped by it.
    steps = [{"time": 0.2, "timedEvent": [call(cut, "LevelAnimationController", "startAnimation")]},
             {"time": 1.5, "timedEvent": [call(cut, "MultipleVehiclesHandler", "turnOnChain")]},
             {"time": 2.5, "timedEvent": [call(cut, "MultipleVehiclesHandler", "turnOffTractor"),
                                          call("UI Toggle", "UIToggleHandler", "enableUI"),
                                          call(cut, "LevelAnimationController", "finishAnimation")]}]
    return [obj("Models", children=models),
            obj("Cutscene", comps=[
                {"type": "MultipleVehiclesHandler"},
                {"type": "LevelAnimationController", "vehicleCamera": "Vehicle Camera",
                 "camerasManagement": [{"cameraObj": L + "/Intro Cameras/" + c["name"], "timeToActive": t}
                                       for c, t in zip(cams, (0.0, 2.0, 5.0, 6.0))]},
                {"type": "TimedObjectHandler", "objectsWithTime": steps + (later or [])}]),
            obj("Intro Cameras", children=cams)]


def fence_row(name, frm, to, deadly):
    """Fence segments (3.1 m each) from `frm` to `to` (x, z); deadly ones lose the level on contact."""
    length = math.hypot(to[0] - frm[0], to[1] - frm[1])
    count = max(1, round(length / 3.1))
    yaw = heading(frm, to) + 90
    parts = []
    for i in range(count):
        f = (i + 0.5) / count
        comps = [{"type": "BoxCollider", "center": [0, 0.6, 0], "size": [3.1, 1.2, 0.3]}]
        if deadly:
            comps.append({"type": "CollisionAndTriggerHandler", "isCollisionToBeCalled": True,
                          "collisionCallBack": LOSE})
        parts.append(obj("Fence %d" % i, [round(frm[0] + (to[0] - frm[0]) * f, 2), 0,
                                           round(frm[1] + (to[1] - frm[1]) * f, 2)], [0, yaw, 0],
                         template="Fence", comps=comps))
    return obj(name, children=parts)


def barrier(name, pos, yaw, states, parameters, handler=None):
    """A striped boom across the way, moved by its animator; its blocker is a collider the clips
    switch off when the way opens."""
    comps = [{"type": "Animator", "parameters": parameters, "states": states, "defaultState": states[0]["name"]}]
    if handler:
        comps.append(handler)
    return obj(name, pos, [0, yaw, 0], comps=comps, children=[
        mesh("Post", "box", [-4.6, 0.8, 0], [0.4, 1.6, 0.4], "#555555"),
        obj("Arm", [-4.4, 1.2, 0], children=[
            mesh("Boom", "box", [4.4, 0, 0], [8.8, 0.3, 0.3], "#E74C3C", emission=[0.3, 0.05, 0.03]),
            mesh("Stripe", "box", [4.4, 0, 0], [1.2, 0.32, 0.32], "#FFFFFF")]),
        obj("Blocker", comps=[{"type": "BoxCollider", "center": [0, 1.0, 0], "size": [9.0, 2.0, 0.6]}])])


def raise_clip(name, seconds):
    return {"name": name, "length": seconds, "tracks": [
        {"target": "Arm", "property": "localEulerAngles", "keys": [{"time": 0, "value": [0, 0, 0]},
                                                                   {"time": seconds, "value": [0, 0, 80]}]},
        {"target": "Blocker", "property": "active", "keys": [{"time": 0, "value": [0, 0, 0]}]}]}


# ---- the ten levels, in rising difficulty ----------------------------------

def level_1():
    """Open parking: straight up the track into a wide zone."""
    return obj("Level 1", active=False, children=[
        start([0, 0, 0], 0),
        parking_zone("Parking Zone", [0, 0, -40], [6, 8], WIN)])


def level_2():
    """Checkpoints along the track and round the field."""
    path = [(0, -20), (8, -45), (-6, -70), (-22, -55), (-20, -25)]
    return obj("Level 2", active=False, children=[start([0, 0, 0], 0), checkpoint_chain(2, path, (0, 0))])


def level_3():
    """The first tow: the white car to a wide zone off the track."""
    return obj("Level 3", active=False, children=[start([0, 0, 0], 0)] + tow_cutscene(3, [0, 0, 0], 0, "Car_1") + [
        parking_zone("Drop Zone", [14, 0, -48], [9, 12], WIN, yaw=heading((0, 0), (14, -48)))])


def level_4():
    """A tight spot between two parked cars."""
    cars = [solid("Parked Car %d" % i, [25 + dx, 0, -42], [1.8, 1.5, 4.0], None, template=t)
            for i, (dx, t) in enumerate(((-3.4, "Car_3"), (3.4, "Car_5")))]
    return obj("Level 4", active=False, children=[
        start([25, 0, 0], 0),
        obj("Parked Cars", children=cars),
        parking_zone("Parking Spot", [25, 0, -42], [4.2, 6], WIN)])


def level_5():
    """Tow the red car through a chain of checkpoints."""
    path = [(0, -25), (2, -55), (16, -68), (28, -45), (20, -15)]
    return obj("Level 5", active=False, children=[start([0, 0, 0], 0)] + tow_cutscene(5, [0, 0, 0], 0, "Car_2") + [
        checkpoint_chain(5, path, (0, 0))])


def level_6():
    """Tow the blue car down a fenced lane: touching the fence loses the level."""
    x0 = 0
    return obj("Level 6", active=False, children=[start([x0, 0, 0], 0)] + tow_cutscene(6, [x0, 0, 0], 0, "Car_3") + [
        fence_row("Fence Left", (x0 - 4.6, -12), (x0 - 4.6, -62), True),
        fence_row("Fence Right", (x0 + 4.6, -12), (x0 + 4.6, -62), True),
        checkpoint_chain(6, [(x0, -20), (x0, -55), (x0, -72)], (x0, 0))])


def level_7():
    """Tow the yellow car into a pen: the pad before it opens the gate (a one-shot contact reaction)."""
    L = level_path(7)
    gate = barrier("Gate", [0, 0, -46], 0, [
        {"name": "Closed", "transitions": [{"to": "Opening", "conditions": [{"parameter": "open"}]}]},
        raise_clip("Opening", 1.2)], [{"name": "open", "type": "Trigger"}])
    # The pad under the first arch: driving over it opens the gate (a one-shot contact reaction).
    pad = obj("Gate Pad", [0, 0, -26], children=[
        mesh("Plate", "plane", [0, 0.05, 0], [6, 1, 3], "#3498DB", emission=[0.05, 0.2, 0.4])])
    pen = [fence_row("Pen Front Left", (-14, -46), (-4.6, -46), False),
           fence_row("Pen Front Right", (4.6, -46), (14, -46), False),
           fence_row("Pen Left", (-14, -46), (-14, -72), False),
           fence_row("Pen Right", (14, -46), (14, -72), False),
           fence_row("Pen Back", (-14, -72), (14, -72), False)]
    return obj("Level 7", active=False, children=[start([0, 0, 0], 0)] + tow_cutscene(7, [0, 0, 0], 0, "Car_4") + [
        checkpoint_chain(7, [(0, -26)], (0, 0), events=[],
                         extra_calls={0: [call(L + "/Gate", "Animator", "setTrigger", "open")]}), gate, pad, obj("Pen", children=pen),
        parking_zone("Drop Zone", [0, 0, -62], [9, 12], WIN)])


def level_8():
    """Tow the sign board over the level crossing: the boom lifts on a timed event once the train is by."""
    L = level_path(8)
    boom = barrier("Crossing", [0, 0, -32], 0, [
        {"name": "Down", "transitions": [{"to": "Up", "conditions": [{"parameter": "lift"}]}]},
        raise_clip("Up", 1.5)], [{"name": "lift", "type": "Trigger"}])
    rails = [mesh("Rail %d" % i, "box", [0, 0.06, -36 + 1.5 * i], [60, 0.12, 0.15], "#6E6E6E") for i in range(2)]
    later = [{"time": 3.0, "timedEvent": [call(L + "/Crossing", "Animator", "setTrigger", "lift")]}]
    return obj("Level 8", active=False, children=[start([0, 0, 0], 0)] +
               tow_cutscene(8, [0, 0, 0], 0, "Sign_Boards", later) + [
        boom, obj("Railway", children=rails),
        checkpoint_chain(8, [(0, -45)], (0, 0), events=[]),
        parking_zone("Drop Zone", [-10, 0, -64], [9, 12], WIN, yaw=heading((0, -45), (-10, -64)))])


def level_9():
    """Tow the purple car past the loader: its arm swings three times (an animator state counting
    its passes) and then lifts out of the way."""
    swing = {"name": "Swing", "length": 2.0, "behaviours": ["AnimatorStateHandler"],
             "tracks": [{"target": "Arm", "property": "localEulerAngles",
                         "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1.0, "value": [0, 0, 25]},
                                  {"time": 2.0, "value": [0, 0, 0]}]}],
             "transitions": [{"to": "Raised", "afterClipEnds": True, "conditions": [{"parameter": "move"}]},
                             {"to": "Swing", "afterClipEnds": True}]}
    loader = barrier("Loader", [0, 0, -36], 0, [swing, raise_clip("Raised", 1.0)],
                     [{"name": "move", "type": "Bool"}],
                     {"type": "AnimatorStateHandler", "moveParameter": "move",
                      "animatorEvents": [{"onStateEnterEvents": [], "onStateExitEvents": []} for _ in range(3)]})
    return obj("Level 9", active=False, children=[start([0, 0, 0], 0)] + tow_cutscene(9, [0, 0, 0], 0, "Car_5") + [
        loader,
        checkpoint_chain(9, [(0, -48)], (0, 0), events=[]),
        parking_zone("Drop Zone", [20, 0, -66], [9, 12], WIN, yaw=heading((0, -48), (20, -66)))])


def shed(name, pos, yaw=0):
    """An open-fronted shed (the front faces the object's forward): walls and roof are solid."""
    w, d, h = 5.6, 8.0, 3.6
    return obj(name, pos, [0, yaw, 0], children=[
        solid("Wall Left", [-w / 2 - 0.15, 0, 0], [0.3, h, d], "#8E5B3A"),
        solid("Wall Right", [w / 2 + 0.15, 0, 0], [0.3, h, d], "#8E5B3A"),
        solid("Wall Back", [0, 0, d / 2 + 0.15], [w + 0.6, h, 0.3], "#7A4C30"),
        obj("Roof", [0, h, 0], comps=[{"type": "MeshRenderer", "mesh": "box", "color": "#4A4A4A"},
                                      {"type": "BoxCollider", "size": [1, 1, 1]}], scale=[w + 1.2, 0.25, d + 0.8])])


def level_10():
    """Back into the shed: it stands behind the start, open towards the tractor."""
    return obj("Level 10", active=False, children=[
        start([20, 0, -40], 0),
        shed("Shed", [20, 0, -24]),
        parking_zone("Shed Bay", [20, 0, -24.5], [4.4, 6.2], WIN)])


def free_mode():
    """The free drive: ramps, a shed to back into, parked cars and a few arches to aim for."""
    arches = [obj("Arch %d" % i, [x, 0, z], [0, yaw, 0], template="Checkpoint_Arch")
              for i, (x, z, yaw) in enumerate(((0, -30, 0), (24, -60, 60), (-20, -70, -30)))]
    ramps = [obj("Ramp %d" % i, [x, h / 2, z], [-a, yaw, 0], scale=[6, h, 10], comps=[
        {"type": "MeshRenderer", "mesh": "box", "color": "#A0A0A0"}, {"type": "BoxCollider", "size": [1, 1, 1]}])
        for i, (x, z, h, a, yaw) in enumerate(((12, -30, 1.2, 8, 0), (-18, -20, 1.6, 10, 90), (30, -10, 1.0, 6, 45)))]
    return obj("Free Mode", active=False, children=[
        start([0, 0, 5], 0), obj("Ramps", children=ramps), obj("Arches", children=arches),
        shed("Shed", [-25, 0, 5], 90),
        solid("Parked Car", [20, 0, 8], [1.8, 1.5, 4.0], None, template="Car_4")])


LEVELS = [  # builder, objective, countdown (s), towed object or None, shows the checkpoint counter
    (level_1, "Park the tractor in the yellow zone until the gauge is full.", 30, None, False),
    (level_2, "Drive through all five checkpoints.", 45, None, True),
    (level_3, "Tow the white car to the yellow zone.", 40, "Car_1", False),
    (level_4, "Park in the gap between the two cars.", 35, None, False),
    (level_5, "Tow the red car through the five checkpoints.", 55, "Car_2", True),
    (level_6, "Tow the blue car down the lane. Do not touch the fence!", 45, "Car_3", True),
    (level_7, "Drive over the blue pad to open the gate, then tow the yellow car into the pen.", 45, "Car_4", True),
    (level_8, "Wait for the crossing to open, then take the sign board to the yellow zone.", 45, "Sign_Boards",
     True),
    (level_9, "Wait for the loader to lift its arm, then tow the purple car to the zone.", 45, "Car_5", True),
    (level_10, "Back the tractor into the shed.", 30, None, False),
]


def levels():
    return obj("Levels", children=[build() for build, _, _, _, _ in LEVELS] + [free_mode()])


def day_night(sky_day):
    return [{"Day_Night_Mode": "Day_Mode", "skybox": sky_day, "directionalLightColor": "#FFF1DC",
             "ambientLight": "#8A96A8"},
            {"Day_Night_Mode": "Night_Mode", "skybox": "Sky Night", "directionalLightColor": "#5A6E9C",
             "ambientLight": "#1E2638"}]


def gameplay_scene():
    gc = "Game Controller"
    level_info = []
    for i, (_, text, time, towed, counter) in enumerate(LEVELS):
        parent = level_path(i + 1)
        level_info.append({"vehiclePosition": parent + "/Start", "levelTime": time, "parentLevelObject": parent,
                           "isModelTractors": towed is not None, "object_Type": towed or "Chain",
                           "objectiveInfo": {"objectiveText": text, "objectiveOkEvent": []},
                           "objectsToEnable": ["Canvas/HUD/Checkpoint Counter"] if counter else [],
                           "objectsToDisable": []})
    objects = [
        obj("Render Settings", comps=[{"type": "RenderSettings", "skybox": "Sky Day", "ambientLight": "#8A96A8",
                                       "fogColor": "#C9DCEB", "fogStart": 70, "fogEnd": 300}]),
        obj("Sun", rot=[-50, -35, 0], comps=[{"type": "DirectionalLight", "color": "#FFF1DC", "intensity": 1.1}]),
        obj("Physics Ground", scale=[600, 1, 600], comps=[{"type": "BoxCollider", "center": [0, -0.5, 0],
                                                           "size": [1, 1, 1]}]),
        obj("Environments", children=[scenery("Autumn", "#9A8A3C", "Tree_Autumn", 1),
                                      scenery("Summer", "#6FA04A", "Tree", 2),
                                      scenery("Winter", "#E8EEF2", "Tree_Winter", 3)]),
        obj("Tractors", children=[player_tractor(i, t["model"], t["handling"]) for i, t in enumerate(TRACTORS)]),
        obj("Vehicle Camera", [0, 6, 12], comps=[{"type": "Camera", "fieldOfView": 60, "depth": 0},
                                                  {"type": "VehicleCamera", "distance": 9, "height": 4, "damping": 6}]),
        levels(),
        guidance(),
        with_pause(hud()),
        obj("Timer", comps=[{"type": "Timer", "MaxTime": 90, "Interval": 1, "TimerText": "Canvas/HUD/Timer Back/Timer Text",
                             "HurryText": "Canvas/HUD/Hurry"}]),
        obj("Controls", comps=[{"type": "CarControls", "steerIcon": "Canvas/HUD/Control Switch/Steer Icon",
                                "tiltIcon": "Canvas/HUD/Control Switch/Tilt Icon",
                                "arrowIcon": "Canvas/HUD/Control Switch/Arrow Icon"}]),
        obj("UI Toggle", comps=[{"type": "UIToggleHandler",
                                 "objectsToDisable": ["Canvas/HUD", "Canvas/Driving Controls"]}]),
        obj("Analytics", comps=[{"type": "AnalyticsEventsHandler", "isToShowLogs": False}]),
        sound_manager(),
        obj(gc, comps=[{
            "type": "GameController",
            "levelInfo": level_info,
            "freeMode": {"vehiclePosition": "Levels/Free Mode/Start", "parentLevelObject": "Levels/Free Mode",
                         "objectsToEnable": [], "objectsToDisable": ["Canvas/HUD/Timer Back"]},
            "vehicleArray": [{"vehicle_Type": "Tractor_%d" % (i + 1), "vehicle": "Tractors/Tractor_%d" % (i + 1)}
                             for i in range(len(TRACTORS))],
            "gameCompleteDialog": "Canvas/Complete Dialog", "gameFailedDialog": "Canvas/Failed Dialog",
            "showObjectiveScreen": True, "objectiveText": "Canvas/Objective Screen/Card/Objective Text",
            "objectiveScreen": "Canvas/Objective Screen", "vehicleCamera": "Vehicle Camera",
            "coinsReward": 1000, "directionalLight": "Sun",
            "environmentSelections": [
                {"season": "Autumn", "environment": "Environments/Env_Autumn", "dayNightSettings": day_night("Sky Autumn")},
                {"season": "Summer", "environment": "Environments/Env_Summer", "dayNightSettings": day_night("Sky Day")},
                {"season": "Winter", "environment": "Environments/Env_Winter", "dayNightSettings": day_night("Sky Winter")}]}]),
    ] + screenshot_camera()
    save("scenes", "GamePlay", {"name": "GamePlay", "objects": objects + pause_objects() + [music(DRIVE_MUSIC, 0.3)]})


# ---- connectivity watch and developer tools -------------------------------

def overlay_canvas(name, order, children, active=None):
    """A canvas of its own, drawn above the screens' canvases (higher sort order draws later)."""
    o = obj(name, comps=[{"type": "Canvas", "sortOrder": order},
                         {"type": "CanvasScaler", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5}],
            children=children, active=active)
    o["rect"] = FULL
    return o


def no_internet_template():
    """The no-network panel: a dimmed screen that takes every touch, the sweeping signal icon and a line of text."""
    name = "No Internet Panel"
    icon = ui("Signal Icon", rect([0.5, 0.5], [0, 60], [180, 180]),
              [{"type": "Image", "sprite": "disc", "color": "#7FD3FF", "imageType": "Filled",
                "fillMethod": "Radial360", "fillOrigin": 0},
               {"type": "WifiSignalAnimation", "fillSpeed": 0.03, "wait": 0.5,
                "wifiSprite": name + "/Card/Signal Icon"}])
    card = panel("Card", rect([0.5, 0.5], [0, 0], [900, 480]), "#1B2430", [
        panel("Signal Back", rect([0.5, 0.5], [0, 60], [180, 180]), "#FFFFFF20"),
        icon,
        label("Message", rect([0.5, 0.5], [0, -130], [840, 80]), "No internet connection", 52),
        label("Hint", rect([0.5, 0.5], [0, -195], [840, 50]), "<color=#B0B8C0>Check your connection to go on.</color>",
              32)])
    save("templates", name, {"name": name, "object": overlay_canvas(name, 100, [
        panel("Dimmer", FULL, "#00000099"), card])})


def startup_services():
    """Objects of the start-up scene that keep themselves across scene loads: analytics, the
    connectivity watch, and the log console (its panel shown by F8 in test builds)."""
    console = "Console"
    handler = "Vantrel.ConsoleLogHandler"
    log_box = label("Log", {"anchorMin": [0, 0], "anchorMax": [1, 1], "position": [0, -30], "size": [-40, -100]},
                    "", 22, "#E6E6E6", "UpperLeft")
    buttons = [button(n, rect([0, 1], [110 + 200 * i, -40], [180, 56]), t, [call(console, handler, op, arg)],
                      size=26)
               for i, (n, t, op, arg) in enumerate((("Clear", "Clear", "clearTextArea", None),
                                                    ("Pause", "Pause", "toggleLogStatus", False),
                                                    ("Resume", "Resume", "toggleLogStatus", True),
                                                    ("Traces On", "Traces", "toggleStackTrace", True),
                                                    ("Traces Off", "No traces", "toggleStackTrace", False)))]
    panel_canvas = overlay_canvas("Panel", 110, [
        ui("Back", {"anchorMin": [0, 0.35], "anchorMax": [1, 1], "size": [0, 0]},
           [{"type": "Image", "color": "#101418E0", "raycastTarget": False}], [log_box] + buttons)],
        active=False)
    return [
        obj("Analytics", comps=[{"type": "AnalyticsEventsHandler", "isToShowLogs": False}]),
        obj("Internet Check", comps=[{"type": "InternetCheck", "isToCheckInternetConnection": True,
                                      "noInternetDialog": "No Internet Panel"}]),
        obj(console, comps=[{"type": handler, "textBox": console + "/Panel/Back/Log", "printStackTrace": False,
                             "printLog": True, "visibleLines": 24},
                            {"type": "Vantrel.Utilities.DevToolKey", "key": "f8", "tool": console + "/Panel"}],
            children=[panel_canvas]),
    ]


def screenshot_camera():
    """The screenshot camera, inactive; F9 switches it on in test builds, and it then draws instead of
    the driving camera (higher depth)."""
    eye = [0, 9, 18]
    return [
        obj("Screenshot Camera", eye, look_at(eye, [0, 0, 0]), active=False,
            comps=[{"type": "Camera", "fieldOfView": 60, "depth": 10},
                   {"type": "Vantrel.Utilities.ScreenShotScript", "ImagePrefix": "Image ", "resolutionX": 2,
                    "VideoRecordingFPS": 12, "AllowMovement": True, "MoveSpeed": 20, "ZoomSpeed": 10}]),
        obj("Screenshot Camera Key", comps=[{"type": "Vantrel.Utilities.DevToolKey", "key": "f9",
                                             "tool": "Screenshot Camera"}]),
    ]


def screen_canvas(children):
    return obj("Canvas", comps=[{"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [1920, 1080],
                                                     "matchWidthOrHeight": 0.5}],
               children=[panel("Background", FULL, "#1E5AA8")] + children + [fade_in()]) | {"rect": FULL}


def screens():
    loading = screen_canvas([label("Title", rect([0.5, 0.5], [0, 80], [1200, 120]), "Loading...", 80),
                             ui("Bar", rect([0.5, 0.5], [0, -60], [800, 40]),
                                [{"type": "Image", "color": "#FFFFFF40"},
                                 {"type": "Slider", "value": 0, "interactable": False, "fillImage": "Canvas/Bar/Fill"},
                                 {"type": "LoadingBar", "slider": "Canvas/Bar"}],
                                [ui("Fill", FULL, [{"type": "Image", "color": "#F2C230", "sprite": "white",
                                                    "imageType": "Filled", "fillMethod": "Horizontal",
                                                    "raycastTarget": False}])])])
    def manager(with_bar=True):
        c = {"type": "Vantrel.LoadingManager", "loadingScreen": "Canvas", "loadingText": "Canvas/Title"}
        if with_bar:
            c["slider"] = "Canvas/Bar"
        return obj("Loading Manager", comps=[c])
    save("scenes", "Loading", {"name": "Loading", "objects": [obj("Camera", comps=[{"type": "Camera"}]),
                                                               loading, manager(), sound_manager()]})
    save("scenes", "StartupLoading", {"name": "StartupLoading", "objects": [
        obj("Camera", comps=[{"type": "Camera"}]), screen_canvas([
            label("Title", rect([0.5, 0.5], [0, 80], [1400, 160]), "<color=yellow>Tractor</color>", 120)]),
        manager(False), sound_manager()] + startup_services()})
    # The main menu is written by make_menu_content.py, the result screen by result_scene().


# ---- pause, result, exit and rating dialogs -------------------------------

INK = "#202020"        # dark text on light cards and yellow buttons
CARD = "#FDFEFE"
YELLOW = "#F2C230"
GREEN = "#1E7A3C"      # with white text: 5.4:1
BACKDROP = "#000000C0"  # dims what lies behind a dialog; its full-screen size also opens a focus layer


def dialog_button(name, pos, text, calls, color=YELLOW, text_color=INK, size=(300, 100)):
    return flat_button(name, rect([0.5, 0.5], pos, list(size)), text, calls, color, text_color, 44)


def with_pause(canvas):
    """The gameplay canvas with a pause button in the HUD and the pause screen over everything else."""
    h = "Pause Handler"
    handler = "Vantrel.GamePlayButtonHandler"
    for child in canvas["children"]:
        if child["name"] == "HUD":
            # The pause screen shows its own banner and native; resuming takes them off again.
            child["children"].append(button("Pause", rect([1, 1], [-320, -60], [180, 80]), "Pause",
                                            [call(h, handler, "PauseBtnClicked")]))
    # Listed first: focus starts on resume, the answer a paused player wants most.
    # The card stands a little left of the middle, clear of the pause preset's native at the right.
    canvas["children"].append(panel("Pause Screen", FULL, BACKDROP, [
        panel("Card", rect([0.5, 0.5], [-120, 0], [760, 720]), CARD, [
            label("Title", rect([0.5, 1], [0, -70], [700, 90]), "Paused", 72, INK),
            dialog_button("Resume", [0, 150], "Resume",
                          [call(h, handler, "ResumeBtnClicked")], GREEN, "#FFFFFF",
                          (420, 110)),
            dialog_button("Restart", [0, 25], "Restart", [call(h, handler, "RestartBtnClicked")], size=(420, 110)),
            # The options open over the pause screen and close back to it.
            dialog_button("Options", [0, -100], "Options", [call("Options", "Vantrel.OptionsOpener", "Open")],
                          size=(420, 110)),
            dialog_button("Home", [0, -225], "Home", [call(h, handler, "BackToHomeBtnClicked")], size=(420, 110))])],
        active=False))
    return canvas


OPTIONS = "Options Panel"  # the options template (written by make_menu_content.py)


def pause_objects():
    # The options panel is made from its template when the pause screen's Options button first opens it.
    return [obj("Options", comps=[{"type": "Vantrel.OptionsOpener", "panelTemplate": OPTIONS}]),
            obj("Pause Handler", comps=[
        {"type": "Vantrel.GamePlayButtonHandler", "pauseScreen": "Canvas/Pause Screen"},
        {"type": "Vantrel.GameBackHandler", "exitDialogTemplate": "Exit Dialog"}])]


def dialog_canvas(name, handler, card_children, sort_order):
    return obj(name, comps=[{"type": "Canvas", "sortOrder": sort_order},
                            {"type": "CanvasScaler", "referenceResolution": [1920, 1080], "matchWidthOrHeight": 0.5},
                            handler],
               children=[panel("Backdrop", FULL, BACKDROP),
                         panel("Card", rect([0.5, 0.5], [0, 0], [1000, 460]), CARD, card_children)]) | {"rect": FULL}


def dialog_templates():
    d = "Exit Dialog"
    h = "Vantrel.ExitDialogButtonHandler"
    # "No" is listed first so that a stray Enter keeps the player in the game.
    save("templates", d, {"name": d, "object": dialog_canvas(d, {"type": h, "mainText": d + "/Card/Main Text"}, [
        label("Main Text", rect([0.5, 1], [0, -120], [900, 160]), "Are You Sure You Want To Move To Main Menu?", 52,
              INK),
        dialog_button("No", [200, -110], "No", [call(d, h, "ExitNoPressed")], GREEN, "#FFFFFF"),
        dialog_button("Yes", [-200, -110], "Yes", [call(d, h, "ExitYesPressed")])], 20)})
    r = "Rate Us Dialog"
    rh = "Vantrel.RateDialogButtonHandler"
    save("templates", r, {"name": r, "object": dialog_canvas(r, {"type": rh}, [
        label("Title", rect([0.5, 1], [0, -80], [900, 90]), "Enjoying the ride?", 64, INK),
        label("Text", rect([0.5, 1], [0, -175], [900, 80]), "Rate the game and tell us what you think.", 40, INK),
        dialog_button("Rate", [200, -110], "Rate", [call(r, rh, "rateUsButtonClicked")], GREEN, "#FFFFFF"),
        dialog_button("Not Now", [-200, -110], "Not now", [call(r, rh, "notNowButtonClicked")])], 15)})


# The result panels and their heading stand left of the middle, clear of the screen's native at the
# right (600 units wide).
RESULT_X = -300


def result_scene():
    s = "Result"
    h = "Vantrel.GameCompleteButtonHandler"
    complete = panel("Complete Panel", rect([0.5, 0.5], [RESULT_X, -40], [1100, 560]), CARD, [
        label("Title", rect([0.5, 1], [0, -82], [1000, 110]), "Level Complete!", 88, "#1B5E20"),
        label("Stars", rect([0.5, 1], [0, -168], [1000, 60]), "", 56, "#7A5500"),
        label("Coins", rect([0.5, 1], [0, -225], [1000, 60]), "+1000 coins", 52, INK),
        # Next is listed first: the focus starts there after a win.
        dialog_button("Next", [340, -150], "Next", [call(s, h, "NextLevelBtnClicked")], GREEN, "#FFFFFF"),
        dialog_button("Restart", [0, -150], "Restart", [call(s, h, "RestartBtnClicked")]),
        dialog_button("Home", [-340, -150], "Home", [call(s, h, "BackToHomeBtnClicked")]),
        # A rewarded ad doubles the level's coins, once; the button stays off until an ad is ready.
        dialog_button("Double Coins", [0, -25], "Watch an ad: double coins", [call(s, h, "DoubleCoinsBtnClicked")],
                      size=(620, 90))], active=False)
    failed = panel("Failed Panel", rect([0.5, 0.5], [RESULT_X, -40], [1100, 560]), CARD, [
        label("Title", rect([0.5, 1], [0, -90], [1000, 110]), "Level Failed", 88, "#B71C1C"),
        label("Hint", rect([0.5, 1], [0, -220], [1000, 90]), "Time ran out. Try again!", 52, INK),
        dialog_button("Restart", [170, -150], "Restart", [call(s, h, "RestartBtnClicked")], GREEN, "#FFFFFF"),
        dialog_button("Home", [-170, -150], "Home", [call(s, h, "BackToHomeBtnClicked")])], active=False)
    canvas = screen_canvas([label("Level Number", rect([0.5, 1], [RESULT_X, -90], [1000, 110]), "Level 1", 80),
                            complete, failed])
    save("scenes", "GameComplete", {"name": "GameComplete", "objects": [
        obj("Camera", comps=[{"type": "Camera"}]), canvas,
        obj(s, comps=[{"type": h, "levelCompleteScreen": "Canvas/Complete Panel",
                       "levelFailedScreen": "Canvas/Failed Panel", "levelNumberText": "Canvas/Level Number",
                       "coinsWonText": "Canvas/Complete Panel/Coins", "starsText": "Canvas/Complete Panel/Stars",
                       "coinsReward": 1000, "doubleCoinsButton": "Canvas/Complete Panel/Double Coins",
                       "failedHintText": "Canvas/Failed Panel/Hint"},
                      {"type": "Vantrel.RateUsDialog", "rateUsDialogTemplate": "Rate Us Dialog"},
                      {"type": "Vantrel.GameBackHandler", "exitDialogTemplate": "Exit Dialog"},
                      {"type": "Vantrel.SoundManager"}]), music(MENU_MUSIC)]})


# Ad placements of the kept controller: position p answers to placement number p + 1.
AD_BANNERS = [{"ad_Index": "One", "canBeShown": True, "banner_Type": "Banner", "banner_Alignment": "Bottom_Center"},
              {"ad_Index": "Two", "canBeShown": True, "banner_Type": "Banner", "banner_Alignment": "Top_Center"},
              {"ad_Index": "Three", "canBeShown": False, "banner_Type": "SmartBanner",
               "banner_Alignment": "Bottom_Center"}]
AD_NATIVES = [{"Ad_Index": "One", "canBeShown": True, "native_Alignment": "Center_Right"},
              {"Ad_Index": "Two", "canBeShown": False, "native_Alignment": "Center_Left"}]


def ad_preset(preset, banners=(), natives=(), interstitial=False, instant=False):
    return {"ads_Preset": preset, "isToShowInterstitial": interstitial, "isToShowInstantly": instant,
            "isToShowBanner": bool(banners), "bannerToShowInStart": list(banners),
            "isToShowNative": bool(natives), "nativeToShowInStart": list(natives)}


def ads_handler(presets, paced=False):
    c = {"type": "AdsHandler", "defaultPreset": "Default", "adsPresetsHandler": presets}
    if paced:
        # The first visit of a screen is left alone; after that every second paced call shows.
        c |= {"isToBlockFirstTime": True, "blockIntervalWise": True, "interval": 1}
    return obj("Ads Handler", comps=[c])


# Each screen's ads: a banner on the menus, nothing while driving (a banner and a native on the pause
# screen), natives on the result screen, interstitials paced at the loading moments.
SCENE_ADS = {
    "StartupLoading": lambda: [
        obj("Ads Controller", comps=[{"type": "AdsController", "isHaveAppOpen": True, "isAutoPause": True,
                                      "multipleBanners": AD_BANNERS, "multipleNatives": AD_NATIVES}]),
        ads_handler([ad_preset("Default")], paced=True)],
    "Loading": lambda: [ads_handler([ad_preset("Default")], paced=True)],
    "MainMenu": lambda: [ads_handler([ad_preset("Default", banners=["One"])])],
    "LevelSelection": lambda: [ads_handler([ad_preset("Default", banners=["One"])])],
    "Garage": lambda: [ads_handler([ad_preset("Default", banners=["Two"])])],
    "GamePlay": lambda: [ads_handler([ad_preset("Default"),
                                      ad_preset("Preset_1", banners=["Two"], natives=["One"])])],
    "GameComplete": lambda: [ads_handler([ad_preset("Default", banners=["One"], natives=["One"])])],
}


def scene_ads(name):
    """The ad objects of the named screen (none for a screen without ads)."""
    make = SCENE_ADS.get(name)
    return make() if make else []


def place_ads():
    """Adds the ad objects to every screen written so far (and replaces earlier ones)."""
    for name, make in SCENE_ADS.items():
        path = os.path.join(ROOT, "scenes", name + ".json")
        if not os.path.exists(path):
            continue
        with open(path) as f:
            scene = json.load(f)
        scene["objects"] = [o for o in scene["objects"] if o["name"] not in ("Ads Controller", "Ads Handler")]
        scene["objects"] += make()
        save("scenes", name, scene)


if __name__ == "__main__":
    # --ads-only: add the ad objects to the scenes as they stand, rewriting nothing else.
    if "--ads-only" not in sys.argv:
        write_templates()
        no_internet_template()
        gameplay_scene()
        screens()
        dialog_templates()
        result_scene()
    place_ads()
