#!/usr/bin/env python3
"""Writes the gameplay scene, the screens around it and the models they use into content/.

The scenes are plain JSON that a designer may edit by hand afterwards; this
script is how the first version was laid out, and re-running it overwrites
the files it writes. Run it from anywhere: python3 tools/make_gameplay_content.py
(with --ads-only it only places the ad objects in the screens that exist).
"""
import json
import math
import os
import random
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
DARK = "#262626"


def save(folder, name, data):
    with open(os.path.join(ROOT, folder, name + ".json"), "w") as f:
        json.dump(data, f, indent=1)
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


TRACTORS = [  # name, body, accent, handling
    ("Tractor_Red", "#C62828", "#F2C230", {"topSpeedKmh": 35, "engineForce": 7500}),
    ("Tractor_Green", "#2E7D32", "#F2C230", {"topSpeedKmh": 32, "engineForce": 9000, "maxSteerAngleDeg": 32}),
    ("Tractor_Blue", "#1E5AA8", "#E0E0E0", {"topSpeedKmh": 38, "engineForce": 7000, "maxSteerAngleDeg": 38}),
    ("Tractor_Orange", "#E8741E", "#303030", {"topSpeedKmh": 40, "engineForce": 8500, "fourWheelDrive": True}),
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


def write_templates():
    for name, body, accent, _ in TRACTORS:
        save("templates", name, {"name": name, "object": obj(name, children=tractor_model(body, accent))})
    for name, color in CARS:
        save("templates", name, {"name": name, "object": obj(name, children=car_model(color))})
    save("templates", "Car", {"name": "Car", "object": obj("Car", children=car_model("#D9D9D9"))})
    save("templates", "Sign_Board", {"name": "Sign_Board", "object": obj("Sign_Board", children=sign_model())})
    save("templates", "Tree", {"name": "Tree", "object": obj("Tree", tag="Scenery", children=tree("#2F6B2F", "#3C8A3A"))})
    save("templates", "Tree_Autumn",
         {"name": "Tree_Autumn", "object": obj("Tree_Autumn", tag="Scenery", children=tree("#C0641E", "#D9912B"))})
    save("templates", "Tree_Winter",
         {"name": "Tree_Winter", "object": obj("Tree_Winter", tag="Scenery", children=tree("#24503A", "#F2F5F7"))})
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


def panel(name, r, color, children=None, active=None):
    return ui(name, r, [{"type": "Image", "color": color}], children, active)


def button(name, r, text, calls, color="#F2C230", text_color="#202020", size=36):
    return ui(name, r, [{"type": "Image", "color": color}, {"type": "Button", "onClick": calls}],
              [label("Label", {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, text, size, text_color)])


FULL = {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}


def hud():
    gc = "Game Controller"
    icons = [label(n, FULL, t, 26, "#202020", active=a) for n, t, a in
             (("Steer Icon", "Buttons", True), ("Tilt Icon", "Wheel", False), ("Arrow Icon", "Tilt", False))]
    hud_children = [
        panel("Timer Back", rect([0.5, 1], [0, -60], [260, 90]), "#00000080", [
            label("Timer Text", FULL, "00:00", 56)]),
        label("Hurry", rect([0.5, 1], [0, -150], [500, 60]), "<color=red>Hurry up!</color>", 44, active=False),
        label("Checkpoint Counter", rect([0, 1], [190, -60], [320, 70]), "0 / 5", 44, tag="CheckpointCounter",
              active=False),
        ui("Parking Indicator", rect([0.5, 1], [0, -220], [520, 34]),
           [], active=False),
        button("Reset", rect([1, 1], [-120, -60], [180, 80]), "Reset", [call(gc, "GameController", "resetCar")]),
        ui("Control Switch", rect([1, 1], [-120, -160], [180, 80]),
           [{"type": "Image", "color": "#F2C230"},
            {"type": "Button", "onClick": [call("Controls", "CarControls", "changeControls")]}], icons),
    ]
    # The parking indicator is a filled image; its component list is written out here in full.
    hud_children[3]["components"] = [{"type": "Image", "color": "#2ECC71", "sprite": "white",
                                       "imageType": "Filled", "fillMethod": "Horizontal"}]
    driving = [
        ui("Pedals", rect([1, 0], [-200, 170], [320, 260]), None, [
            button("Gas", rect([1, 0.5], [-80, 0], [150, 240]), "Gas", [], "#27AE60", "#FFFFFF"),
            button("Brake", rect([0, 0.5], [80, 0], [150, 160]), "Brake", [], "#C0392B", "#FFFFFF")]),
        ui("Steer Buttons", rect([0, 0], [230, 150], [400, 180]), None, [
            button("Left", rect([0, 0.5], [90, 0], [170, 170]), "<", [], "#FFFFFFB0", "#202020", 60),
            button("Right", rect([1, 0.5], [-90, 0], [170, 170]), ">", [], "#FFFFFFB0", "#202020", 60)]),
        ui("Steering Wheel", rect([0, 0], [230, 200], [300, 300]),
           [{"type": "Image", "color": "#FFFFFFA0"}, {"type": "SteeringWheelControl"}], active=False),
    ]
    dialogs = [
        panel("Objective Screen", FULL, "#000000A0", [
            panel("Card", rect([0.5, 0.5], [0, 0], [900, 420]), "#FDFEFE", [
                label("Title", rect([0.5, 1], [0, -60], [800, 80]), "<color=#1E5AA8>Objective</color>", 56, "#202020"),
                label("Objective Text", rect([0.5, 0.5], [0, 10], [800, 160]), "Drive well!", 40, "#202020"),
                button("OK", rect([0.5, 0], [0, 70], [260, 90]), "OK",
                       [call(gc, "GameController", "objectiveOkClickListener")])])], active=False),
        panel("Complete Dialog", FULL, "#00000090", [
            label("Text", rect([0.5, 0.5], [0, 0], [1000, 200]), "<color=green>Level Complete!</color>\n+1000 coins",
                  72)], active=False),
        panel("Failed Dialog", FULL, "#00000090", [
            label("Text", rect([0.5, 0.5], [0, 0], [1000, 200]), "<color=red>Time's up!</color>", 72)], active=False),
    ]
    return obj("Canvas", comps=[{"type": "Canvas", "sortOrder": 0},
                                {"type": "CanvasScaler", "referenceResolution": [1920, 1080],
                                 "matchWidthOrHeight": 0.5}],
               children=[ui("HUD", FULL, None, hud_children),
                         ui("Driving Controls", FULL, [{"type": "MobileControls",
                                                         "pedals": "Canvas/Driving Controls/Pedals",
                                                         "steerButtons": "Canvas/Driving Controls/Steer Buttons",
                                                         "steeringWheel": "Canvas/Driving Controls/Steering Wheel"}],
                            driving)] + dialogs) | {"rect": FULL}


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
                         scale=[1, round(random.uniform(0.8, 1.4), 2), 1], template=tree_template))
    fences = [obj("Fence %d" % i, [-40 + 3.1 * i, 0, 22], template="Fence") for i in range(26)]
    return obj("Env_" + kind, active=False, children=[
        mesh("Ground", "plane", [0, 0.01, 0], [600, 1, 600], ground),
        mesh("Track", "plane", [0, 0.02, -40], [14, 1, 120], "#9C8462"),
        obj("Barn", [-34, 0, -62], [0, 40, 0], template="Barn"),
        obj("Hay Bales", [-24, 0, -42], comps=[{"type": "ObjectDefiner", "object_Type": "Car_2"}],
            template="Hay_Bales"),
        obj("Woods", children=trees), obj("Fence Line", children=fences)])


