#!/usr/bin/env python3
"""Writes the space worlds' VR scenes (Mars rover, moon walk, parachute jump, rocket launch, star gazing,
starburst, planet viewer) and their portal pages in the AR test scene.

    tools/make_space_worlds.py [CONTENT_DIR]

The scenes share one VR rig (fade, stereo helper, head with the mono camera and the stereo rig, reticle, VR
back button, headset warning), built here once. Running it again rewrites the scenes and replaces the portal
pages it wrote before; the rest of the AR test scene is left as it is.
"""
import json
import vr_environment as env  # noqa: E402  (the shared scene-data helpers)
import math
import os
import sys

CONTENT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content")
AR_SCENE = "ARTest"
GROUND_LAYER = 8  # the rover's ground probe looks only for this layer
PAGE_PREFIX = "spacePortal"


comp = env.comp


ref = env.ref


def call(obj_id, component, method, arg=None):
    e = {"object": obj_id, "component": component, "method": method}
    if arg is not None:
        e["arg"] = arg
    return e


def obj(obj_id, name, components=(), children=(), **keys):
    o = {"id": obj_id, "name": name}
    o.update(keys)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def mesh(primitive, material=None):
    renderer = comp("MeshRenderer", materials=[{"asset": "materials/" + material}]) if material else comp("MeshRenderer")
    return [comp("MeshFilter", mesh={"asset": "primitives/" + primitive}), renderer]


def rect(anchor_min, anchor_max, size=None):
    fields = {"anchorMin": anchor_min, "anchorMax": anchor_max}
    if size:
        fields["sizeDelta"] = size
    return comp("RectTransform", **fields)


# ---- the VR rig every world shares ----

SPACE_BLACK = [0.01, 0.01, 0.03, 1]
DAY_SKY = [0.55, 0.75, 0.95, 1]
WHITE = [1, 1, 1, 1]


def camera(sky, far=300):
    return comp("Camera", clearFlags="SolidColor", backgroundColor=sky, nearClipPlane=0.05, farClipPlane=far)


def head(position=None, sky=SPACE_BLACK):
    keys = {"tag": "HeadUser"}
    if position:
        keys["position"] = position
    mono_extra = []
    return obj("head", "Head", [
        comp("GyroController"), comp("CameraIsGood"),
        comp("GazeRaycast", cameraTransform=ref("head"), reticle=ref("reticle"), dist=30)], [
        obj("monoCamera", "MonoCamera", [camera(sky), comp("OrientCamera")] + mono_extra, [
            obj("blackMask", "BlackMask", mesh("Quad") + [comp("BlackMaskBehaviour")])], tag="MainCamera"),
        obj("stereoCamera", "StereoCamera", [
            comp("JoogleCardboardRig", leftEyeCamera=ref("leftEye", "Camera"), rightEyeCamera=ref("rightEye", "Camera"))], [
            obj("leftEye", "LeftEye", [camera(sky)], tag="MainCamera", position=[-0.032, 0, 0]),
            obj("rightEye", "RightEye", [camera(sky)], position=[0.032, 0, 0])])], **keys)


WHITE = [1, 1, 1, 1]


def warning_texts(obj_id, text):
    """The headset warning's message once per eye view, centred in its half and wrapping within it."""
    def one(suffix, name, left, right):
        return obj(obj_id + suffix, name, [rect([left, 0.55], [right, 0.9], [0, 0]),
                                           comp("Text", text=text, fontSize=40, alignment="MiddleCenter", color=WHITE)])
    return [one("", "Message", 0.02, 0.48), one("2", "Message2", 0.52, 0.98)]


