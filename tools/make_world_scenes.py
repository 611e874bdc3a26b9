#!/usr/bin/env python3
"""Writes the safari, cave and Earth VR scenes (content/scenes/SafariVR.json, CaveVR.json, EarthVR.json)
and their portal pages in the AR test scene (content/scenes/ARTest.json).

The VR rig of every world (screen fade, StereoVRHelper, head with its two cameras, reticle, VR back
button, headset warning) is taken from the VR test scene, so all VR scenes share one rig. The portal
pages are copies of the AR test scene's portal page, appended at the end of its objects and listed in
its tracking manager; running this again replaces them in place."""
import copy
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vr_environment as env  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
SCENES = os.path.join(ROOT, "scenes")
RIG_IDS = ["fade", "stereoHelper", "head", "reticle", "backButton", "vrWarning"]
AR_SCENE = "ARTest"


def read(name):
    with open(os.path.join(SCENES, name + ".json")) as f:
        return json.load(f)


def write(name, data):
    with open(os.path.join(SCENES, name + ".json"), "w") as f:
        f.write(json.dumps(data, indent=2) + "\n")


comp = env.comp


ref = env.ref


def asset(path):
    return {"asset": path}


def call(obj, component, method, arg=None):
    c = {"object": obj, "component": component, "method": method}
    if arg is not None:
        c["arg"] = arg
    return c


def model(oid, name, mesh, material, position, scale, components=(), children=(), active=True):
    o = {"id": oid, "name": name}
    if not active:
        o["active"] = False
    o["position"] = position
    o["scale"] = scale
    o["components"] = [comp("MeshFilter", mesh=asset("primitives/" + mesh)),
                       comp("MeshRenderer", materials=[asset("materials/" + material)])] + list(components)
    if children:
        o["children"] = list(children)
    return o


def rig():
    vr = read("VRTest")
    by_id = {o["id"]: o for o in vr["objects"]}
    return [copy.deepcopy(by_id[i]) for i in RIG_IDS]


def world(scene, objects, clear, surroundings):
    """A world: the shared rig (its cameras cleared to the sky's colour), its own objects, then what
    surrounds the child (sky dome, ground, scenery)."""
    pieces = rig()
    env.set_clear_colour(pieces, clear)
    return {"format": 1, "scene": scene, "objects": pieces + objects + surroundings}


# ---- the safari ----

ANIMALS = [
    # id, name, mesh, position, collider size, sound, narration, active clips
    ("elephant", "Elephant", "Cube", [0, 0, 5], [2, 2, 2], "ElephantCall", "ElephantNarration",
     ["ElephantTrumpet", "ElephantStomp"]),
    ("lion", "Lion", "Sphere", [4, 0, 3], [1.6, 1.6, 1.6], "LionRoar", "LionNarration", ["LionRoar"]),
    ("giraffe", "Giraffe", "Cube", [-4, 0.5, 3], [1, 3, 1], "GiraffeCall", "GiraffeNarration",
     ["GiraffeBlink", "GiraffeStretch", "GiraffeGraze"]),
]