def parking_zone(name, pos, size, events, image="Canvas/HUD/Parking Indicator"):
    return obj(name, pos, comps=[
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 1.5, 0], "size": [size[0], 3, size[1]]},
        {"type": "ParkingHandler", "comparingTag": "Player", "parkingImage": image, "ParkingCompleteEvent": events}],
        children=[mesh("Mark", "plane", [0, 0.04, 0], [size[0], 1, size[1]], "#F4D03F", emission=[0.25, 0.2, 0.0])] +
                 [mesh("Cone %d" % i, "cone", [sx * size[0] / 2, 0.4, sz * size[1] / 2], [0.5, 0.8, 0.5], "#E67E22")
                  for i, (sx, sz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1)))])


def levels():
    gc = "Game Controller"
    win = [call("Timer", "Timer", "StopTimer"), call(gc, "GameController", "LevelCompleted")]
    level1 = obj("Level 1", active=False, children=[
        obj("Start", [0, 0, 0], [0, 0, 0]),
        parking_zone("Parking Zone", [0, 0, -45], [5, 7], win)])
    path = [(0, -20), (8, -45), (-6, -70), (-22, -55), (-20, -25)]
    checkpoints = []
    for i, (x, z) in enumerate(path):
        heading = 0 if i == 0 else math.degrees(math.atan2(-(x - path[i - 1][0]), -(z - path[i - 1][1])))
        checkpoints.append(obj("Checkpoint %d" % (i + 1), [x, 0, z], [0, round(heading, 1), 0], comps=[
            {"type": "BoxCollider", "isTrigger": True, "center": [0, 2, 0], "size": [7, 4, 2.5]},
            {"type": "CollisionAndTriggerHandler", "isTriggerToBeCalled": True,
             "triggerCallBack": [call("Levels/Level 2/Checkpoints", "Vantrel.Utilities.CheckPointCollectorManager",
                                      "CheckpointCovered")]}],
            children=[obj("Arch", template="Checkpoint_Arch")]))
    level2 = obj("Level 2", active=False, children=[
        obj("Start", [0, 0, 0], [0, 0, 0]),
        obj("Checkpoints", comps=[{"type": "Vantrel.Utilities.CheckPointCollectorManager",
                                   "checkPointCountTextTag": "CheckpointCounter",
                                   "lastCheckPointCompletionEvent": win}], children=checkpoints)])
    models = []
    for i, (name, _, _, _) in enumerate(TRACTORS):
        models.append(obj("Model Tractor %d" % (i + 1), [-18, 0, -36], [0, 60, 0], active=False,
                          comps=[{"type": "VehiclesDefiner", "vehicle_Type": "Tractor_%d" % (i + 1)}],
                          children=[obj("Chain", [0, 0.9, 2.9], active=False,
                                        comps=[{"type": "ObjectDefiner", "object_Type": "Chain"}],
                                        children=[mesh("Links", "box", [0, 0, 0], [0.12, 0.12, 2.4], "#555555")]),
                                    obj("Model", template=name)]))
    cams = [obj("Intro Start", active=False),
            obj("Intro Camera 1", [-8, 7, -20], look_at([-8, 7, -20], [-18, 1.5, -36]), active=False,
                comps=[{"type": "Camera", "fieldOfView": 50, "depth": 5}]),
            obj("Intro Camera 2", [-30, 4, -48], look_at([-30, 4, -48], [-18, 1.5, -36]), active=False,
                comps=[{"type": "Camera", "fieldOfView": 45, "depth": 5}]),
            obj("Intro End", active=False)]
    L3 = "Levels/Level 3"
    level3 = obj("Level 3", active=False, children=[
        obj("Start", [0, 0, 0], [0, 0, 0]),
        obj("Models", children=models),
        obj("Cutscene", comps=[
            {"type": "MultipleVehiclesHandler"},
            {"type": "LevelAnimationController", "vehicleCamera": "Vehicle Camera",
             "camerasManagement": [{"cameraObj": L3 + "/Intro Cameras/" + c["name"], "timeToActive": t}
                                   for c, t in zip(cams, (0.0, 2.0, 4.0, 6.0))]},
            {"type": "TimedObjectHandler", "objectsWithTime": [
                {"time": 0.2, "timedEvent": [call(L3 + "/Cutscene", "LevelAnimationController", "startAnimation")]},
                {"time": 1.5, "timedEvent": [call(L3 + "/Cutscene", "MultipleVehiclesHandler", "turnOnChain")]},
                {"time": 4.5, "timedEvent": [call(L3 + "/Cutscene", "MultipleVehiclesHandler", "turnOffTractor"),
                                             call("UI Toggle", "UIToggleHandler", "enableUI")]}]}]),
        obj("Intro Cameras", children=cams),
        parking_zone("Drop Zone", [-30, 0, -58], [8, 10], win)])
    free = obj("Free Mode", active=False, children=[
        obj("Start", [0, 0, 5], [0, 0, 0]),
        obj("Ramp", [12, 0.6, -30], [-8, 0, 0], comps=[
            {"type": "MeshRenderer", "mesh": "box", "color": "#A0A0A0"},
            {"type": "BoxCollider", "size": [1, 1, 1]}], scale=[6, 1.2, 10])])
    return obj("Levels", children=[level1, level2, level3, free])