def rig():
    """The rig's objects but the head, which a world places (on the rover, on the ground)."""
    return [
        obj("fade", "ScreenFade", [comp("ScreenFade", fade=ref("overlay", "RectTransform"), fadeInOnStart=True)], [
            obj("overlay", "Overlay", [rect([0, 0], [1, 1]), comp("Image", color=[0, 0, 0, 1])])]),
        obj("stereoHelper", "StereoVRHelper", [comp(
            "StereoVRHelper", monoCamera=ref("monoCamera"), stereoCamera=ref("stereoCamera"), vrWarning=ref("vrWarning"),
            countDown1=ref("count1", "Text"), countDown2=ref("count2", "Text"))]),
        obj("reticle", "Reticle", [comp(
            "GazeReticle", reticle=ref("reticleVisual"), selectionIndicator=ref("fill", "Image"), timeToComplete=1.0,
            isOn=False)], [
            obj("reticleVisual", "ReticleVisual", children=[
                obj("fill", "Fill", [rect([0.5, 0.5], [0.5, 0.5], [32, 32]),
                                     comp("Image", type="Filled", fillAmount=0.0)])])]),
        obj("backButton", "VrBackButton", [comp(
            "VrBackButton", centerOffset=30, distFromCam=2, smoothing=4, followPosition=True)], [
            obj("backButtonVisual", "Button", [
                comp("ReticleInteraction"), comp("BoxCollider", size=[0.4, 0.4, 0.05])], active=False)]),
        obj("vrWarning", "VRWarning", [comp("Canvas"), rect([0, 0], [1, 1])], [
            *warning_texts("warningText", "Take the phone out of the headset"),
            obj("count1", "Count1", [rect([0.25, 0.2], [0.25, 0.2], [120, 120]), comp("Text", text="", fontSize=96, color=WHITE)]),
            obj("count2", "Count2", [rect([0.75, 0.2], [0.75, 0.2], [120, 120]), comp("Text", text="", fontSize=96, color=WHITE)])],
            active=False),
    ]


def log_component(message=None):
    return comp("LogMessage", message=message) if message else comp("LogMessage")


# ---- terrain ----

def heights(resolution, seed, amplitude):
    """A gentle, repeatable rolling ground (values 0..1)."""
    out = []
    for z in range(resolution):
        for x in range(resolution):
            u, v = x / (resolution - 1), z / (resolution - 1)
            h = 0.5 + 0.25 * math.sin(2.1 * u * math.pi + seed) * math.cos(1.7 * v * math.pi + 0.5 * seed)
            h += 0.1 * math.sin(5.3 * (u + v) + seed)
            out.append(round(min(1.0, max(0.0, h)) * amplitude, 4))
    return out


def terrain(obj_id, name, position, size, material, seed, neighbours=None, amplitude=1.0):
    components = [
        comp("Terrain", size=size, heightmapResolution=17, heights=heights(17, seed, amplitude)),
        comp("MeshFilter"), comp("MeshRenderer", materials=[{"asset": "materials/" + material}]),
        comp("MeshCollider")]
    if neighbours:
        components.append(comp("TerrainStitcher", **{k: ref(v, "Terrain") for k, v in neighbours.items()}))
    return obj(obj_id, name, components, position=position, layer=GROUND_LAYER)


# ---- the worlds ----