def safari():
    objects = [{
        "id": "safari", "name": "SafariVR",
        "components": [comp("SafariVRExperience", arScene=AR_SCENE, binocularsBorder=ref("binoculars")),
                       comp("LogMessage", message="Safari world started")]}]
    objects.append({
        "id": "binoculars", "name": "Binoculars",
        "components": [comp("Canvas"), comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1])],
        "children": [
            {"id": "binocularsTop", "name": "Top",
             "components": [comp("RectTransform", anchorMin=[0, 0.82], anchorMax=[1, 1]),
                            comp("Image", color=[0, 0, 0, 1])]},
            {"id": "binocularsBottom", "name": "Bottom",
             "components": [comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 0.18]),
                            comp("Image", color=[0, 0, 0, 1])]}]})
    objects.append(model("savanna", "Savanna", "Plane", "Savanna", [0, -1.2, 0], [6, 1, 6]))
    for oid, name, mesh, pos, size, sound, narration, clips in ANIMALS:
        objects.append(model(oid, name, mesh, name, pos, [1, 1, 1], components=[
            comp("BoxCollider", size=size),
            comp("ReticleInteraction"),
            comp("Animation", clip=asset("animations/AnimalIdle"),
                 clips=[asset("animations/" + c) for c in clips], playAutomatically=False),
            comp("SafariVRAnimal", animalAudio=sound, pmaxAudio=narration,
                 animalAnimation=ref(oid, "Animation"), idleAnimationClip=asset("animations/AnimalIdle"),
                 activeAnimationClips=[asset("animations/" + c) for c in clips]),
            # The last active clip's event: the animal has been shown, the world counts as seen.
            comp("SaveStagedStep")], children=animal_looks(oid)))
    for o in objects:
        if o["id"] == "elephant":
            o["components"][1]["enabled"] = False  # the elephant model below stands in for the box
    scenery = [env.sky("safari", "SkySafari"),
               env.shape("safariSun", "Sun", "Sphere", "SunGlow", [-30, 40, 90], [8, 8, 8]),
               env.tree("safariTree1", [-7, -1.2, 9], 2.6), env.tree("safariTree2", [8, -1.2, 10], 3.2),
               env.tree("safariTree3", [-12, -1.2, -4], 2.8),
               env.model("safariRock1", "Rock", "Rock", [2, -1.0, 7], 1.2),
               env.model("safariRock2", "Rock", "Rock", [-2.5, -1.1, 3.5], 0.6)]
    return world("SafariVR", objects, [0.98, 0.85, 0.6, 1], scenery)


def animal_looks(oid):
    """What makes each box or ball an animal a child knows (children of the animal, in its units)."""
    if oid == "elephant":
        look = env.model("elephantLook", "Elephant", "Elephant", [0, -1.2, 0], 2.2)
        # The model's own animation flaps its ears all the time; the animal's clips move the rest.
        look["components"].append(comp("Animation", clip=asset("models/Elephant/EarFlap"), playAutomatically=True))
        return [look]
    if oid == "lion":
        return [env.shape("lionMane", "Mane", "Sphere", "TreeTrunk", [0, 0.15, -0.2], [1.15, 1.15, 0.6]),
                env.shape("lionHead", "Head", "Sphere", "Lion", [0, 0.2, -0.55], [0.55, 0.55, 0.55]),
                env.shape("lionTail", "Tail", "Cube", "Lion", [0, 0, 0.7], [0.1, 0.1, 0.6])]
    if oid == "giraffe":
        return [env.shape("giraffeNeck", "Neck", "Cube", "Giraffe", [0, 1.3, -0.3], [0.3, 1.8, 0.3]),
                env.shape("giraffeHead", "Head", "Cube", "Giraffe", [0, 2.25, -0.5], [0.35, 0.35, 0.6]),
                env.shape("giraffeLegL", "Leg", "Cube", "Giraffe", [-0.3, -1.0, 0], [0.15, 1.2, 0.15]),
                env.shape("giraffeLegR", "Leg", "Cube", "Giraffe", [0.3, -1.0, 0], [0.15, 1.2, 0.15])]
    return []


# ---- the cave ----

STALACTITES = [[-1.5, 3, 3], [0, 3.2, 4], [1.5, 3, 3], [2.5, 3.1, 1.5]]