def day_night(sky_day):
    return [{"Day_Night_Mode": "Day_Mode", "skybox": sky_day, "directionalLightColor": "#FFF1DC",
             "ambientLight": "#8A96A8"},
            {"Day_Night_Mode": "Night_Mode", "skybox": "Sky Night", "directionalLightColor": "#5A6E9C",
             "ambientLight": "#1E2638"}]


def gameplay_scene():
    gc = "Game Controller"
    lv = [("Park the tractor in the yellow zone until the gauge is full.", 90, "Levels/Level 1", False, "Chain"),
          ("Drive through all five checkpoints.", 150, "Levels/Level 2", False, "Chain"),
          ("Tow the red car to the yellow zone by the barn.", 150, "Levels/Level 3", True, "Car_2")]
    level_info = []
    for i, (text, time, parent, model, towed) in enumerate(lv):
        info = {"vehiclePosition": parent + "/Start", "levelTime": time, "parentLevelObject": parent,
                "isModelTractors": model, "object_Type": towed,
                "objectiveInfo": {"objectiveText": text, "objectiveOkEvent": []},
                "objectsToEnable": ["Canvas/HUD/Checkpoint Counter"] if i == 1 else [],
                "objectsToDisable": []}
        level_info.append(info)
    objects = [
        obj("Render Settings", comps=[{"type": "RenderSettings", "skybox": "Sky Day", "ambientLight": "#8A96A8",
                                       "fogColor": "#C9DCEB", "fogStart": 70, "fogEnd": 300}]),
        obj("Sun", rot=[-50, -35, 0], comps=[{"type": "DirectionalLight", "color": "#FFF1DC", "intensity": 1.1}]),
        obj("Physics Ground", scale=[600, 1, 600], comps=[{"type": "BoxCollider", "center": [0, -0.5, 0],
                                                           "size": [1, 1, 1]}]),
        obj("Environments", children=[scenery("Autumn", "#9A8A3C", "Tree_Autumn", 1),
                                      scenery("Summer", "#6FA04A", "Tree", 2),
                                      scenery("Winter", "#E8EEF2", "Tree_Winter", 3)]),
        obj("Tractors", children=[player_tractor(i, n, h) for i, (n, _, _, h) in enumerate(TRACTORS)]),
        obj("Vehicle Camera", [0, 6, 12], comps=[{"type": "Camera", "fieldOfView": 60, "depth": 0},
                                                  {"type": "VehicleCamera", "distance": 9, "height": 4, "damping": 6}]),
        levels(),
        with_pause(hud()),
        obj("Timer", comps=[{"type": "Timer", "MaxTime": 90, "Interval": 1, "TimerText": "Canvas/HUD/Timer Back/Timer Text",
                             "HurryText": "Canvas/HUD/Hurry"}]),
        obj("Controls", comps=[{"type": "CarControls", "steerIcon": "Canvas/HUD/Control Switch/Steer Icon",
                                "tiltIcon": "Canvas/HUD/Control Switch/Tilt Icon",
                                "arrowIcon": "Canvas/HUD/Control Switch/Arrow Icon"}]),
        obj("UI Toggle", comps=[{"type": "UIToggleHandler",
                                 "objectsToDisable": ["Canvas/HUD", "Canvas/Driving Controls"]}]),
        obj("Analytics", comps=[{"type": "AnalyticsEventsHandler", "isToShowLogs": False}]),
        obj(gc, comps=[{
            "type": "GameController",
            "levelInfo": level_info,
            "freeMode": {"vehiclePosition": "Levels/Free Mode/Start", "parentLevelObject": "Levels/Free Mode",
                         "objectsToEnable": [], "objectsToDisable": ["Canvas/HUD/Timer Back"]},
            "vehicleArray": [{"vehicle_Type": "Tractor_%d" % (i + 1), "vehicle": "Tractors/Tractor_%d" % (i + 1)}
                             for i in range(4)],
            "gameCompleteDialog": "Canvas/Complete Dialog", "gameFailedDialog": "Canvas/Failed Dialog",
            "showObjectiveScreen": True, "objectiveText": "Canvas/Objective Screen/Card/Objective Text",
            "objectiveScreen": "Canvas/Objective Screen", "vehicleCamera": "Vehicle Camera",
            "coinsReward": 1000, "directionalLight": "Sun",
            "environmentSelections": [
                {"season": "Autumn", "environment": "Environments/Env_Autumn", "dayNightSettings": day_night("Sky Autumn")},
                {"season": "Summer", "environment": "Environments/Env_Summer", "dayNightSettings": day_night("Sky Day")},
                {"season": "Winter", "environment": "Environments/Env_Winter", "dayNightSettings": day_night("Sky Winter")}]}]),
    ] + screenshot_camera()
    save("scenes", "GamePlay", {"name": "GamePlay", "objects": objects + pause_objects()})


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