def mars():
    wheel_spots = {"FrontLeft": [-0.9, 0, 1.1], "FrontRight": [0.9, 0, 1.1], "RearLeft": [-0.9, 0, -1.1],
                   "RearRight": [0.9, 0, -1.1]}
    wheels = []
    for name, spot in wheel_spots.items():
        key = name[0].lower() + name[1:]
        # Two dark spokes across each wheel's faces show it turning.
        spokes = [obj(key + "Spoke" + n, "Spoke", mesh("Cube", "MarsRoverTyre"), rotation=[angle, 0, 0],
                      scale=[1.04, 0.14, 0.78]) for n, angle in (("A", 0), ("B", 90))]
        wheels.append(obj(key + "Pivot", name + "Pivot", position=spot, children=[
            obj(key + "Mesh", name + "Wheel", mesh("Sphere", "MarsRover"), spokes, scale=[0.3, 0.7, 0.7])]))
    # A mast at the rover's front whose dish turns round (its clip, animations/RoverMast).
    mast = obj("roverMast", "Mast", mesh("Cube", "MarsRoverTyre"), [
        obj("roverDish", "Dish", mesh("Cube", "MarsRover"), position=[0, 0.55, 0], scale=[3.3, 0.55, 0.67])],
        position=[0.65, 0.875, 1.0], scale=[0.06, 0.45, 0.06])
    rover = obj("rover", "Rover", [comp(
        "MarsRoverVehicle", target=ref("roverTarget"), originOffset=[0, 3, 0], groundOffset=0.6, distance=12,
        layerMask=1 << GROUND_LAYER,
        frontWheels=[{"wheelPivot": ref("frontLeftPivot"), "wheelMesh": ref("frontLeftMesh")},
                     {"wheelPivot": ref("frontRightPivot"), "wheelMesh": ref("frontRightMesh")}],
        rearWheels=[{"wheelPivot": ref("rearLeftPivot"), "wheelMesh": ref("rearLeftMesh")},
                    {"wheelPivot": ref("rearRightPivot"), "wheelMesh": ref("rearRightMesh")}])],
        [obj("roverBody", "Body", mesh("Cube", "MarsRover"), position=[0, 0.4, 0], scale=[1.6, 0.5, 2.6]),
         head([0, 1.5, -0.3], sky=[0.86, 0.62, 0.47, 1]), mast] + wheels)
    rover["components"].append(comp("Animation", clip={"asset": "animations/RoverMast"}, playAutomatically=True))
    path_points = [[-14, 0, -12], [-6, 0, -2], [2, 0, 3], [10, 0, -1], [16, 0, 8]]
    objects = rig() + [
        obj("manager", "MarsRoverControl", [
            comp("MarsRoverControl", arScene=AR_SCENE, timeBeforeVO=2, timeAfterVO=-1), log_component(),
            comp("SaveStagedStep")]),
        terrain("groundWest", "GroundWest", [-20, -1, -20], [20, 2, 40], "MarsGround", 0.3,
                {"terrainRight": "groundEast"}),
        terrain("groundEast", "GroundEast", [0, -1, -20], [20, 2, 40], "MarsGround", 1.9,
                {"terrainLeft": "groundWest"}),
        obj("roverPath", "RoverPath", [comp("TweenPath", points=path_points)]),
        obj("roverTarget", "RoverTarget", [comp(
            "MarsPathWaypoint", path=ref("roverPath", "TweenPath"), speed=20, delay=1,
            OnStart=[call("manager", "LogMessage", "Say", "Mars rover: the drive starts")],
            OnComplete=[call("manager", "LogMessage", "Say", "Mars rover: the drive is over"),
                        call("manager", "SaveStagedStep", "TriggerSave"),
                        call("manager", "MarsRoverControl", "OnComplete")])], position=path_points[0]),
        rover,
    ]
    return "MarsRover", objects


def astronaut_suit():
    """The astronaut's body, helmet, and legs and arms on hip and shoulder pivots (its walk swings them)."""
    def limb(key, name, x, y, length):
        return obj(key, name, position=[x, y, 0], children=[
            obj(key + "Part", name + "Part", mesh("Cube", "Astronaut"), position=[0, -length / 2, 0],
                scale=[0.16, length, 0.18])])
    return obj("astronautSuit", "Suit", children=[
        obj("astronautBody", "Body", mesh("Cube", "Astronaut"), scale=[0.5, 0.8, 0.4]),
        obj("astronautHelmet", "Helmet", mesh("Sphere", "Astronaut"), position=[0, 0.62, 0], scale=[0.42, 0.42, 0.42]),
        obj("astronautVisor", "Visor", mesh("Sphere", "Visor"), position=[0, 0.64, -0.14], scale=[0.3, 0.2, 0.2]),
        limb("astronautLeftLeg", "LeftLeg", -0.13, -0.4, 0.6), limb("astronautRightLeg", "RightLeg", 0.13, -0.4, 0.6),
        limb("astronautLeftArm", "LeftArm", -0.34, 0.32, 0.55), limb("astronautRightArm", "RightArm", 0.34, 0.32, 0.55)])