def stalactite(i, pos):
    n = str(i + 1)
    sid = "stalactite" + n
    return {
        "id": sid, "name": "Stalactite" + n, "position": pos,
        "components": [comp("CaveVRStalactite", scaleAnchor=ref(sid + "Anchor"),
                            dripParticleSystem=ref(sid + "Drip", "ParticleSystem"),
                            twinkleEffect=ref(sid + "Twinkle"), particleSystemAnchor=ref(sid + "Tip"))],
        "children": [
            {"id": sid + "Anchor", "name": "Anchor",
             "children": [
                 model(sid + "Rock", "Rock", "Cube", "Stalactite", [0, -0.6, 0], [0.25, 1.2, 0.25]),
                 {"id": sid + "Tip", "name": "Tip", "position": [0, -1.2, 0]}]},
            {"id": sid + "Drip", "name": "Drip",
             "components": [comp("ParticleSystem",
                                 main={"startLifetime": 2, "startSpeed": 0, "startSize": 0.03,
                                       "gravityModifier": 1, "playOnAwake": False},
                                 emission={"rateOverTime": 1.5},
                                 shape={"shapeType": "Sphere", "radius": 0.01},
                                 collision={"enabled": True, "collidesWith": -1, "bounce": 0,
                                            "lifetimeLoss": 1})],
             "children": [{"id": sid + "Mist", "name": "Mist",
                           "components": [comp("ParticleSystem",
                                               main={"startLifetime": 0.6, "startSpeed": 0.05, "startSize": 0.02,
                                                     "gravityModifier": 0, "playOnAwake": False},
                                               emission={"rateOverTime": 4},
                                               shape={"shapeType": "Sphere", "radius": 0.05})]}]},
            model(sid + "Twinkle", "Twinkle", "Sphere", "Twinkle", [0, 0, 0], [0.06, 0.06, 0.06]),
        ]}


def cave():
    timeline = comp("TimelinePlayer", playableAsset=asset("timelines/CaveVO"), bindings={
        "Narrate": [call("cave", "LogMessage", "Say", "Cave: water drips from the roof and leaves stone behind")],
        "StartDrip": [call("cave", "CaveVRExperience", "StartDrip")],
        "GrowStalactite": [call("cave", "CaveVRExperience", "GrowStalactite")],
        "CaveSeen": [call("cave", "SaveStagedStep", "TriggerSave")]})
    objects = [{
        "id": "cave", "name": "CaveVR",
        "components": [comp("CaveVRExperience", director=ref("cave", "TimelinePlayer"), arScene=AR_SCENE,
                            timeAfterVO=3),
                       timeline, comp("SaveStagedStep"), comp("LogMessage", message="Cave world started")],
        "children": [stalactite(i, p) for i, p in enumerate(STALACTITES)]}]
    objects.append(model("caveFloor", "CaveFloor", "Plane", "CaveRock", [0, -1.2, 0], [3, 1, 3], components=[
        comp("BoxCollider", size=[10, 0.1, 10]), comp("CaveVRDrip")]))
    objects.append(model("caveRoof", "CaveRoof", "Plane", "CaveRock", [0, 3.4, 0], [3, 1, 3]))
    walls = [env.shape("caveWall" + n, "Wall", "Cube", "CaveWall", p, sc) for n, p, sc in [
        ("Front", [0, 1, 9], [30, 6, 1]), ("Back", [0, 1, -9], [30, 6, 1]),
        ("Left", [-9, 1, 0], [1, 6, 30]), ("Right", [9, 1, 0], [1, 6, 30])]]
    rocks = [env.model("caveRock%d" % (i + 1), "Rock", "Rock", p, sc) for i, (p, sc) in enumerate([
        ([-3, -1.0, 5], 1.4), ([3.5, -1.0, 4.5], 1.0), ([0.8, -1.1, 6], 0.7), ([-5, -0.9, 1], 1.8)])]
    # Old stalactites hanging from the roof, stalagmites rising to meet them, crystals glinting in the walls.
    hanging = [env.model("caveHanging%d" % (i + 1), "Stalactite", "Rock", p, [0.5, 3.2, 0.5]) for i, p in
               enumerate([[-3, 3.4, 6], [-1, 3.4, 7.5], [2, 3.4, 6.5], [4, 3.4, 5], [-5, 3.4, 3], [5.5, 3.4, 2]])]
    rising = [env.model("caveRising%d" % (i + 1), "Stalagmite", "Rock", p, [0.7, 2.4, 0.7]) for i, p in
              enumerate([[-2.2, -1.2, 6.5], [2.6, -1.2, 7], [5, -1.2, 4.5]])]
    crystals = [env.shape("caveCrystal%d" % (i + 1), "Crystal", "Sphere", "Crystal", p, [0.25, 0.25, 0.25]) for i, p in
                enumerate([[-4, 1.5, 8.5], [-3.6, 1.2, 8.5], [3, 0.5, 8.5], [6, 2, 8.5], [-8.5, 0.8, 4], [8.5, 1.4, 5]])]
    pool = env.shape("cavePool", "Pool", "Sphere", "Pool", [0.5, -1.2, 3.2], [2.2, 0.05, 1.4])
    return world("CaveVR", objects, [0.1, 0.08, 0.07, 1],
                 [env.sky("cave", "SkyCave")] + walls + rocks + hanging + rising + crystals + [pool])