def sound_manager():
    """The screen's button clicks and event sounds: one per scene."""
    return obj("Sound Manager", comps=[{"type": "Vantrel.SoundManager"}])


def screen_canvas(children):
    return obj("Canvas", comps=[{"type": "Canvas"}, {"type": "CanvasScaler", "referenceResolution": [1920, 1080],
                                                     "matchWidthOrHeight": 0.5}],
               children=[panel("Background", FULL, "#1E5AA8")] + children) | {"rect": FULL}


def screens():
    loading = screen_canvas([label("Title", rect([0.5, 0.5], [0, 80], [1200, 120]), "Loading...", 80),
                             ui("Bar", rect([0.5, 0.5], [0, -60], [800, 40]),
                                [{"type": "Image", "color": "#FFFFFF40"}, {"type": "Slider", "value": 0.5}])])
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
    return button(name, rect([0.5, 0.5], pos, list(size)), text, calls, color, text_color, 44)


def with_pause(canvas):
    """The gameplay canvas with a pause button in the HUD and the pause screen over everything else."""
    h = "Pause Handler"
    handler = "Vantrel.GamePlayButtonHandler"
    for child in canvas["children"]:
        if child["name"] == "HUD":
            # The pause screen shows its own banner and native; resuming takes them off again.
            child["children"].append(button("Pause", rect([1, 1], [-320, -60], [180, 80]), "Pause",
                                            [call(h, handler, "PauseBtnClicked"),
                                             call("Ads Handler", "AdsHandler", "CallAds", 1)]))
    # Listed first: focus starts on resume, the answer a paused player wants most.
    # The card stands a little left of the middle, clear of the pause preset's native at the right.
    canvas["children"].append(panel("Pause Screen", FULL, BACKDROP, [
        panel("Card", rect([0.5, 0.5], [-120, 0], [760, 600]), CARD, [
            label("Title", rect([0.5, 1], [0, -70], [700, 90]), "Paused", 72, INK),
            dialog_button("Resume", [0, 80], "Resume",
                          [call(h, handler, "ResumeBtnClicked"),
                           call("Ads Handler", "AdsHandler", "SetBannerNativesPreset", 0)], GREEN, "#FFFFFF",
                          (420, 110)),
            dialog_button("Restart", [0, -55], "Restart", [call(h, handler, "RestartBtnClicked")], size=(420, 110)),
            dialog_button("Home", [0, -190], "Home", [call(h, handler, "BackToHomeBtnClicked")], size=(420, 110))])],
        active=False))
    return canvas