def moon():
    objects = rig() + [
        obj("manager", "MoonWalk", [comp("MoonWalk", arScene=AR_SCENE, timeBeforeVO=2)]),
        terrain("moonGround", "MoonGround", [-30, -3.2, -30], [60, 1.5, 60], "MoonGround", 2.6),
        head([0, 0, 0]),
        obj("astronaut", "Astronaut", [comp("Animator", controller={"asset": "animators/MoonWalker"}),
                                       log_component(), comp("SaveStagedStep")], [astronaut_suit()],
            position=[1.5, -0.4, 4]),
        obj("flag", "Flag", mesh("Cube", "Astronaut"), position=[-2, 0, 6], scale=[0.05, 2, 0.05]),
        obj("earthInSky", "Earth", mesh("Sphere", "Earth") + [comp("PlanetRotation", DegreesPerFrame=4)],
            position=[20, 25, 60], scale=[8, 8, 8]),
    ]
    return "MoonWalk", objects


def parachute():
    canopies = [obj("canopy%d" % i, "Canopy%d" % i, mesh("Sphere", "Canopy"), position=[x, 2.4, 5], scale=[2.4, 0.8, 2.4])
                for i, x in ((1, -1.6), (2, 1.6))]
    objects = rig() + [
        obj("manager", "ParachuteManager", [
            comp("ParachuteManager", arScene=AR_SCENE, parachutes=[ref("canopy1", "MeshRenderer"),
                                                                   ref("canopy2", "MeshRenderer")],
                 materialTextureName="_MainTex", interior=ref("planeInterior"), exterior=ref("openSky"),
                 director=ref("manager", "TimelinePlayer")),
            comp("TimelinePlayer", playableAsset={"asset": "timelines/ParachuteJump"}, bindings={
                "Jump": [call("manager", "LogMessage", "Say", "Parachute: out of the plane"),
                         call("manager", "ParachuteManager", "SwapModels")],
                "Deploy": [call("woosh", "AudioSource", "Play"),
                           call("manager", "LogMessage", "Say", "Parachute: the canopies open")],
                "Land": [call("manager", "LogMessage", "Say", "Parachute: landed"),
                         call("manager", "SaveStagedStep", "TriggerSave")]}),
            log_component(), comp("SaveStagedStep")]),
        obj("woosh", "Woosh", [comp("AudioSource", clip={"asset": "audio/whistling-deploy-woosh"})]),
        head([0, 0, 0], sky=DAY_SKY),
        obj("planeInterior", "PlaneInterior", children=[
            obj("cabin", "Cabin", mesh("Cube", "Cabin"), position=[0, 0, 2], scale=[3, 2.5, 8])]),
        obj("openSky", "OpenSky", children=canopies + [
            obj("fields", "Fields", mesh("Plane", "Fields"), position=[0, -25, 0], scale=[60, 1, 60])],
            active=False),
    ]
    return "Parachute", objects