# ---- the Earth ----

def earth():
    timeline = comp("TimelinePlayer", playableAsset=asset("timelines/EarthVO"), bindings={
        "Ambiance": [call("earth", "EarthVR", "PlayAmbiance")],
        "Narrate": [call("earth", "LogMessage", "Say", "Earth: our planet from space")],
        "EarthSeen": [call("earth", "SaveStagedStep", "TriggerSave")]})
    objects = [{
        "id": "earth", "name": "EarthVR",
        "components": [comp("EarthVR", arScene=AR_SCENE, timeBeforeVO=1, ambiance="EarthAmbiance", timeAfterVO=1),
                       timeline, comp("SaveStagedStep"), comp("LogMessage", message="Earth world started")]}]
    objects.append(model("globe", "Globe", "Sphere", "Planet", [0, 0.3, 4], [2, 2, 2], components=[
        comp("Animation", clip=asset("animations/GlobeTurn"), playAutomatically=True)]))
    objects.append(model("moon", "Moon", "Sphere", "Moon", [2.2, 1.2, 5], [0.5, 0.5, 0.5]))
    globe = objects[-2]
    globe["components"][1]["enabled"] = False  # the globe model (sea, lands, poles) stands in for the ball
    globe["children"] = [env.model("globeLook", "Planet", "Planet", [0, 0, 0], 1)]
    return world("EarthVR", objects, [0.01, 0.01, 0.05, 1], [env.sky("earth", "SkyStars")])


# ---- the portal pages of the AR test scene ----

PAGES = [
    # page id, page and target name, scene, experiment, step, intro line
    ("safariPortalPage", "SafariPortalPage", "SafariVR", "Safari", "1", "Safari portal page intro"),
    ("cavePortalPage", "CavePortalPage", "CaveVR", "Cave", "1", "Cave portal page intro"),
    ("globePortalPage", "GlobePage", "EarthVR", "Earth", "2", "Globe page intro"),
]


def rename_ids(obj, old_prefix, new_prefix):
    if obj.get("id", "").startswith(old_prefix):
        obj["id"] = new_prefix + obj["id"][len(old_prefix):]
    for child in obj.get("children", []):
        rename_ids(child, old_prefix, new_prefix)


def retarget_refs(node, old_prefix, new_prefix):
    if isinstance(node, dict):
        for k, v in node.items():
            if k in ("ref", "object") and isinstance(v, str) and v.startswith(old_prefix):
                node[k] = new_prefix + v[len(old_prefix):]
            else:
                retarget_refs(v, old_prefix, new_prefix)
    elif isinstance(node, list):
        for v in node:
            retarget_refs(v, old_prefix, new_prefix)


def find(objects, oid):
    for o in objects:
        if o.get("id") == oid:
            return o
        r = find(o.get("children", []), oid)
        if r:
            return r
    return None


def component(obj, kind):
    return next(c for c in obj["components"] if c["type"] == kind)