def pause_objects():
    return [obj("Pause Handler", comps=[
        {"type": "Vantrel.GamePlayButtonHandler", "pauseScreen": "Canvas/Pause Screen"},
        {"type": "Vantrel.GameBackHandler", "exitDialogTemplate": "Exit Dialog"},
        {"type": "Vantrel.SoundManager"}])]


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
        label("Title", rect([0.5, 1], [0, -90], [1000, 110]), "Level Complete!", 88, "#1B5E20"),
        label("Coins", rect([0.5, 1], [0, -220], [1000, 90]), "+1000 coins", 60, INK),
        # Next is listed first: the focus starts there after a win.
        dialog_button("Next", [340, -150], "Next", [call(s, h, "NextLevelBtnClicked")], GREEN, "#FFFFFF"),
        dialog_button("Restart", [0, -150], "Restart", [call(s, h, "RestartBtnClicked")]),
        dialog_button("Home", [-340, -150], "Home", [call(s, h, "BackToHomeBtnClicked")])], active=False)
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
                       "coinsWonText": "Canvas/Complete Panel/Coins", "coinsReward": 1000},
                      {"type": "Vantrel.RateUsDialog", "rateUsDialogTemplate": "Rate Us Dialog"},
                      {"type": "Vantrel.GameBackHandler", "exitDialogTemplate": "Exit Dialog"},
                      {"type": "Vantrel.SoundManager"}])]})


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