def rocket():
    # The rocket plays its smoke itself.
    smoke = lambda i, n: obj(i, n, [comp("ParticleSystem", main={"playOnAwake": False})], active=False)
    objects = rig() + [
        obj("manager", "VRManager", [
            comp("VRManager", arScene=AR_SCENE, timeBeforeVO=1, timeAfterVO=-1),
            comp("TimelinePlayer", playableAsset={"asset": "timelines/RocketLaunchCountdown"}, bindings={
                "Rock": [call("launchPad", "RocketLaunch", "Shake")],
                "LiftOff": [call("launchPad", "RocketLaunch", "Launch"),
                            call("manager", "LogMessage", "Say", "Rocket: lift-off"),
                            call("manager", "SaveStagedStep", "TriggerSave")],
                "BuildUp": [call("futureRocket", "FutureRocketLaunch", "Launch"),
                            call("manager", "LogMessage", "Say", "Rocket: the future rocket builds up thrust")]}),
            log_component(), comp("SaveStagedStep")]),
        head([0, 1.6, -12], sky=DAY_SKY),
        obj("launchPad", "Rocket", [comp("RocketLaunch", Rocket=ref("launchPad"), shakeMultiplier=2, flySpeed=6)], [
            obj("rocketBody", "Body", mesh("Cube", "Rocket"), position=[0, 3, 0], scale=[1, 6, 1])],
            position=[-4, 0, 0]),
        obj("futureRocket", "FutureRocket", [
            comp("FutureRocketLaunch", thrusters=[ref("thrusterLeft"), ref("thrusterRight")],
                 MainSmoke=ref("mainSmoke", "ParticleSystem"), MainSmoke2=ref("mainSmoke2", "ParticleSystem"),
                 BottomSmoke=ref("bottomSmoke", "ParticleSystem"), BottomSmoke2=ref("bottomSmoke2", "ParticleSystem"),
                 BottomSmoke3=ref("bottomSmoke3", "ParticleSystem"),
                 thrusterSmoke=[ref("thrusterSmokeLeft", "ParticleSystem"), ref("thrusterSmokeRight", "ParticleSystem")],
                 audioSource=ref("futureRocket", "AudioSource"), LaunchSFX={"asset": "audio/whistling-deploy-woosh"},
                 spawnSFX={"asset": "audio/Pop"}, launchBuildUpSFX={"asset": "audio/Vortex"},
                 anim=ref("futureRocket", "Animator")),
            comp("AudioSource"), comp("Animator", controller={"asset": "animators/FutureRocket"}), log_component()], [
            # The craft (body and thrusters) is what the take-off clip lifts; the smoke stays on the pad.
            obj("futureRocketCraft", "Craft", children=[
                obj("futureRocketBody", "Body", mesh("Cube", "Rocket"), position=[0, 2.5, 0], scale=[1.2, 5, 1.2]),
                obj("thrusterLeft", "ThrusterLeft", mesh("Sphere", "Flame"), position=[-0.4, -0.3, 0], active=False),
                obj("thrusterRight", "ThrusterRight", mesh("Sphere", "Flame"), position=[0.4, -0.3, 0], active=False)]),
            smoke("mainSmoke", "MainSmoke"), smoke("mainSmoke2", "MainSmoke2"), smoke("bottomSmoke", "BottomSmoke"),
            smoke("bottomSmoke2", "BottomSmoke2"), smoke("bottomSmoke3", "BottomSmoke3"),
            smoke("thrusterSmokeLeft", "ThrusterSmokeLeft"), smoke("thrusterSmokeRight", "ThrusterSmokeRight")],
            position=[4, 0, 0]),
        obj("pad", "Pad", mesh("Plane", "MoonGround"), position=[0, 0, 0], scale=[4, 1, 4]),
    ]
    return "RocketLaunch", objects


CONSTELLATIONS = [("orion", "Orion", [0, 0.5, 10]), ("bigDipper", "Big Dipper", [-7, 5, 8]),
                  ("cassiopeia", "Cassiopeia", [7, 5, 8])]


STAR_PATTERNS = {
    "orion": [[-0.8, 1, 0], [0.8, 1.1, 0], [-0.2, 0, 0], [0, 0.05, 0], [0.2, 0.1, 0], [-0.7, -1, 0], [0.9, -1.1, 0]],
    "bigDipper": [[-1.2, 0.3, 0], [-0.6, 0.2, 0], [0, 0, 0], [0.5, -0.1, 0], [0.6, -0.7, 0], [1.3, -0.8, 0], [1.4, -0.1, 0]],
    "cassiopeia": [[-1.2, 0.4, 0], [-0.6, -0.3, 0], [0, 0.2, 0], [0.6, -0.4, 0], [1.2, 0.3, 0]],
}