def globe_popups(page):
    pid = page["id"]
    nature = [model(pid + n, n, mesh, mat, pos, scale, active=False) for n, mesh, mat, pos, scale in [
        ("Tree", "Cube", "Tree", [-0.06, 0.02, 0.06], [0.01, 0.04, 0.01]),
        ("Mountain", "Sphere", "CaveRock", [0.06, 0.015, 0.07], [0.04, 0.03, 0.04]),
        ("Lake", "Plane", "Planet", [0, 0.001, -0.08], [0.006, 1, 0.004])]]
    animals = [model(pid + n, n, mesh, mat, pos, scale, active=False) for n, mesh, mat, pos, scale in [
        ("Penguin", "Sphere", "Moon", [-0.07, 0.01, -0.05], [0.015, 0.02, 0.015]),
        ("Whale", "Sphere", "Planet", [0.07, 0.01, -0.05], [0.03, 0.012, 0.015]),
        ("Bear", "Cube", "Lion", [0.08, 0.01, 0.01], [0.02, 0.015, 0.015])]]
    page["children"] += [{"id": pid + "Nature", "name": "Nature", "children": nature},
                         {"id": pid + "Animals", "name": "Animals", "children": animals}]
    page["components"].append(comp("GlobeEnvironmentPopup", natureParent=ref(pid + "Nature"),
                                   animalParent=ref(pid + "Animals"), animalDelayTime=0.5,
                                   trackableHandler=ref(pid, "ImageTargetHandler")))
    handler = component(page, "ImageTargetHandler")["fields"]
    handler["onTargetFound"] = [call(pid, "GlobeEnvironmentPopup", m) for m in
                                ("TrackingFound", "ShowNature", "ShowAnimals")]
    handler["onTargetLost"] = [call(pid, "GlobeEnvironmentPopup", "TrackingLost")]


def place(items, item, key="id"):
    """Replaces the item with the same key where it stands (other pages keep their order), else appends it."""
    for i, existing in enumerate(items):
        if existing.get(key) == item[key]:
            items[i] = item
            return
    items.append(item)


def portal_pages():
    ar = read(AR_SCENE)
    mine = {p[0] for p in PAGES}
    template = find(ar["objects"], "vrPortalPage")
    for pid, name, scene, exp, step, intro in PAGES:
        page = copy.deepcopy(template)
        prefix = pid[:-len("Page")]  # "vrPortalPage" -> "safariPortalPage", "vrPortal" -> "safariPortal", ...
        rename_ids(page, "vrPortal", prefix)
        retarget_refs(page, "vrPortal", prefix)
        page["name"] = name
        handler = component(page, "ImageTargetHandler")["fields"]
        handler["targetName"] = name
        handler["trackerDataFileName"] = "tracker/VRWorlds.json"
        component(page, "TimelinePlayer")["fields"]["bindings"]["Welcome"][0]["arg"] = intro
        component(page, "VRExperience")["fields"]["vrScene"] = scene
        portal = next(c for c in page["children"] if c["name"] == "Portal")
        portal_fields = component(portal, "InteractiveVR")["fields"]
        portal_fields.pop("videoClip", None)
        portal_fields["vrScene"] = scene
        recorder = component(portal, "RecordProgress")["fields"]
        recorder["expName"] = exp
        recorder["stepNum"] = step
        if scene == "EarthVR":
            globe_popups(page)
        place(ar["objects"], page)
    tracking = component(find(ar["objects"], "tracking"), "ImageTargetManager")["fields"]["experiences"]
    for p in PAGES:
        place(tracking, ref(p[0], "ExperienceControl"), key="ref")
    write(AR_SCENE, ar)


def main():
    env.write_materials()
    env.dress_vr_test()
    write("SafariVR", safari())
    write("CaveVR", cave())
    write("EarthVR", earth())
    portal_pages()


if __name__ == "__main__":
    main()