def sky_seen():
    """The sky worlds have no ending of their own: the world counts as seen after a while under its sky."""
    return [comp("TimelinePlayer", playableAsset={"asset": "timelines/SkySeen"}, playOnAwake=True,
                 bindings={"Seen": [call("manager", "SaveStagedStep", "TriggerSave")]}),
            comp("SaveStagedStep")]


def star_gaze():
    stars = []
    for key, name, position in CONSTELLATIONS:
        stars.append(obj(key, name.replace(" ", ""), [
            comp("ReticleInteraction"), comp("SphereCollider", radius=1.5),
            comp("ConstellationTrigger", reticleInteraction=ref(key, "ReticleInteraction"),
                 labelText=ref(key + "Label", "TextMesh"), targetingAudio="Constellation_" + name.replace(" ", ""))], [
            obj(key + "Stars", "Stars", children=[
                obj(key + "Star%d" % i, "Star%d" % i, mesh("Sphere", "Star"), position=p, scale=[0.25, 0.25, 0.25])
                for i, p in enumerate(STAR_PATTERNS[key])]),
            obj(key + "Label", "Label", [comp("TextMesh", text=name, color=[1, 0.95, 0.6, 1], characterSize=0.3)],
                position=[0, -1.6, 0])], position=position))
    objects = rig() + [obj("manager", "StarGaze", [comp("StarGaze", arScene=AR_SCENE)] + sky_seen()),
                       head([0, 0, 0])] + stars
    return "StarGaze", objects


def starburst():
    objects = rig() + [
        obj("manager", "Starburst", [comp("Starburst", arScene=AR_SCENE)] + sky_seen()),
        head([0, 0, 0]),
        obj("burst", "Burst", [comp("ParticleSystem")], position=[0, 2, 10]),
        obj("burstCore", "Core", mesh("Sphere", "Star") + [comp("PlanetRotation", DegreesPerFrame=30)],
            position=[0, 2, 10], scale=[1.5, 1.5, 1.5]),
    ]
    return "Starburst", objects


PLANETS = [("earth", "Earth", [-4, 0, 8], 1.2, 25), ("mars", "Mars", [0, 0, 8], 0.8, 24),
           ("jupiter", "Jupiter", [5, 0, 10], 2.5, 60)]


def planets():
    def button(key, planet, x):
        return obj(key, planet + "Button", [
            rect([x, 0.05], [x, 0.05], [160, 60]), comp("Image"),
            comp("Button", onClick=[call("monoCamera", "PlanetInfo", "LoadTextToScrollBar", planet),
                                    call("manager", "SaveStagedStep", "TriggerSave")])], [
            obj(key + "Label", "Label", [rect([0, 0], [1, 1]), comp("Text", text=planet, fontSize=28,
                                                                    alignment="MiddleCenter")])])

    def moons(key, planet, options, x):
        return obj(key, planet + "Moons", [
            rect([x, 0.9], [x, 0.9], [200, 50]), comp("Image"),
            comp("Dropdown", options=options, value=0, captionText=ref(key + "Caption", "Text"),
                 onValueChanged=[call("switcher", "PlanetSwitch", "ChangeSatellites", planet)])], [
            obj(key + "Caption", "Caption", [rect([0, 0], [1, 1]), comp("Text", text=options[0], fontSize=24,
                                                                        alignment="MiddleCenter")])])

    head_obj = head([0, 0, 0])
    # The planet panel sits on the main (mono) camera.
    mono = head_obj["children"][0]
    mono["components"] += [comp("PlanetInfo", contentText=ref("infoText", "Text"), planetNameText=ref("title", "Text")),
                           comp("PlanetOrbitCamera")]
    objects = rig() + [
        obj("manager", "VRManager", [comp("VRManager", arScene=AR_SCENE, timeBeforeVO=0, timeAfterVO=-1),
                                     comp("SaveStagedStep")]),
        head_obj,
        obj("switcher", "PlanetSwitch", [comp("PlanetSwitch", marsSatellites=ref("marsMoons", "Dropdown"),
                                              jupiterSatellites=ref("jupiterMoons", "Dropdown"))]),
        obj("panel", "InfoPanel", [comp("Canvas"), rect([0, 0], [1, 1])], [
            obj("title", "Title", [rect([0.6, 0.8], [0.95, 0.95]), comp("Text", text="", fontSize=40, color=WHITE)]),
            obj("scroll", "Scroll", [rect([0.6, 0.2], [0.95, 0.8]), comp("Mask")], [
                obj("infoText", "InfoText", [
                    # Hangs from the top of the scroll area and grows downwards with its text.
                    comp("RectTransform", anchorMin=[0, 1], anchorMax=[1, 1], sizeDelta=[0, 0], pivot=[0.5, 1]),
                    comp("Text", text="", fontSize=30, color=WHITE)])]),
            button("earthButton", "Earth", 0.15), button("marsButton", "Mars", 0.3),
            button("jupiterButton", "Jupiter", 0.45), button("moonButton", "Moon", 0.6),
            moons("marsMoons", "Mars", ["Phobos", "Deimos"], 0.15),
            moons("jupiterMoons", "Jupiter", ["Io", "Europa", "Ganymede", "Callisto"], 0.4)]),
    ] + [obj(key, name, mesh("Sphere", name) + [comp("PlanetRotation", DegreesPerFrame=speed)],
             position=position, scale=[size] * 3) for key, name, position, size, speed in PLANETS]
    return "Planets", objects


WORLDS = [("MarsRover", mars, "Mars"), ("MoonWalk", moon, "Moon"), ("Parachute", parachute, "Parachute"),
          ("RocketLaunch", rocket, "Rocket"), ("StarGaze", star_gaze, "StarGaze"),
          ("Starburst", starburst, "Starburst"), ("Planets", planets, "Planets")]

# The step each world's portal stages (experiment, step), saved by the world when it counts as seen.
STEPS = {"MarsRover": ("Mars", "1"), "MoonWalk": ("Moon", "1"), "Parachute": ("Flight", "1"),
         "RocketLaunch": ("Flight", "2"), "StarGaze": ("Sky", "2"), "Starburst": ("SolarSystem", "3"),
         "Planets": ("SolarSystem", "2")}

MATERIALS = {
    "MarsGround": [0.72, 0.36, 0.2, 1], "MarsRover": [0.85, 0.85, 0.8, 1], "MoonGround": [0.55, 0.55, 0.57, 1],
    "Astronaut": [0.95, 0.95, 0.95, 1], "Canopy": [1, 1, 1, 1], "Cabin": [0.3, 0.32, 0.35, 1],
    "Rocket": [0.9, 0.9, 0.95, 1], "Flame": [1, 0.55, 0.1, 1],
    "Fields": [0.35, 0.6, 0.3, 1], "Earth": [0.2, 0.45, 0.9, 1],
    "Jupiter": [0.85, 0.7, 0.5, 1], "MarsRoverTyre": [0.22, 0.2, 0.2, 1], "Visor": [0.85, 0.6, 0.15, 1],
}


def write_json(rel, data):
    path = os.path.join(CONTENT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=2)
        f.write("\n")


def portal_page(page, scene):
    key = PAGE_PREFIX + page
    return obj(key + "Page", page + "PortalPage", [
        comp("ImageTargetHandler", targetName=page + "PortalPage", trackerDataFileName="tracker/SpaceWorlds.json",
             storageType="Packaged"),
        comp("ExperienceControl", playableDirector=ref(key + "Page", "TimelinePlayer"), usesReticle=True),
        comp("TimelinePlayer", playableAsset={"asset": "timelines/PortalPageIntro"},
             bindings={"Welcome": [call(key + "Page", "LogMessage", "Say", page + " portal page intro")]}),
        log_component(),
        comp("VRExperience", enableOnIntroComplete=True, vrScene=scene, VRWarning=ref(key + "Warning"),
             countDownGUI1=ref(key + "Count1", "Text"), countDownGUI2=ref(key + "Count2", "Text"))], [
        obj(key + "Portal", "Portal", [comp("InteractiveVR", vrScene=scene),
                                       comp("BoxCollider", size=[0.06, 0.06, 0.01]),
                                       comp("RecordProgress", appName="ScienceBook", expName=STEPS[scene][0],
                                            stepNum=STEPS[scene][1])],
            active=False, position=[0, 0.05, 0]),
        obj(key + "Warning", "VRWarning", [comp("Canvas"), rect([0, 0], [1, 1])], [
            *warning_texts(key + "WarningText", "Put the phone into the headset"),
            obj(key + "Count1", "Count1", [rect([0.25, 0.2], [0.25, 0.2], [120, 120]), comp("Text", text="", fontSize=96, color=WHITE)]),
            obj(key + "Count2", "Count2", [rect([0.75, 0.2], [0.75, 0.2], [120, 120]), comp("Text", text="", fontSize=96, color=WHITE)])],
            active=False)])


def update_ar_scene():
    path = os.path.join(CONTENT, "scenes", AR_SCENE + ".json")
    with open(path) as f:
        scene = json.load(f)
    pages = [portal_page(page, name) for name, _, page in WORLDS]
    # Our pages keep their place in the lists (other generators add pages too); the first time, at the end.
    def replace_ours(items, is_ours, ours):
        out, placed = [], False
        for item in items:
            if not is_ours(item):
                out.append(item)
            elif not placed:
                out += ours
                placed = True
        return out if placed else out + ours
    scene["objects"] = replace_ours(scene["objects"], lambda o: o.get("id", "").startswith(PAGE_PREFIX), pages)
    manager = next(c for o in scene["objects"] for c in o.get("components", []) if c["type"] == "ImageTargetManager")
    manager["fields"]["experiences"] = replace_ours(manager["fields"]["experiences"],
                                                    lambda e: e["ref"].startswith(PAGE_PREFIX),
                                                    [ref(p["id"], "ExperienceControl") for p in pages])
    write_json(os.path.join("scenes", AR_SCENE + ".json"), scene)
    write_json("streaming/tracker/SpaceWorlds.json", {"format": 1, "targets": [
        {"name": page + "PortalPage", "image": "../../images/pages/%sPortalPage.png" % page, "size": [0.21, 0.297]}
        for _, _, page in WORLDS]})


def main():
    for name, build, _ in WORLDS:
        scene_name, objects = build()
        write_json(os.path.join("scenes", scene_name + ".json"), {"format": 1, "scene": scene_name, "objects": objects})
    for name, colour in MATERIALS.items():
        write_json(os.path.join("materials", name + ".json"), {"shader": "Standard", "colors": {"_Color": colour}})
    write_json("timelines/ParachuteJump.json", {"format": 1, "duration": 14, "events": [
        {"time": 2.5, "name": "Jump"}, {"time": 4.5, "name": "Deploy"}, {"time": 13.5, "name": "Land"}]})
    write_json("timelines/SkySeen.json", {"format": 1, "duration": 6, "events": [{"time": 5.5, "name": "Seen"}]})
    write_json("timelines/RocketLaunchCountdown.json", {"format": 1, "duration": 40, "events": [
        {"time": 1, "name": "Rock"}, {"time": 4, "name": "LiftOff"}, {"time": 5, "name": "BuildUp"}]})
    # The clips the animators play are written by tools/make_animations.py.
    write_json("animators/FutureRocket.json", {"format": 1, "defaultState": "OnPad", "states": [
        {"name": "OnPad", "clip": "animations/FutureRocketOnPad"},
        {"name": "TakeOff", "clip": "animations/FutureRocketTakeOff"}],
        "transitions": [{"from": "OnPad", "to": "TakeOff", "trigger": "Launch"}]})
    write_json("animators/MoonWalker.json", {"format": 1, "defaultState": "Walk", "states": [
        {"name": "Walk", "clip": "animations/MoonWalkCycle"}], "transitions": []})
    update_ar_scene()


if __name__ == "__main__":
    main()
